/*
 * Lends the terminal to a child shell, then puts back the current directory and the screen.
 */
#include "app/os_shell.h"

#include <string>

#include "platform/process.h"
#include "runtime/app.h"

void OpenShell(App& app) {
  Files& files = app.platform.files;
  const std::string dir = files.CurrentDir();
  app.platform.terminal.Suspend();
  app.platform.terminal.WritePlain(
      "            Type EXIT And Press Enter To Return To Dolvane!\n", true);
  std::string shell = app.platform.env("SHELL");
  // A negative result from the user's shell falls back to /bin/sh.
  if (shell.empty() || app.platform.process.Run({shell}) < 0) app.platform.process.Run({"/bin/sh"});
  if (!dir.empty()) files.ChangeDir(dir);
  app.platform.terminal.Resume();
  app.Redraw();
}
