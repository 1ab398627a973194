#pragma once

class App;

void InsertEntry(App& app);
void EditEntry(App& app);
void EditNotes(App& app);
