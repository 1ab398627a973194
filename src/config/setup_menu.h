#pragma once

class App;

void SetupMenu(App& app);
