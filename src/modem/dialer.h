#pragma once

class App;

void DialEntry(App& app);        // Enter on the directory screen
void DialTypedNumber(App& app);  // from the keypad, after it set the dial mode and typed number
