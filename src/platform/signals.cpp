#include "platform/signals.h"

#include <atomic>

namespace {
std::atomic<bool> gTerminate{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

void RequestTerminate() { gTerminate.store(true); }
bool TerminateSignalled() { return gTerminate.load(); }
void ClearTerminate() { gTerminate.store(false); }
