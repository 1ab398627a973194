#pragma once
#include <string>
#include <string_view>

class App;

// False when the log could not be written (nothing is pending then); the caller ends the call and
// shows the disk-error notice.
[[nodiscard]] bool StartLogLine(App& app);
// The same for an incoming call answered here: its line, with "in", pending until F10, the next
// dial or the exit.
bool StartIncomingLogLine(App& app, std::string_view name, std::string_view number);
void CompleteLogLine(App& app);
void ViewCallLog(App& app);

inline constexpr const char* kCallLogName = "diallog.log";

// The two header lines a new log starts with, each ended by CR LF.
std::string CallLogHeader();
// Columns 1-71 of a log line: name part, number, date, time. `name` is the entry's 21-character
// name, or empty for a keypad dial ("Manual Dial").
std::string CallLogLineStart(std::string_view name, bool keypadDial, std::string_view number,
                             std::string_view date, std::string_view time);
// A whole line for an incoming call: the name part says "in" before the "#" where a dialed
// call has blanks, so every column stays where a reader of the log expects it.
std::string IncomingLogLine(std::string_view name, std::string_view number, std::string_view date,
                            std::string_view time, std::string_view elapsed);
// Logs an incoming call that was not taken here (logging on): written at once, or after the
// line pending now. `name` is the caller's as shown (cut to 21), `number` as it was sent.
void LogIncomingCall(App& app, std::string_view name, std::string_view number);
// Columns 72-79 and the line end.
std::string CallLogLineEnd(std::string_view elapsed);
