/*
 * Waits with poll alone, marks which descriptors had events, and returns no key.
 */
#include "platform/headless_terminal.h"

#include <poll.h>

#include <vector>

Key HeadlessTerminal::ReadKey(int timeoutMs, std::span<WatchedFd> watched) {
  std::vector<pollfd> fds;
  for (const WatchedFd& w : watched)
    if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
  ::poll(fds.data(), fds.size(), timeoutMs < 0 ? 0 : timeoutMs);
  size_t i = 0;
  for (WatchedFd& w : watched) {
    w.ready = false;
    // Negative descriptors got no pollfd, so i skips them: 5, -1, 7 read entries 0 and 1.
    if (w.fd >= 0) w.ready = fds[i++].revents != 0;
  }
  return Key();
}

bool HeadlessTerminal::PauseUntilEsc(int ms) {
  if (ms > 0) ::poll(nullptr, 0, ms);
  return false;
}
