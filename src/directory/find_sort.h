#pragma once

class App;

void FindEntry(App& app);
void SortEntries(App& app);
