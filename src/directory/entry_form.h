#pragma once

class App;

// Ins: a blank entry in front of the selected one, then the form on it.
void InsertEntry(App& app);
// E: the form over the selected row: name, number and notes in turn, again while notes end in Tab.
void EditEntry(App& app);
// N: the notes of the selected entry, then the form if they end in Tab.
void EditNotes(App& app);
