#pragma once

class App;

void StartLogLine(App& app);
void CompleteLogLine(App& app);
void ViewCallLog(App& app);
