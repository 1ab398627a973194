#pragma once

class App;

void DeleteEntry(App& app);
