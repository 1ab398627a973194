#pragma once

class App;

// The tape calculator (key C): a modal loop in window 1 until Escape; its tape stays in the App
// from one visit to the next.
void Calculator(App& app);
