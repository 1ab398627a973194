/*
 * Turns vCard text into cards or contacts, and contacts back into vCard 3.0 or 4.0 text. Bytes
 * pass through VcardLines, which joins folded lines, splits each into name, parameters and value,
 * decodes the value and checks that BEGIN and END pair up. Two readers sit on it: ReadVcards keeps
 * every property with its logical line, for callers that edit cards, and VcardContacts streams
 * just the fields of a Contact. ContactFromVcard leads from the first form to the second through
 * the same name, note and number helpers. The pieces of a VcardLine are views into buffers that
 * VcardLines reuses, so take what is needed before the next call of Next. The first error stays
 * until the end.
 */
#include "interchange/vcard.h"

#include <algorithm>
#include <array>

#include "interchange/input_text.h"
#include "interchange/text_scan.h"
#include "numbering/e164.h"
#include "platform/ascii_text.h"
#include "platform/phone_numbers.h"
#include "platform/text_codec.h"

namespace {

// The small helpers below run for every byte of a file: always inlined.
[[gnu::always_inline]] inline char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Case-blind against a text given in capitals.
[[gnu::always_inline]] inline bool EqualsUpper(std::string_view s, std::string_view upper) {
  // Only `s` is folded, so an `upper` with a small letter in it can never match; this holds for
  // every caller that passes a name or value through.
  if (s.size() != upper.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (UpperChar(s[i]) != upper[i]) return false;
  return true;
}

bool StartsUpper(std::string_view s, std::string_view upper) {
  return s.size() >= upper.size() && EqualsUpper(s.substr(0, upper.size()), upper);
}

// Blanks and tabs off both ends (by hand: find_first_not_of asks memchr once a byte).
[[gnu::always_inline]] inline std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The dot is left out because VcardLines::Next takes it as the end of a group, as in item1.TEL.
[[gnu::always_inline]] inline bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Looks for the word anywhere before the first ':' instead of parsing parameters, because
// ReadLogical asks while the property may still lack its later lines. Without a ':' the whole text
// is searched.
bool NamesQuotedPrintable(std::string_view logical) {
  const std::string_view head = logical.substr(0, logical.find(':'));
  constexpr std::string_view kQp = "QUOTED-PRINTABLE";
  for (size_t i = 0; i + kQp.size() <= head.size(); ++i)
    if (StartsUpper(head.substr(i), kQp)) return true;
  return false;
}

// The -1 for anything but a hex digit is what DecodeQuotedPrintable tests before it trusts a pair.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Works on bytes, not characters: "=C3=A9" becomes the two bytes C3 A9, and what they mean is
// settled later by the character set. `out` is cleared first, so `s` must not be a view of it.
void DecodeQuotedPrintable(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text: in "a=4" the second is missing, so the three
    // characters stay as they are.
    if (s[i] == '=' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];  // a stray '=' is kept as written
    }
  }
}

// The next piece of `s` up to `sep` outside double quotes; `s` moves past it.
std::string_view TakeOutsideQuotes(std::string_view& s, char sep) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    // A quote toggles the state but stays in the piece; Unquote takes the pair off afterwards.
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == sep && !quoted) {
      const std::string_view piece = s.substr(0, i);
      s.remove_prefix(i + 1);
      return piece;
    }
  }
  // No separator is left: the rest is the last piece, and the emptied `s` ends the callers' loops.
  // An unclosed quote also leads here and takes everything after it along. After a trailing
  // separator `s` is empty as well, so "a;" yields just "a" to a caller that stops there.
  const std::string_view piece = s;
  s = {};
  return piece;
}

