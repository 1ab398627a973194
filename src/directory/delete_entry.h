#pragma once

class App;

// Del: asks "Are You Sure You Want To Delete <name>?" and on Y removes the selected entry.
void DeleteEntry(App& app);
