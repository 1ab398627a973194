#pragma once

class App;

void TimeZones(App& app);