// A single quote mark alone is kept, since one character cannot be both the opening and the
// closing one.
std::string_view Unquote(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// Calls onValue(segment, name, value) for every value of every parameter, in order: a bare 2.1
// type is TYPE (ENCODING for the encodings), lists are split, quotes removed. Returns early when
// onValue returns true.
template <class OnValue>
bool ForEachParamValue(std::string_view params, const OnValue& onValue) {
  // Numbers the parameters, so that a caller can tell which values belong together:
  // ";TYPE=cell,voice;PREF=1" gives segment 0 twice, then segment 1.
  int segment = -1;
  while (!params.empty()) {
    const std::string_view p = TakeOutsideQuotes(params, ';');
    // The text handed in starts with the ';' after the property name, so the first piece is
    // normally empty. Empty pieces get no segment number, which keeps the numbers without gaps.
    if (p.empty()) continue;
    ++segment;
    const size_t eq = p.find('=');
    if (eq == std::string_view::npos) {
      // vCard 2.1 names types and encodings bare: TEL;CELL;VOICE, NOTE;QUOTED-PRINTABLE.
      const std::string_view bare = TrimView(p);
      const bool encoding = EqualsUpper(bare, "QUOTED-PRINTABLE") || EqualsUpper(bare, "BASE64") ||
                            EqualsUpper(bare, "8BIT") || EqualsUpper(bare, "7BIT");
      if (onValue(segment, std::string_view(encoding ? "ENCODING" : "TYPE"), bare)) return true;
      continue;
    }
    const std::string_view name = TrimView(p.substr(0, eq));
    const bool type = EqualsUpper(name, "TYPE");
    std::string_view values = p.substr(eq + 1);
    // The test comes last so that "TYPE=" still gives one empty value; ReadVcards counts on at
    // least one value a segment.
    do {
      std::string_view value = Unquote(TakeOutsideQuotes(values, ','));
      if (!type) {
        if (onValue(segment, name, value)) return true;
        // In a do loop this goes to the test of `values`, so the next value of the list follows.
        continue;
      }
      // TYPE="cell,voice" is a list too.
      do {
        if (onValue(segment, name, TakeOutsideQuotes(value, ','))) return true;
      } while (!value.empty());
    } while (!values.empty());
  }
  return false;
}

// The TYPE values that make a number's kind, each a bit of VcardLine::types.
constexpr std::string_view kTypes[] = {"FAX",  "HOME", "WORK",   "CELL",   "MOBILE", "IPHONE",    "PAGER", "CAR",
                                       "MAIN", "X-MAIN", "OTHER", "X-OTHER", "VIDEO", "TEXTPHONE", "TEXT"};

// The compile-time twin of TypeBit, with an exact comparison. A name missing from kTypes yields 0,
// a mask that no number can ever match, so a kind added to KindOfBits needs its name in the table
// too.
constexpr unsigned TypeBitOf(std::string_view upper) {
  for (size_t i = 0; i < std::size(kTypes); ++i)
    if (kTypes[i] == upper) return 1U << i;
  return 0;
}

// Values outside the table, such as VOICE or PREF, give 0 and so leave the kind as the other
// values make it.
unsigned TypeBit(std::string_view type) {
  for (size_t i = 0; i < std::size(kTypes); ++i)
    if (EqualsUpper(type, kTypes[i])) return 1U << i;
  return 0;
}

// Flags and type bits are added to what the line holds, so it must be freshly reset. CHARSET and
// X-DOLVANE-TEXT keep their first value that is not empty.
void ReadParams(VcardLine& line) {
  if (line.params.empty()) return;
  ForEachParamValue(line.params, [&](int, std::string_view name, std::string_view value) {
    if (EqualsUpper(name, "TYPE")) {
      line.types |= TypeBit(value);
    } else if (EqualsUpper(name, "ENCODING")) {
      line.quotedPrintable = line.quotedPrintable || EqualsUpper(value, "QUOTED-PRINTABLE");
      line.base64 = line.base64 || EqualsUpper(value, "B") || EqualsUpper(value, "BASE64");
    } else if (EqualsUpper(name, "VALUE")) {
      line.uri = line.uri || EqualsUpper(value, "URI");
    } else if (EqualsUpper(name, "CHARSET")) {
      if (line.charset.empty()) line.charset = value;
    } else if (EqualsUpper(name, "X-DOLVANE-TEXT")) {
      if (line.writtenText.empty()) line.writtenText = value;
    }
    // False keeps the walk going: a later parameter can still add a type or an encoding.
    return false;
  });
}

}  // namespace

bool VcardLine::NameIs(std::string_view upper) const { return EqualsUpper(name, upper); }

bool VcardLine::HasParam(std::string_view param, std::string_view upperValue) const {
  return ForEachParamValue(params, [&](int, std::string_view n, std::string_view v) {
    return EqualsUpper(n, param) && EqualsUpper(v, upperValue);
  });
}

// A missing parameter and one with an empty value both come back as an empty view.
std::string_view VcardLine::FirstParam(std::string_view param) const {
  std::string_view found;
  ForEachParamValue(params, [&](int, std::string_view n, std::string_view v) {
    if (!EqualsUpper(n, param)) return false;
    found = v;
    return true;
  });
  return found;
}

VcardLines::VcardLines(ByteSource& source) : lines_(source, true) {}

// Decode sets eightBit_ as it meets such text, so the remarks are complete only once the last line
// has been read.
std::vector<std::string> VcardLines::Remarks() const {
  std::vector<std::string> remarks = lines_.Remarks();
  if (eightBit_) remarks.emplace_back("some text is not UTF-8; read as Windows-1252");
  return remarks;
}

// Later failures return kFailed too but leave the first error in place.
VcardLines::Step VcardLines::Fail(int line, std::string message) {
  if (!failed_) {
    failed_ = true;
    // Damage in the lines that end the line at hand is told first, as when they were read with it.
    error_ = NextLineFails() ? lines_.Error() : ReadError{line, std::move(message)};
  }
  return Step::kFailed;
}

// Reads the line that ReadLogical left unread, if there is one, and stores it for the next call.
// The current logical line may be a view of next_, which this overwrites, so texts taken from it
// must be copied before; the messages passed to Fail are built beforehand for that reason.
bool VcardLines::NextLineFails() {
  if (!nextUnread_) return lines_.Failed();
  nextUnread_ = false;
  std::string_view physical;
  if (lines_.Next(physical)) {
    next_.assign(physical);
    nextNumber_ = lines_.Line();
    hasNext_ = true;
  }
  return lines_.Failed();
}

