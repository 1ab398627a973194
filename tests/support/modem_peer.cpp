/*
 * Plays the modem from one background thread, which polls the pseudo-terminal's master side
 * together with a wake pipe. Bytes read there are recorded one at a time, and a finished command
 * line gets its reply at once or through a queue of delayed replies. Settings, records and queue
 * are shared with the test's thread under mu_, and changed_ wakes waiting tests after new bytes or
 * a hang-up. Setters take effect without restarting the thread; the destructor stops and joins it
 * before closing the descriptors.
 */
#include "support/modem_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

ModemPeer::ModemPeer() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // On each early return master_ stays -1, so Ok() is false and the destructor finds nothing to
  // join or close.
  if (master < 0) return;
  char name[128] = {};
  int fds[2];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0 ||
      pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(master);
    return;
  }
  // Drain reads until nothing is left, and replies are written with mu_ held; a blocking master
  // would hang the thread in either place.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  master_ = master;
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  slavePath_ = name;
  // Started last, because Run uses the descriptors without a lock.
  thread_ = std::thread([this] { Run(); });
}

ModemPeer::~ModemPeer() {
  if (master_ < 0) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  // The thread may be in a poll without time limit. stop_ is set first, so the pass that this byte
  // triggers sees it; the join comes before the closes because the thread still uses the
  // descriptors.
  const char c = 0;
  (void)!write(wakeWrite_, &c, 1);
  thread_.join();
  close(master_);
  close(wakeRead_);
  close(wakeWrite_);
}

void ModemPeer::SetEcho(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  echo_ = on;
}

void ModemPeer::SetDialReply(std::string reply, std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(mu_);
  dialReply_ = std::move(reply);
  dialDelay_ = delay;
}

void ModemPeer::SetSilent(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  silent_ = on;
}

void ModemPeer::SetReading(bool on) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    reading_ = on;
  }
  const char c = 0;
  (void)!write(wakeWrite_, &c, 1);  // the thread picks the new poll set up at once
}

void ModemPeer::Send(std::string_view bytes) { WriteMaster(bytes); }

std::string ModemPeer::Received() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::string out;
  out.reserve(received_.size());
  for (const Byte& b : received_) out += static_cast<char>(b.value);
  return out;
}

std::vector<ModemPeer::Byte> ModemPeer::ReceivedBytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return received_;
}

std::vector<std::string> ModemPeer::Lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

int ModemPeer::Hangups() const {
  std::lock_guard<std::mutex> lock(mu_);
  return hangups_;
}

void ModemPeer::ClearReceived() {
  std::lock_guard<std::mutex> lock(mu_);
  received_.clear();
  lines_.clear();
  line_.clear();
}

bool ModemPeer::WaitForReceived(std::string_view text, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mu_);
  // Searches everything since the last ClearReceived, so text that arrived before the call counts,
  // and so does text split over several reads.
  return changed_.wait_for(lock, timeout, [&] {
    std::string got;
    got.reserve(received_.size());
    for (const Byte& b : received_) got += static_cast<char>(b.value);
    return got.find(text) != std::string::npos;
  });
}

bool ModemPeer::WaitForHangups(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mu_);
  return changed_.wait_for(lock, timeout, [&] { return hangups_ >= count; });
}

// Takes no lock itself: OnByte and SendDue come here with mu_ already held, and locking it again
// would deadlock.
void ModemPeer::WriteMaster(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody listening, or the port's input is full: the bytes are lost
    done += static_cast<size_t>(n);
  }
}

void ModemPeer::Answer(std::string_view bytes, std::chrono::milliseconds delay) {
  if (delay.count() <= 0) {
    WriteMaster(bytes);
    return;
  }
  // OnByte calls this on the thread with mu_ held, so the queue needs no lock here. Run works out
  // its next poll time-out from the queue.
  scheduled_.push_back({Clock::now() + delay, std::string(bytes)});
}

void ModemPeer::SendDue() {
  std::lock_guard<std::mutex> lock(mu_);
  const auto now = Clock::now();
  // Moves due replies to the back, both groups keeping their queue order. With replies due at 30,
  // 10 and 20 ms and the time at 25, the order becomes 30, 10, 20: the last two are sent and
  // erased, the first stays.
  auto due = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                   [&](const Scheduled& s) { return s.at > now; });
  for (auto it = due; it != scheduled_.end(); ++it) WriteMaster(it->bytes);
  scheduled_.erase(due, scheduled_.end());
}

