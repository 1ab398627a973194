#pragma once

class App;

void Calendar(App& app);
