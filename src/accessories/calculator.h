#pragma once

class App;

void Calculator(App& app);
