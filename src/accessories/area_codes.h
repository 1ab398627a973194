#pragma once

class App;

void AreaCodes(App& app);
