#pragma once
#include "accessories/calculator_engine.h"

class App;

// The tape calculator (key C): a modal loop in window 1 until Escape.
void Calculator(App& app);

// The tape of this App, kept from one visit to the next.
calc::Tape& CalculatorTape(App& app);
