// Prints, as tmux names them, keys that the directory screen does not act on: the letters, digits
// and extended keys that no row of the command loop's key table takes. The end-to-end test of the
// directory screen presses them and expects nothing to change.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/key.h"

int main() {
  const std::vector<Key> used = CommandLoopKeys();
  auto unused = [&](Key k) { return std::find(used.begin(), used.end(), k) == used.end(); };
  std::string out;
  auto add = [&](const std::string& name) { out += (out.empty() ? "" : " ") + name; };
  for (const char* set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789"})
    for (const char* c = set; *c != '\0'; ++c)
      if (unused(Key::Char(*c))) add(std::string(1, *c));
  const struct {
    int scanCode;
    const char* name;
  } extended[] = {{keys::kF2, "F2"}, {keys::kF3, "F3"}, {keys::kF4, "F4"}, {keys::kF5, "F5"},
                  {keys::kF6, "F6"}, {keys::kF7, "F7"}, {keys::kF8, "F8"}, {keys::kF9, "F9"},
                  {keys::kLeft, "Left"}, {keys::kRight, "Right"}};
  for (const auto& e : extended)
    if (unused(Key::Extended(e.scanCode))) add(e.name);
  std::printf("%s\n", out.c_str());
  return 0;
}