// Leaves one whole property in logical_ and its first line's number in logicalNumber_. False means
// that no line was left or that reading failed; the caller tells them apart with lines_.Failed().
bool VcardLines::ReadLogical() {
  std::string_view first;
  nextUnread_ = false;
  if (hasNext_) {
    hasNext_ = false;
    first = next_;
    logicalNumber_ = nextNumber_;
  } else {
    if (!lines_.Next(first)) return false;
    logicalNumber_ = lines_.Line();
  }
  truncated_ = false;
  // Quoted-printable text may go on after a final '=' with a line that is not indented, so here
  // the next line's first byte would not tell whether the property ends.
  bool softBreak = !first.empty() && first.back() == '=' && NamesQuotedPrintable(first);
  if (!softBreak) {
    // Most lines are not folded, and the next line's first byte, already read, says so: the line
    // is then looked at where it lies, and the next one read only when it is needed.
    const int after = lines_.PeekByte();
    // A negative answer other than kNoMoreLines does not settle the matter; the loop below then
    // reads the next line and decides.
    if (after == InputLines::kNoMoreLines || (after >= 0 && after != ' ' && after != '\t')) {
      logical_ = first;
      // Remembers that a line follows, so that NextLineFails can read it when the end of a card or
      // an error needs to know.
      nextUnread_ = after != InputLines::kNoMoreLines;
      return true;
    }
  }
  // Copied before the loop because `first` may be a view of next_, which the loop overwrites when
  // it meets the next property.
  joined_.assign(first);
  std::string_view physical;
  while (lines_.Next(physical)) {
    const bool folded = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    // This line opens another property; it is kept for the next call together with its number.
    if (!folded && !softBreak) {
      next_.assign(physical);
      nextNumber_ = lines_.Line();
      hasNext_ = true;
      break;
    }
    // One blank marks the fold and goes; further blanks belong to the value.
    if (folded) physical.remove_prefix(1);
    // Takes off the '=' of the soft break. Once the property is truncated nothing more is
    // appended, so the last byte is no longer that '=' and must stay.
    if (softBreak && !truncated_) joined_.pop_back();
    // A property longer than any a phonebook reads (a huge photo) is kept only as far as its start.
    if (joined_.size() + physical.size() > InputLines::kMaxLineBytes) truncated_ = true;
    if (!truncated_) joined_.append(physical);
    // Asks the joined text, since the encoding is named at the head of the property and not in its
    // later lines.
    softBreak = !physical.empty() && physical.back() == '=' && NamesQuotedPrintable(joined_);
  }
  // Running out of lines ends the property too, be it the end of the input or damage; Next checks
  // for damage right after.
  logical_ = joined_;
  return true;
}

