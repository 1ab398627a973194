#pragma once
// The tape calculator without its screen: the entry, the running result, the memory and the
// tape, changed one key at a time.
#include <array>

#include "platform/key.h"
#include "records/calculator_tape.h"
#include <functional>
#include <string>
#include <string_view>

namespace calc {

inline constexpr std::string_view kErrorText = "SORRY, INVALID ANSWER!";
inline constexpr std::string_view kPiText = "3.1415927";

// Up to 16 significant digits, no leading zero before the point (".5", "-.25"), and the
// exponent form with D ("1.5D+16") for what would need more than 16 digit places. Not a number
// or an infinity gives the error text; the keys refuse such results before they get here.
std::string NumberText(double value);

// The value of the number at the start of a text (leading blanks skipped, D or E exponent);
// 0 when there is none. Always finite: too large a number reads as the largest double.
double NumberValue(std::string_view text);

enum class Op { None, Add, Subtract, Multiply, Divide };

enum class Outcome {
  Ignored,  // nothing changed
  Changed,  // entry, tape or memory mark may have changed: repaint
  Drag,     // an extended key: move the window
  Leave,    // Escape
};

// One visit of the calculator. The tape belongs to the caller so that it outlives the visit.
struct Session {
  Session(Tape& tapeLines, std::function<double()> randomFraction);

  Tape& tape;
  std::function<double()> random;  // uniform in [0, 1)

  std::string entry = "0";
  std::string accumulator;  // empty: no running result
  Op lastOp = Op::None;
  Op pendingOp = Op::None;  // the one the next operator key applies
  bool started = false;
  bool clearOnShow = false;
  bool pushOnShow = false;
  double memory = 0;  // 0: empty
  int clearCount = 0;
  bool memoryMark = false;  // the M box is drawn
  bool tapeShown = false;   // the tape has moved during this visit, so its rows are drawn
};

// One key as read from the keyboard.
Outcome PressKey(Session& s, Key key);

}  // namespace calc
