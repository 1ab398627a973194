#include "accessories/calculator_engine.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace calc {

namespace {

constexpr int kDigitPlaces = 16;
constexpr std::size_t kEntryDigits = 9;  // typed entries; one more for a point
constexpr double kOperandLimit = 999999999.0;
constexpr double kFactorLimit = 9999999.0;  // also the largest number ^ squares
constexpr double kFactorialLimit = 17.0;
// The single-precision value nearest to 0.0000001: below it a divisor counts as tiny.
constexpr double kTinyDivisor = 1.0000000116860974E-07;

// Numbers are written and read through the C library in the C locale's form: the standard
// library's own conversions would bring in the maths library (some 300 kB of memory) for the
// long double forms that come with them.
locale_t NumbersLocale() {
  static const locale_t numbers = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return numbers;
}

}  // namespace

std::string NumberText(double value) {
  if (value == 0) return "0";  // also -0
  if (!std::isfinite(value)) return std::string(kErrorText);

  // d.ddddddddddddddde+x: sixteen correctly rounded digits, with a point in any locale.
  char buf[40];
  const locale_t previous = uselocale(NumbersLocale());
  const int length = std::snprintf(buf, sizeof buf, "%.*e", kDigitPlaces - 1, value);
  uselocale(previous);
  const std::string_view sci(buf, length > 0 ? static_cast<std::size_t>(length) : 0);
  const bool negative = sci.front() == '-';
  const std::size_t lead = negative ? 1 : 0;
  std::string digits(1, sci[lead]);
  const std::size_t e = sci.find('e');
  digits += sci.substr(lead + 2, e - lead - 2);
  int exponent = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int count = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  const int places = point >= count ? point : (point > 0 ? count : count - point);

  std::string out = negative ? "-" : "";
  if (places <= kDigitPlaces) {
    if (point >= count) {
      out += digits;
      out.append(static_cast<std::size_t>(point - count), '0');
    } else if (point > 0) {
      out += digits.substr(0, static_cast<std::size_t>(point));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(point));
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    }
    return out;
  }
  out += digits[0];
  if (count > 1) {
    out += '.';
    out += digits.substr(1);
  }
  const int shown = std::abs(exponent);
  out += exponent < 0 ? "D-" : "D+";
  if (shown < 10) out += '0';
  out += std::to_string(shown);
  return out;
}