// Goes round again just for blank lines; any other line ends in a step or a failure. inCard_
// carries the state between calls: BEGIN sets it, END clears it, and properties are given out only
// in between.
VcardLines::Step VcardLines::Next(VcardLine& out) {
  for (;;) {
    if (!ReadLogical()) {
      if (lines_.Failed()) return Fail(lines_.Error().line, lines_.Error().message);
      // The error names the line where the card began, as the end of the input would not help to
      // find it.
      if (inCard_) return Fail(cardLine_, "the card is not ended (no END:VCARD)");
      return Step::kDone;
    }
    // ReadLogical can succeed and still have hit damage while it looked for the end of the
    // property, so a true result is not enough.
    if (lines_.Failed()) return Fail(lines_.Error().line, lines_.Error().message);
    const std::string_view logical = logical_;
    const int number = logicalNumber_;
    if (TrimView(logical).empty()) continue;
    // Outside a card a malformed line is reported as stray text: for a file that is no vCard at
    // all, that says more than a missing ':'.
    const auto outside = [&](const std::string& message) {
      return Fail(number, inCard_ ? message : "text outside a card (no BEGIN:VCARD before it)");
    };
    // The usual line in one pass: a group and a name of name characters, then ';' or ':'.
    size_t nameEnd = 0, dot = std::string_view::npos;
    for (; nameEnd < logical.size(); ++nameEnd) {
      const char c = logical[nameEnd];
      if (IsNameChar(c)) continue;
      if (c != '.' || dot != std::string_view::npos) break;
      dot = nameEnd;
    }
    // At least one name character must stand after the dot. In "item1.TEL;CELL:123" the dot is at
    // 5 and the scan stops at 9, which is past 6; "item1.:" stops at 6 and is not plain.
    const bool plain = nameEnd < logical.size() && (logical[nameEnd] == ';' || logical[nameEnd] == ':') &&
                       nameEnd > (dot == std::string_view::npos ? 0 : dot + 1);
    size_t colon = std::string_view::npos;
    // A ':' inside quotes belongs to a parameter value, as in X-DOLVANE-TEXT="a:b", so the value
    // starts at the first one outside them.
    for (size_t i = plain ? nameEnd : 0, quoted = 0; i < logical.size(); ++i) {
      if (logical[i] == '"') quoted ^= 1;
      if (logical[i] == ':' && quoted == 0) {
        colon = i;
        break;
      }
    }
    if (colon == std::string_view::npos) return outside("no ':' in the line");
    // ReadParams adds to what it finds, so nothing of the line before may remain.
    out = VcardLine{};
    if (plain) {
      out.name = logical.substr(0, nameEnd);
      if (dot != std::string_view::npos) {
        out.group = out.name.substr(0, dot);
        out.name.remove_prefix(dot + 1);
      }
    } else {
      // Finds the text to quote in the error: "FULL NAME:x" stops the scan above at the blank, and
      // the message then shows "FULL NAME", cut to 40 bytes if longer.
      std::string_view head = logical.substr(0, colon);
      const std::string_view written = TakeOutsideQuotes(head, ';');
      nameEnd = written.size();
      std::string_view name = written;
      const size_t firstDot = name.find('.');
      if (firstDot != std::string_view::npos) {
        out.group = name.substr(0, firstDot);
        name = name.substr(firstDot + 1);
      }
      out.name = name;
      if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar) ||
          !std::all_of(out.group.begin(), out.group.end(), IsNameChar))
        return outside("not a property name: \"" + std::string(written.substr(0, 40)) + "\"");
    }
    // Keeps the leading ';' and is empty when the ':' follows the name directly. In "TEL;CELL:123"
    // the name ends at 3 and the colon is at 8, so this is ";CELL" and the raw value "123".
    out.params = logical.substr(nameEnd, colon - nameEnd);
    out.raw = logical.substr(colon + 1);
    out.logical = logical;
    out.line = number;
    out.truncated = truncated_;
    ReadParams(out);
    std::string message;
    // Must follow ReadParams, which finds the encoding and the character set that decoding depends
    // on.
    if (!Decode(out, message)) return outside(message);
    const std::string_view value = TrimView(out.value);
    if (out.NameIs("BEGIN") && EqualsUpper(value, "VCARD")) {
      if (inCard_) return Fail(number, "a card begins inside the card of line " + std::to_string(cardLine_));
      inCard_ = true;
      cardLine_ = number;
      return Step::kBegin;
    }
    // Catches every other property before a card, including a BEGIN of something that is not a
    // VCARD.
    if (!inCard_) return Fail(number, "text outside a card (no BEGIN:VCARD before it)");
    if (out.NameIs("END")) {
      if (!EqualsUpper(value, "VCARD")) return Fail(number, "END:" + std::string(value.substr(0, 20)) + " inside a card");
      inCard_ = false;
      // A card is given only when what follows it can be read.
      if (NextLineFails()) return Fail(lines_.Error().line, lines_.Error().message);
      return Step::kEnd;
    }
    if (out.NameIs("BEGIN")) return Fail(number, "BEGIN:" + std::string(value.substr(0, 20)) + " inside a card");
    return Step::kProperty;
  }
}

// Undoes the encoding first and converts the character set second, as the charset describes the
// decoded bytes. The results lie in decoded_ and converted_, which later lines reuse.
bool VcardLines::Decode(VcardLine& line, std::string& message) {
  if (line.base64) {
    line.value = line.raw;  // photos and keys: carried, never read
    return true;
  }
  std::string_view value = line.raw;
  if (line.quotedPrintable) {
    DecodeQuotedPrintable(value, decoded_);
    value = decoded_;
  }
  const std::string_view charset = line.charset;
  // A declared UTF-8 or US-ASCII is not taken at its word: such a line goes to the check below,
  // and bytes that are not valid UTF-8 are read as Windows-1252 there.
  if (!charset.empty() && !EqualsUpper(charset, "UTF-8") && !EqualsUpper(charset, "US-ASCII")) {
    if (!ConvertToUtf8(value, UpperAscii(charset), converted_)) {
      message = "text not in its CHARSET=" + UpperAscii(charset);
      return false;
    }
    // The ASCII scan comes first because it is quick and settles plain lines. A lone byte E9, for
    // example, fails both tests and is then read as Windows-1252.
    value = converted_;
  } else if (!text_scan::IsAscii(value) && !IsValidUtf8(value)) {
    if (!ConvertToUtf8(value, "WINDOWS-1252", converted_)) {
      message = "text in an unknown character set";
      return false;
    }
    value = converted_;
    eightBit_ = true;
  }
  line.value = value;
  return true;
}

// Lets a reader built on top end the input with an error of its own; an error already recorded
// stays.
void VcardLines::Refuse(int line, std::string message) { Fail(line, std::move(message)); }

// Gives the values in capitals whatever their spelling in the card. `param` is compared exactly
// and must be in capitals, as ReadVcards stores the names.
std::vector<std::string> VcardProperty::ParamValues(std::string_view param) const {
  std::vector<std::string> values;
  for (const VcardParam& p : params)
    if (p.name == param)
      for (const std::string& v : p.values) values.push_back(UpperAscii(v));
  return values;
}

