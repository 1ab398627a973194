#pragma once

class App;

// D: the user's shell in the foreground; "exit" returns to the directory screen.
void OpenShell(App& app);
