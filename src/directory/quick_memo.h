#pragma once

class App;

void QuickMemo(App& app);