// Both arguments must be in capitals: the name is compared exactly, and only the stored value is
// folded.
bool VcardProperty::HasParamValue(std::string_view param, std::string_view value) const {
  for (const VcardParam& p : params)
    if (p.name == param)
      for (const std::string& v : p.values)
        if (EqualsUpper(v, value)) return true;
  return false;
}

// Of repeated properties the first counts. The pointer leads into `properties` and is good until
// that vector changes.
const VcardProperty* Vcard::Find(std::string_view name) const {
  for (const VcardProperty& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

// On failure the cards completed before it stay in the result, so check `ok` before using them.
VcardsRead ReadVcards(std::string_view bytes) {
  VcardsRead result;
  MemoryBytes source(bytes);
  VcardLines lines(source);
  Vcard card;
  VcardLine line;
  for (;;) {
    const VcardLines::Step step = lines.Next(line);
    if (step == VcardLines::Step::kDone) break;
    if (step == VcardLines::Step::kFailed) {
      result.ok = false;
      result.error = lines.Error();
      return result;
    }
    if (step == VcardLines::Step::kBegin) {
      card = Vcard{};
      card.line = lines.CardLine();
      continue;
    }
    if (step == VcardLines::Step::kEnd) {
      result.cards.push_back(std::move(card));
      card = Vcard{};
      continue;
    }
    // Every property is kept here with its logical line, so one that was cut short cannot be
    // accepted, not even a photo. VcardContacts is more lenient and passes over long lines it does
    // not read.
    if (line.truncated) {
      result.ok = false;
      result.error = {line.line, "a line longer than 8 MB"};
      return result;
    }
    VcardProperty prop;
    prop.group.assign(line.group);
    prop.name = UpperAscii(line.name);
    prop.logicalLine.assign(line.logical);
    prop.line = line.line;
    prop.value.assign(line.value);
    ForEachParamValue(line.params, [&](int segment, std::string_view name, std::string_view value) {
      // The first value of a segment opens a parameter and the others join it:
      // TEL;TYPE=cell,voice;PREF=1 gives two parameters, with two values and one.
      if (static_cast<int>(prop.params.size()) <= segment) prop.params.push_back({UpperAscii(name), {}});
      prop.params.back().values.emplace_back(value);
      return false;
    });
    // If VERSION is repeated, the last one counts. It also stays among the properties like any
    // other.
    if (prop.name == "VERSION") card.version = Trim(prop.value);
    card.properties.push_back(std::move(prop));
  }
  result.remarks = lines.Remarks();
  return result;
}

std::string UnescapeVcardText(std::string_view value) {
  std::string out;
  UnescapeVcardText(value, out);
  return out;
}

void UnescapeVcardText(std::string_view value, std::string& out) {
  // Without a backslash this is npos: the next line copies the whole value and the loop does not
  // run.
  size_t i = value.find('\\');
  out.assign(value.substr(0, i));  // most values have no escape: one copy
  for (; i < value.size(); ++i) {
    // A backslash at the very end escapes nothing and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    // Any other escaped character stands for itself, so "\," gives a comma and an unknown escape
    // merely loses its backslash.
    out += next == 'n' || next == 'N' ? '\n' : next;
  }
}

// Returns at least one part, even for an empty value, so the first may be used without a check.
std::vector<std::string> SplitVcardComponents(std::string_view value) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < value.size(); ++i) {
    // An escaped pair is carried over whole, so its ';' does not split; the part is unescaped once
    // it is complete. "a\;b;c" gives "a;b" and "c".
    if (value[i] == '\\' && i + 1 < value.size()) {
      current += value[i];
      current += value[++i];
    } else if (value[i] == ';') {
      parts.push_back(UnescapeVcardText(current));
      current.clear();
    } else {
      current += value[i];
    }
  }
  parts.push_back(UnescapeVcardText(current));
  return parts;
}

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += "\\;"; break;
      case '\n': out += "\\n"; break;
      // Dropped so that CR LF comes out as one \n.
      case '\r': break;
      default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;  // a control byte would make it binary
    }
  }
}

// The kind a number's TYPE values make, from their kTypes bits.
const char* KindOfBits(unsigned t) {
  constexpr unsigned kFax = TypeBitOf("FAX"), kHome = TypeBitOf("HOME"), kWork = TypeBitOf("WORK");
  constexpr unsigned kCell = TypeBitOf("CELL") | TypeBitOf("MOBILE") | TypeBitOf("IPHONE");
  constexpr unsigned kMain = TypeBitOf("MAIN") | TypeBitOf("X-MAIN"), kOther = TypeBitOf("OTHER") | TypeBitOf("X-OTHER");
  constexpr unsigned kPager = TypeBitOf("PAGER"), kCar = TypeBitOf("CAR"), kVideo = TypeBitOf("VIDEO");
  constexpr unsigned kTextphone = TypeBitOf("TEXTPHONE"), kText = TypeBitOf("TEXT");
  // The order of these tests ranks the types when a number has several. Fax comes first and takes
  // home or work along: FAX and WORK are bits 1 and 4, together 5, and give "work fax". Next comes
  // cell, so HOME with CELL is "cell".
  if ((t & kFax) != 0) return (t & kHome) != 0 ? "home fax" : (t & kWork) != 0 ? "work fax" : "fax";
  if ((t & kCell) != 0) return "cell";
  if ((t & kPager) != 0) return "pager";
  if ((t & kCar) != 0) return "car";
  if ((t & kMain) != 0) return "main";
  if ((t & kHome) != 0) return "home";
  if ((t & kWork) != 0) return "work";
  if ((t & kOther) != 0) return "other";
  if ((t & kVideo) != 0) return "video";
  if ((t & kTextphone) != 0) return "textphone";
  if ((t & kText) != 0) return "text";
  // No known type: an ordinary voice number.
  return "";
}