// Called with mu_ held.
void ModemPeer::OnByte(unsigned char c, Clock::time_point at) {
  received_.push_back({at, c});
  // Comes before the line handling, so the CR is echoed ahead of the reply: "AT\r" brings back
  // "AT\r\r\nOK\r\n".
  if (!silent_ && echo_) Answer(std::string_view(reinterpret_cast<const char*>(&c), 1));
  if (c == '\n') return;  // a modem ignores the line feed after a command
  if (c != '\r') {
    line_ += static_cast<char>(c);
    return;
  }
  const std::string line = std::move(line_);
  // A moved-from string has no specified content, so it is emptied explicitly for the next
  // command.
  line_.clear();
  lines_.push_back(line);
  if (silent_) return;
  // Case is ignored for matching only; lines_ keeps the line as it was typed. "atdt555" counts as
  // a dial command, while a bare CR is recorded as an empty line and gets no result.
  const std::string upper = Upper(line);
  if (upper.rfind("AT", 0) != 0) return;  // not a command: a modem only echoes it
  if (upper.rfind("ATD", 0) == 0 && !dialReply_.empty())
    Answer("\r\n" + dialReply_ + "\r\n", dialDelay_);
  else
    Answer("\r\nOK\r\n");
}

void ModemPeer::Drain(bool& gotData) {
  unsigned char buf[4096];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN, or EIO once the port side is closed
    const auto at = Clock::now();
    gotData = true;
    // Locked for each chunk rather than for the whole loop, so setters and waiting tests get their
    // turn between reads. All bytes of a chunk share one arrival time.
    std::lock_guard<std::mutex> lock(mu_);
    for (ssize_t i = 0; i < n; ++i) OnByte(buf[i], at);
    changed_.notify_all();
    if (!reading_ || stop_) return;  // a writer that never pauses must not keep us here
  }
}

void ModemPeer::Run() {
  bool hungUp = false;
  for (;;) {
    bool reading;
    // -1 waits without limit, which is right while no reply is queued: new bytes or the wake pipe
    // end the wait.
    int timeout = -1;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stop_) return;
      reading = reading_;
      for (const Scheduled& s : scheduled_) {
        // The cast drops fractions, so one is added to avoid waking just before the reply is due:
        // 2.7 ms left gives 2, then 3. A reply 5 s away is capped at 1000 and looked at again each
        // second; an overdue one gives 0.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(s.at - Clock::now()).count() + 1;
        const int wait = ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 1000));
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
      }
    }
    // A closed slave keeps the master reporting POLLHUP, so while hung up the master is looked
    // at every few milliseconds instead of being waited on.
    if (hungUp) timeout = timeout < 0 ? 5 : std::min(timeout, 5);
    // poll skips a negative descriptor, which keeps a lasting POLLHUP from ending the wait at
    // once. With reading off the events are 0, yet POLLHUP is still reported.
    pollfd fds[2] = {{hungUp ? -1 : master_, static_cast<short>(reading ? POLLIN : 0), 0},
                     {wakeRead_, POLLIN, 0}};
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) {
      char sink[64];
      // Empties the pipe, so several wake-ups cost one pass; its read end is non-blocking, which
      // ends the loop.
      while (read(wakeRead_, sink, sizeof sink) > 0) {
      }
    }

    // A fresh look without waiting, needed because the poll above leaves the master out while hung
    // up.
    pollfd now{master_, static_cast<short>(reading ? POLLIN : 0), 0};
    poll(&now, 1, 0);
    bool gotData = false;
    // Read before the hang-up is counted, so a test woken by WaitForHangups finds the bytes sent
    // before the close already recorded, provided reading is on.
    if (reading && (now.revents & POLLIN)) Drain(gotData);
    if (now.revents & POLLHUP) {
      // Data while hung up means the port opened, wrote and closed again between two looks.
      if (!hungUp || gotData) {
        std::lock_guard<std::mutex> lock(mu_);
        ++hangups_;
        changed_.notify_all();
      }
      hungUp = true;
    } else {
      hungUp = false;
    }
    SendDue();
  }
}
