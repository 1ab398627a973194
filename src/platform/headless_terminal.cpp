#include "platform/headless_terminal.h"

#include <poll.h>

Key HeadlessTerminal::ReadKey(int timeoutMs, int wakeFd) {
  pollfd p{wakeFd, POLLIN, 0};
  ::poll(&p, wakeFd >= 0 ? 1 : 0, timeoutMs < 0 ? 0 : timeoutMs);
  return Key();
}