// Notes past this are never shown: an entry keeps 38 characters of them.
constexpr size_t kNotesKept = 1024;

// UnescapeVcardText, then blanks and tabs off both ends, into `out`.
void UnescapedTrimmed(std::string_view value, std::string& out) {
  if (value.find('\\') == std::string_view::npos) {
    out.assign(TrimView(value));  // the same without an escape, and no copy to trim
    return;
  }
  UnescapeVcardText(value, out);
  const size_t last = out.find_last_not_of(" \t");
  out.erase(last == std::string::npos ? 0 : last + 1);
  // On an emptied text the search finds nothing, and the minimum turns npos into 0.
  out.erase(0, std::min(out.size(), out.find_first_not_of(" \t")));
}

std::string UnescapedTrimmed(std::string_view value) {
  std::string out;
  UnescapedTrimmed(value, out);
  return out;
}

void AddNote(Contact& c, std::string_view value) {
  // The limit is tested before adding, so the last note goes in whole: after 1000 bytes, one of
  // 5000 still makes 6001 with the blank between them.
  if (c.notes.size() >= kNotesKept) return;
  if (value.find('\\') == std::string_view::npos) {
    const std::string_view note = TrimView(value);
    if (note.empty()) return;
    if (!c.notes.empty()) c.notes += ' ';
    c.notes += note;
    return;
  }
  const std::string note = UnescapedTrimmed(value);
  if (note.empty()) return;
  if (!c.notes.empty()) c.notes += ' ';
  c.notes += note;
}

void AddTel(Contact& c, std::string_view rawValue, const char* kind, bool uriParam, std::string_view writtenText,
            const RegionChoice& region) {
  // The test comes before the value is looked at, so numbersLeftOut also counts values that would
  // have turned out empty.
  if (c.numbers.size() >= static_cast<size_t>(kMaxNumbersOfContact)) {
    ++c.numbersLeftOut;
    return;
  }
  ContactNumber number;
  number.kind = kind;
  const std::string_view value = TrimView(rawValue);
  // Some cards write tel: without VALUE=uri, so the prefix alone is enough.
  const bool uri = uriParam || StartsUpper(value, "TEL:");
  if (uri) {
    if (const std::optional<E164Number> e164 = ReadTelUri(value)) {
      if (!writtenText.empty()) {
        // The text as written, unless another program has since changed the number.
        const std::optional<E164Number> written = ReadNumberAsE164(writtenText, region.Get());
        if (written && written->e164 == e164->e164 && written->extension == e164->extension)
          number.text.assign(writtenText);
      }
      // Reached when the card has no written text or when it no longer reads as the same number
      // and extension.
      if (number.text.empty()) number.text = FormatForRegion(*e164, region.Get());
      if (number.text.empty()) number.text = e164->e164;
    } else {
      // ReadTelUri made nothing of it, so the part up to the first ';' is kept as it stands,
      // without the URI's parameters.
      const std::string_view local = StartsUpper(value, "TEL:") ? value.substr(4) : value;
      number.text.assign(local.substr(0, local.find(';')));
    }
  } else {
    UnescapedTrimmed(value, number.text);
  }
  if (!number.text.empty()) c.numbers.push_back(std::move(number));
}

// The name from FN, else N (given names first), else ORG, else NICKNAME.
void FinishName(Contact& c, const std::string* fn, const std::string* n, const std::string* org,
                const std::string* nickname) {
  // A null pointer means that the card lacks the property. One that is present but blank leaves
  // the name empty, and the next source is tried. With no FN the name must already be empty on
  // entry.
  if (fn != nullptr) UnescapedTrimmed(*fn, c.name);
  if (c.name.empty() && n != nullptr) {
    std::vector<std::string> parts = SplitVcardComponents(*n);
    // A short N is filled up so that the indexes below exist, and extra parts are dropped.
    // "Berg;Ann;;Dr.;" is put together in the order 3, 1, 2, 0, 4 and gives "Dr. Ann Berg".
    parts.resize(5);
    for (const std::string* part : {&parts[3], &parts[1], &parts[2], &parts[0], &parts[4]}) {
      const std::string t = Trim(*part);
      if (!t.empty()) c.name += (c.name.empty() ? "" : " ") + t;
    }
  }
  if (c.name.empty() && org != nullptr) c.name = Trim(SplitVcardComponents(*org)[0]);
  if (c.name.empty() && nickname != nullptr) c.name = UnescapedTrimmed(*nickname);
}

}  // namespace

