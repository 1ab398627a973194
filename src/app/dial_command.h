#pragma once
// dlv13 --dial NUMBER|tel:URI [--name TEXT]: one call through the configured route, without the
// screen, logged as a call from the screen is.
#include <string>

class App;

// Exit statuses beside 0 (the route took the call).
inline constexpr int kDialNotTaken = 1;     // the route refused or failed; the line says why
inline constexpr int kDialBadSettings = 3;  // dolvane.conf or the variables cannot be used
inline constexpr int kDialPortHeld = 5;     // another program (the running dlv13) has the modem

// Dials `number` (a number as written, or a tel: URI) for `nameUtf8` (empty: the name of the
// directory entry with that number, else "Manual Dial"). `message` gets the one line to print
// when the status is not 0.
int RunDialCommand(App& app, const std::string& number, const std::string& nameUtf8, std::string& message);
