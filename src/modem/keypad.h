#pragma once

class App;

void ManualDial(App& app);
