#pragma once
#include "records/calculator_tape.h"

class PopupScreen;

// The tape calculator (key C): a modal loop in window 1 until Escape; its tape (the program's)
// stays from one visit to the next.
void Calculator(PopupScreen& app, calc::Tape& tape);
