#pragma once

class App;

void Hangman(App& app);
