#pragma once
#include <string_view>

class App;

// Where the modem set-up goes when it ends.
enum class ModemContinuation { StartUp, CommandLoop, Save };

void OpenModemPort(App& app);
void SendModemLine(App& app, std::string_view text);
void CloseModemPort(App& app);
void RunModemSetup(App& app, ModemContinuation next);
void ForceHangup(App& app);
void HangUpModem(App& app);
void ResetModemAtExit(App& app);
// The not-responding message; the command loop then opens the setup menu.
void ModemNotResponding(App& app);