std::string EscapeVcardText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

// Ends in the same KindOfBits as KindOfTel, so both readers rank mixed types alike.
std::string KindOfTypes(const std::vector<std::string>& types) {
  unsigned bits = 0;
  for (const std::string& t : types) bits |= TypeBit(t);
  return KindOfBits(bits);
}

const char* KindOfTel(const VcardLine& tel) { return KindOfBits(tel.types); }

// Follows the choices of VcardContacts::Next: the first FN, N, ORG and NICKNAME count, notes are
// joined, and the first UID that is not blank is kept. A change to one should be made in the
// other.
Contact ContactFromVcard(const Vcard& card, const std::string& region) {
  Contact c;
  c.line = card.line;
  const auto value = [&](const char* name) -> const std::string* {
    const VcardProperty* p = card.Find(name);
    return p != nullptr ? &p->value : nullptr;
  };
  FinishName(c, value("FN"), value("N"), value("ORG"), value("NICKNAME"));
  const RegionChoice choice(region);
  for (const VcardProperty& p : card.properties) {
    if (p.name == "NOTE") {
      AddNote(c, p.value);
    } else if (p.name == "UID" && c.uid.empty()) {
      c.uid = Trim(p.value);
    } else if (p.name == "TEL") {
      std::string written;
      for (const VcardParam& param : p.params)
        if (param.name == "X-DOLVANE-TEXT" && !param.values.empty() && written.empty()) written = param.values[0];
      AddTel(c, p.value, KindOfTypes(p.ParamValues("TYPE")).c_str(), p.HasParamValue("VALUE", "URI"), written, choice);
    }
  }
  return c;
}

VcardContacts::VcardContacts(ByteSource& source, const RegionChoice& region) : lines_(source), region_(region) {}

// Fills the caller's Contact while the lines come in, so after false it may hold half a card and
// must not be used. False covers both the end and a failure.
bool VcardContacts::Next(Contact& c) {
  // The buffers fn_, n_, org_ and nickname_ keep text from earlier cards; these flags alone say
  // whether the present card has set them.
  bool haveFn = false, haveN = false, haveOrg = false, haveNickname = false;
  VcardLine line;
  for (;;) {
    switch (lines_.Next(line)) {
      case VcardLines::Step::kDone:
      case VcardLines::Step::kFailed:
        return false;
      case VcardLines::Step::kBegin:
        c.name.clear();
        c.numbers.clear();
        c.notes.clear();
        c.uid.clear();
        c.numbersLeftOut = 0;
        c.line = lines_.CardLine();
        haveFn = haveN = haveOrg = haveNickname = false;
        continue;
      case VcardLines::Step::kEnd:
        // The name waits for the end of the card because its sources can come in any order.
        FinishName(c, haveFn ? &fn_ : nullptr, haveN ? &n_ : nullptr, haveOrg ? &org_ : nullptr,
                   haveNickname ? &nickname_ : nullptr);
        return true;
      case VcardLines::Step::kProperty:
        break;
    }
    // Keeps the first of repeated properties, as Vcard::Find does.
    const auto first = [&](bool& have, std::string& keep) {
      if (have) return;
      have = true;
      keep.assign(line.value);
    };
    const bool tel = line.NameIs("TEL");
    const bool wanted = tel || line.NameIs("FN") || line.NameIs("N") || line.NameIs("ORG") ||
                        line.NameIs("NICKNAME") || line.NameIs("NOTE") || line.NameIs("UID");
    // Base64 is binary data (a key, a photo given the wrong name): no text to take a name or a
    // number from, and its bytes are no UTF-8.
    if (!wanted || line.base64) continue;
    // Tested after the wanted names, so a huge photo does not stop the reading, but a huge note
    // does.
    if (line.truncated) {
      lines_.Refuse(line.line, "a line longer than 8 MB");
      return false;
    }
    if (tel) {
      AddTel(c, line.value, KindOfTel(line), line.uri, line.writtenText, region_);
    } else if (line.NameIs("FN")) {
      first(haveFn, fn_);
    } else if (line.NameIs("N")) {
      first(haveN, n_);
    } else if (line.NameIs("ORG")) {
      first(haveOrg, org_);
    } else if (line.NameIs("NICKNAME")) {
      first(haveNickname, nickname_);
    } else if (line.NameIs("NOTE")) {
      AddNote(c, line.value);
    } else if (c.uid.empty()) {
      // Of the wanted names just UID is left here. A blank one leaves the field empty, so a later
      // UID can still fill it.
      c.uid = Trim(line.value);
    }
  }
}

ContactsRead ReadVcardContacts(std::string_view bytes, const std::string& region) {
  ContactsRead out;
  MemoryBytes source(bytes);
  const RegionChoice choice(region);
  VcardContacts reader(source, choice);
  return ReadAllContacts(reader);
}