double NumberValue(std::string_view text) {
  std::size_t i = 0;
  auto digitAt = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  while (i < text.size() && text[i] == ' ') ++i;

  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool anyDigit = false;
  while (digitAt(i)) {
    number += text[i++];
    anyDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (digitAt(i)) {
      number += text[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  bool exponentNegative = false;
  if (i < text.size() && (text[i] == 'D' || text[i] == 'd' || text[i] == 'E' || text[i] == 'e')) {
    std::size_t k = i + 1;
    std::string exp = "e";
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) exp += text[k++];
    if (digitAt(k)) {  // without digits ("5D") the letter ends the number
      while (digitAt(k)) exp += text[k++];
      number += exp;
      exponentNegative = exp[1] == '-';
    }
  }

  const char* first = number.data();
  if (*first == '-') ++first;  // read without the sign...
  errno = 0;
  double value = strtod_l(first, nullptr, NumbersLocale());
  // Sixteen digits of the largest double read back just above it: keep such texts finite.
  const bool outOfRange = std::isinf(value) || (value == 0 && errno == ERANGE);
  if (outOfRange) value = exponentNegative ? 0.0 : std::numeric_limits<double>::max();
  return number.front() == '-' ? -value : value;  // ...so the sign is put back here
}

namespace {

// Puts the entry on screen: the tape moves up first when a result or operand is due.
void Show(Session& s) {
  s.pendingOp = s.lastOp;
  const std::string newest = s.entry;
  if (s.clearOnShow) {
    s.clearOnShow = false;
    s.entry = "0";
  }
  if (s.pushOnShow) {
    s.pushOnShow = false;
    for (int i = 0; i + 1 < kTapeLines; ++i) s.tape[i] = std::move(s.tape[i + 1]);
    s.tape[kTapeLines - 1] = newest;
    s.tapeShown = true;
  }
}

void Fail(Session& s) {
  s.entry = kErrorText;
  s.lastOp = s.pendingOp = Op::None;
  s.started = false;
  s.accumulator.clear();
  s.clearOnShow = s.pushOnShow = true;
  Show(s);
}

// A result that cannot be written as a number (an overflow, a root of a negative) is refused.
bool SetEntry(Session& s, double value) {
  if (!std::isfinite(value)) {
    Fail(s);
    return false;
  }
  s.entry = NumberText(value);
  return true;
}

void Apply(Session& s, Op op, bool equals) {
  if (equals) s.started = false;  // the next operator key starts afresh from the entry
  if (s.entry == "0") return;     // no second operand yet
  const double a = NumberValue(s.accumulator);
  const double e = NumberValue(s.entry);
  if (std::fabs(a) > kOperandLimit || std::fabs(e) > kOperandLimit) return Fail(s);
  double result = 0;
  switch (op) {
    case Op::Add: result = a + e; break;
    case Op::Subtract: result = a - e; break;
    case Op::Multiply:
      if (std::fabs(a) > kFactorLimit && std::fabs(e) > kFactorLimit) return Fail(s);
      result = a * e;
      break;
    case Op::Divide:
      if ((std::fabs(a) > kFactorLimit && std::fabs(e) < kTinyDivisor) || e == 0) return Fail(s);
      result = a / e;
      break;
    case Op::None: return;
  }
  if (!SetEntry(s, result)) return;
  s.accumulator = s.entry;
  s.clearOnShow = s.pushOnShow = true;
  Show(s);
}

void Operator(Session& s, Op key) {
  s.lastOp = key;
  const Op op = s.pendingOp != Op::None ? s.pendingOp : key;
  if (!s.started) {
    s.started = true;
    s.accumulator = s.entry;
    s.clearOnShow = s.pushOnShow = true;
    Show(s);  // the first operand goes onto the tape
    return;
  }
  Apply(s, op, false);
}

void Pi(Session& s, char) {
  s.entry = kPiText;
  Show(s);
}

void Random(Session& s, char) {
  const double r = s.random();
  const double n = r >= 0 && r < 1 ? static_cast<int>(r * 100) + 1 : 1;
  s.entry = " " + NumberText(n);
  Show(s);
}

void Memory(Session& s, char) {
  if (s.memory == 0) {
    s.memory = NumberValue(s.entry);
    s.memoryMark = true;
    return;
  }
  s.entry = NumberText(s.memory);
  Show(s);
}

void Point(Session& s, char) {
  if (s.entry.find('.') != std::string::npos) return;
  if (s.entry == "0") s.entry.clear();
  if (s.entry.size() <= kEntryDigits) s.entry += '.';
  Show(s);
}

void SquareRoot(Session& s, char) {
  const double v = NumberValue(s.entry);
  if (v < 0) return Fail(s);
  if (!SetEntry(s, std::sqrt(v))) return;
  s.pushOnShow = true;
  Show(s);
}

void ChangeSign(Session& s, char) {
  if (s.entry == "0") return;
  s.entry = NumberText(-NumberValue(s.entry));
  Show(s);
}

void Clear(Session& s, char) {
  ++s.clearCount;
  s.lastOp = s.pendingOp = Op::None;
  s.started = s.clearOnShow = s.pushOnShow = false;
  s.accumulator.clear();
  s.entry = "0";
  if (s.clearCount == 2) {
    s.memoryMark = false;
    s.memory = 0;
  }
  if (s.clearCount == 3) {
    s.entry.clear();
    s.clearOnShow = s.pushOnShow = true;
    s.tape.fill("");
    s.clearCount = 0;
  }
  Show(s);
}

void Factorial(Session& s, char) {
  const double v = std::fabs(NumberValue(s.entry));
  if (v > kFactorialLimit) return Fail(s);
  // The nearest whole number, a half to the even neighbour.
  int n = static_cast<int>(v);
  const double rest = v - n;
  if (rest > 0.5 || (rest == 0.5 && n % 2 == 1)) ++n;
  double product = 1;
  for (int i = 2; i <= n; ++i) product *= i;
  s.entry = NumberText(product);
  s.pushOnShow = true;
  Show(s);
}

void Square(Session& s, char) {
  const double v = NumberValue(s.entry);
  if (v > kFactorLimit) return Fail(s);
  if (!SetEntry(s, v * v)) return;  // negatives have no limit and can overflow
  s.pushOnShow = true;
  Show(s);
}

void Add(Session& s, char) { Operator(s, Op::Add); }
void Subtract(Session& s, char) { Operator(s, Op::Subtract); }
void Multiply(Session& s, char) { Operator(s, Op::Multiply); }
void Divide(Session& s, char) { Operator(s, Op::Divide); }

void Equals(Session& s, char) {
  if (s.lastOp == Op::None) return;
  Apply(s, s.lastOp, true);
}

void Backspace(Session& s, char) {
  if (!s.entry.empty()) s.entry.pop_back();
  if (s.entry.empty()) s.entry = "0";
  Show(s);
}

void Digit(Session& s, char d) {
  if (!s.entry.empty() && s.entry.front() == '0') s.entry.clear();
  s.entry += d;
  if (s.entry.size() > kEntryDigits) s.entry.resize(kEntryDigits);
  Show(s);
}

struct KeyAction {
  char key;  // upper case
  void (*act)(Session&, char);
};

// In the order the keys are tested.
constexpr KeyAction kKeyActions[] = {
    {'P', Pi},
    {'N', Random},
    {'M', Memory},
    {'.', Point},
    {'R', SquareRoot},
    {'S', ChangeSign},
    {'C', Clear},
    {'!', Factorial},
    {'^', Square},
    {'+', Add},
    {'-', Subtract},
    {'*', Multiply},
    {'X', Multiply},
    {'/', Divide},
    {'=', Equals},
    {'\r', Equals},
    {'\b', Backspace},
    {'0', Digit},
    {'1', Digit},
    {'2', Digit},
    {'3', Digit},
    {'4', Digit},
    {'5', Digit},
    {'6', Digit},
    {'7', Digit},
    {'8', Digit},
    {'9', Digit},
};

}  // namespace

Session::Session(Tape& tapeLines, std::function<double()> randomFraction)
    : tape(tapeLines), random(std::move(randomFraction)) {
  Show(*this);
}

Outcome PressKey(Session& s, Key key) {
  if (key.IsNone()) return Outcome::Ignored;
  const char c = key.Upper();
  if (c != 'C') s.clearCount = 0;
  if (key.IsExtended()) return Outcome::Drag;
  if (key == keys::Esc) return Outcome::Leave;
  for (const KeyAction& a : kKeyActions) {
    if (a.key != c) continue;
    a.act(s, c);
    return Outcome::Changed;
  }
  return Outcome::Ignored;
}

}  // namespace calc
