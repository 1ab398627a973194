#pragma once

class App;

// The clock line on screen row 25, written straight to the terminal by the timer event: the time,
// and the elapsed time of the last call while the call timer is shown.
void PaintClockLine(App& app);
