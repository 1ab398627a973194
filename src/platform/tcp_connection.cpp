/*
 * Opens a TCP connection on a non-blocking socket and moves it forward a step each time the caller
 * looks in. Connect starts the attempt and hands the socket to a connection object, whose Poll
 * later finds out whether it succeeded. Bytes given to Send wait in one queue until the socket
 * takes them, and Poll, Send and Receive all push that queue. A failure closes the socket and
 * leaves its reason for Error.
 */
#include "platform/tcp_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

class PosixTcpConnection : public TcpConnection {
 public:
  // Takes ownership of the socket, whose connect may still be under way.
  explicit PosixTcpConnection(int fd) : fd_(fd) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ >= 0) {
      epoll_event ev{};
      ev.events = EPOLLOUT;  // the connect completes when the socket becomes writable
      ev.data.fd = fd_;
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd_, &ev);
    }
  }
  ~PosixTcpConnection() override {
    Close();
    if (epoll_ >= 0) ::close(epoll_);
  }
  PosixTcpConnection(const PosixTcpConnection&) = delete;
  PosixTcpConnection& operator=(const PosixTcpConnection&) = delete;

  State Poll() override {
    if (state_ == State::Connecting) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 0) <= 0) return state_;
      int err = 0;
      socklen_t len = sizeof err;
      // A failed connect makes the socket writable as well, so only SO_ERROR tells success from
      // refusal.
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      if (err != 0) {
        Fail(err);
        return state_;
      }
      state_ = State::Open;
    }
    if (state_ == State::Open) Flush();
    WatchFor();
    return state_;
  }

  std::string Error() const override { return error_; }
  int WaitFd() override { return state_ == State::Closed ? -1 : epoll_; }

  // True means queued, not delivered: while connecting, the bytes just wait in pending_. False can
  // also mean that this very call met the failure.
  bool Send(std::string_view bytes) override {
    if (state_ == State::Closed) return false;
    pending_ += bytes;
    if (state_ == State::Open) Flush();
    WatchFor();
    return state_ != State::Closed;
  }

  std::string Receive() override {
    std::string got;
    if (Poll() != State::Open) return got;
    char buf[4096];
    // Bounds one call: a read starting at 65535 bytes can add 4096, so at most 69631 come back,
    // and the rest waits for the next call.
    while (got.size() < 65536) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        got.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // An orderly end. Bytes read earlier in this call are still returned, so the caller can get
      // data from a connection that is already Closed.
      if (n == 0) {
        error_ = "closed by the far side";
        CloseSocket();
      } else {
        Fail(errno);
      }
      break;
    }
    return got;
  }

  bool WaitReadable(int ms) override {
    if (state_ == State::Closed) return false;
    pollfd p{fd_, POLLIN, 0};
    int r;
    while ((r = ::poll(&p, 1, ms < 0 ? 0 : ms)) < 0 && errno == EINTR) {
    }
    return r > 0;
  }

  void Close() override {
    if (state_ == State::Closed) return;
    // Whatever the far side sent last is read first: closing with unread bytes would reset the
    // connection, and a reset can discard what we sent just before.
    if (state_ == State::Open) {
      char buf[4096];
      while (::recv(fd_, buf, sizeof buf, MSG_DONTWAIT) > 0) {
      }
      ::shutdown(fd_, SHUT_WR);
    }
    CloseSocket();
  }

 private:
  void Flush() {
    while (!pending_.empty()) {
      // The socket may take only part: with 1000 bytes queued and 600 taken, 400 stay and are
      // tried again until EAGAIN. MSG_NOSIGNAL turns a broken connection into an EPIPE error
      // instead of a SIGPIPE.
      const ssize_t n = ::send(fd_, pending_.data(), pending_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        pending_.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      Fail(errno);
      return;
    }
  }
  // Readable while open; writable too while a connect or a send is pending.
  void WatchFor() {
    if (state_ == State::Closed || epoll_ < 0) return;
    epoll_event ev{};
    const std::uint32_t out = EPOLLOUT;
    // An idle open socket is nearly always writable, so asking for EPOLLOUT with nothing queued
    // would wake the caller without end.
    ev.events = state_ == State::Connecting ? out : (std::uint32_t{EPOLLIN} | (pending_.empty() ? 0u : out));
    ev.data.fd = fd_;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd_, &ev);
  }
  void Fail(int err) {
    error_ = std::strerror(err);
    CloseSocket();
  }
  // Every way to Closed ends here. Unsent bytes are dropped, while epoll_ lives on until the
  // destructor. Calling it again is harmless because fd_ is then -1.
  void CloseSocket() {
    if (fd_ >= 0) {
      if (epoll_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd_, nullptr);
      ::close(fd_);
    }
    fd_ = -1;
    state_ = State::Closed;
    pending_.clear();
  }

  int fd_;
  int epoll_ = -1;
  State state_ = State::Connecting;
  std::string pending_;
  std::string error_;
};

}  // namespace

std::unique_ptr<TcpConnection> PosixNetwork::Connect(const std::string& host, int port,
                                                     std::string& error) {
  if (port < 1 || port > 65535) {
    error = "no such port";
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0 || found == nullptr) {
    // With EAI_SYSTEM the real reason is in errno.
    error = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
    return nullptr;
  }
  // The first address only: trying the others one after another would need a wait of its own.
  const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          found->ai_protocol);
  if (fd < 0) {
    error = std::strerror(errno);
    ::freeaddrinfo(found);
    return nullptr;
  }
  // Small writes go out at once instead of being held back to be merged.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const int r = ::connect(fd, found->ai_addr, found->ai_addrlen);
  // Saved now, since freeaddrinfo may change errno before it is checked.
  const int err = errno;
  ::freeaddrinfo(found);
  if (r != 0 && err != EINPROGRESS) {
    error = std::strerror(err);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixTcpConnection>(fd);
}
