#pragma once
// A terminal for running without the screen (dlv13 --dial): nothing is shown, no key ever comes,
// and the wait for a key is only a wait on the descriptors it is given.
#include "platform/terminal.h"

class HeadlessTerminal : public Terminal {
 public:
  void Show(const Cell*, int, int, int, int, int) override {}
  void WriteDirect(int, int, std::string_view, std::uint8_t) override {}
  void ClearDirect() override {}
  void Flush() override {}
  Key ReadKey(int timeoutMs, std::span<WatchedFd> watched) override;
  void Bell() override {}
  bool PauseUntilEsc(int ms) override;  // a plain pause: no keyboard
  void Suspend() override {}
  void Resume() override {}
  void WritePlain(std::string_view, bool) override {}
  bool Monochrome() const override { return true; }
};
