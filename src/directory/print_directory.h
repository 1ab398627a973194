#pragma once

class App;

void PrintDirectory(App& app);
