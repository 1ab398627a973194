#pragma once

class App;

// The sliding title screen; returns once the chosen letter has been pressed.
void TitleScreen(App& app);