// A comma decides before a blank does: "Berg, Ann" and "Ann Berg" both give Berg as family name.
// "Ann Maria Berg" splits at the last blank, and a single word is taken as the family name.
SplitName SplitPersonName(std::string_view name) {
  const std::string trimmed = Trim(name);
  const size_t comma = trimmed.find(',');
  if (comma != std::string::npos) return {Trim(trimmed.substr(0, comma)), Trim(trimmed.substr(comma + 1))};
  const size_t space = trimmed.rfind(' ');
  if (space == std::string::npos) return {trimmed, ""};
  return {Trim(trimmed.substr(space + 1)), Trim(trimmed.substr(0, space))};
}

namespace {

// One content line, folded at 75 octets (never inside a UTF-8 sequence), and its CR LF.
void AppendFolded(std::string& out, std::string_view line) {
  size_t limit = 75;
  while (line.size() > limit) {
    // line[cut] would open the next piece; if it is a UTF-8 continuation byte, the cut moves back
    // to the start of that character. The lower bound of 1 keeps the loop advancing on malformed
    // text.
    size_t cut = limit;
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    // The blank that opens a continuation line counts towards its 75 octets. A line of 160 is cut
    // into 75, 74 and 11.
    limit = 74;
  }
  out.append(line);
  out += "\r\n";
}

void AppendTypes(std::string& line, const std::string& kind, int version) {
  const char* types = nullptr;
  if (kind == "cell") types = "cell";
  else if (kind == "home") types = "home,voice";
  else if (kind == "work") types = "work,voice";
  else if (kind == "fax") types = "fax";
  else if (kind == "home fax") types = "home,fax";
  else if (kind == "work fax") types = "work,fax";
  else if (kind == "pager") types = "pager";
  else return;  // a voice number, the default: some readers (abook) skip a TYPE=VOICE number
  // Kinds without a type above, such as main or car, have already returned and are written like a
  // voice number. For "home" the result is ;TYPE=HOME,VOICE in 3.0 and ;TYPE="home,voice" in 4.0,
  // and both read back as "home".
  const std::string_view t(types);
  const bool list = t.find(',') != std::string_view::npos;
  line += ";TYPE=";
  if (version == 4 && list) line += '"';
  for (const char c : t) line += version == 3 ? UpperChar(c) : c;
  if (version == 4 && list) line += '"';
}

}  // namespace

// Appends to `out`, so several cards can be written into one text. `version` must be 3 or 4: any
// other gets the 4.0 header but numbers written in the 3.0 way.
void AppendVcard(std::string& out, const VcardOut& card, int version, const std::string& region) {
  std::string line;
  line.reserve(128);
  // Folding needs the complete line, so each property is built in `line` first; clearing it here
  // lets the next one start empty.
  const auto emit = [&] {
    AppendFolded(out, line);
    line.clear();
  };
  out += version == 3 ? "BEGIN:VCARD\r\nVERSION:3.0\r\n" : "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  out += "PRODID:-//Dolvane//dlv13//EN\r\n";
  if (!card.uid.empty()) {
    line += "UID:";
    // Not escaped, just as the readers do not unescape it, so the same UID comes back.
    line += card.uid;
    emit();
  }
  line += "FN:";
  AppendEscaped(line, card.name);
  emit();
  const SplitName split = SplitPersonName(card.name);
  line += "N:";
  AppendEscaped(line, split.family);
  line += ';';
  AppendEscaped(line, split.given);
  // Leaves the last three of the five parts of N empty: additional names, prefix and suffix.
  line += ";;;";
  emit();
  for (const ContactNumber& number : card.numbers) {
    // Only 4.0 gets the URI form. A number that cannot be read as E.164 is written as text in
    // either version.
    const std::optional<E164Number> e164 = version == 4 ? ReadNumberAsE164(number.text, region) : std::nullopt;
    if (e164) {
      line += "TEL;VALUE=uri";
      AppendTypes(line, number.kind, version);
      // Carries the number as the user wrote it, so that AddTel can restore that spelling as long
      // as the URI still means the same number. The quotes keep a ':' or ';' in it from ending the
      // parameter.
      line += ";X-DOLVANE-TEXT=\"";
      line += number.text;
      line += "\":";
      line += TelUri(*e164);
    } else {
      line += version == 4 ? "TEL;VALUE=text" : "TEL";  // readers split 3.0 values at bare commas
      AppendTypes(line, number.kind, version);
      line += ':';
      AppendEscaped(line, number.text);
    }
    emit();
  }
  if (!card.note.empty()) {
    line += "NOTE:";
    AppendEscaped(line, card.note);
    emit();
  }
  for (const std::string& kept : card.keptLines) {
    // These are finished content lines, so they are not escaped again, just folded anew. Control
    // bytes become blanks because a line break inside would split the property in two.
    line = kept;
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    emit();
  }
  out += "END:VCARD\r\n";
}

std::string WriteVcard(const VcardOut& card, int version, const std::string& region) {
  std::string out;
  out.reserve(256);
  AppendVcard(out, card, version, region);
  return out;
}
