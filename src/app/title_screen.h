#pragma once

class PopupScreen;

// The sliding title screen; returns once the chosen letter has been pressed.
void TitleScreen(PopupScreen& app);
