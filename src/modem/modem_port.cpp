#include "modem/modem_port.h"

#include "shell/app.h"

// Not built yet: the modem is left alone.
void OpenModemPort(App&) {}
void SendModemLine(App&, std::string_view) {}
void CloseModemPort(App&) {}
void RunModemSetup(App& app, ModemContinuation) { app.popups.PopupsClose(); }
void ForceHangup(App&) {}
void HangUpModem(App&) {}
void ResetModemAtExit(App&) {}
void ModemNotResponding(App&) {}
