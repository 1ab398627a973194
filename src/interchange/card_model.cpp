/*
 * Holds vCard files as cards that can be edited, and turns those cards into fixed-width phonebook
 * entries. The reader goes over the input twice, once for meaning and once for raw lines, and
 * pairs the results by position. The editing functions only change a property's parsed form and
 * flags; the writer then takes the raw lines of untouched properties and builds new lines for
 * edited ones. A view reduces a card to what the phonebook shows and records which property each
 * number came from. Those indexes survive removals, which only set a flag, but an insertion moves
 * the properties behind it.
 */
#include "interchange/card_model.h"

#include <algorithm>

#include "interchange/input_text.h"
#include "interchange/report.h"
#include "numbering/e164.h"
#include "platform/cp437.h"
#include "platform/phone_numbers.h"
#include "platform/text_codec.h"

namespace {

// The kinds recognised at the head of an entry's notes, matched exactly and in lower case. Each
// needs its branch in TypesOfKind; without one the kind would be accepted from the notes but
// written to the card with no TYPE.
constexpr const char* kUserKinds[] = {"cell", "home", "work", "fax", "home fax", "work fax", "pager"};
// TYPE values that say what kind of number a TEL is; a kind change replaces these and keeps the
// rest (PREF, a peer's own X- values).
constexpr const char* kKindTypes[] = {"CELL", "MOBILE", "IPHONE", "HOME", "WORK", "FAX", "PAGER", "VOICE",
                                      "CAR", "MAIN", "X-MAIN", "OTHER", "X-OTHER", "VIDEO", "TEXT", "TEXTPHONE"};

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through untouched and the
// locale has no say.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// Strips blanks and tabs but not line ends; text of nothing else gives an empty string.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// Both views point into the text given to RawLines, which must outlive them.
struct RawLine {
  std::string_view text;  // without its end
  std::string_view whole;  // with it
};

// Accepts "\r\n", "\n" and a lone "\r" as line ends, even mixed. The `whole` parts joined together
// give the input back exactly, which is what lets a card be rewritten unchanged. A line end at the
// very end of the data adds no empty line after it.
std::vector<RawLine> RawLines(std::string_view data) {
  std::vector<RawLine> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back({data.substr(pos), data.substr(pos)});
      break;
    }
    size_t next = end + 1;
    // "\r\n" is one end; taken as two, it would put an empty line after every line of such a file.
    if (data[end] == '\r' && next < data.size() && data[next] == '\n') ++next;
    lines.push_back({data.substr(pos, end - pos), data.substr(pos, next - pos)});
    pos = next;
  }
  return lines;
}

// Looks only before the first colon, so a value that merely mentions the encoding does not count.
// Without a colon the whole line is searched.
bool NamesQuotedPrintable(std::string_view logical) {
  return Upper(logical.substr(0, logical.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
}

// The grouping of lines into properties, as ReadVcards groups them.
struct RawProperty {
  std::string raw;
  std::string logical;
  bool blank = false;
};

// ReadStoredCards matches these groups to the parsed properties by position alone, so a change to
// the grouping here must agree with ReadVcards. For example, "NOTE:ab" followed by " cd" is one
// group: logical "NOTE:abcd", raw both lines with their ends.
std::vector<RawProperty> GroupLines(std::string_view text) {
  const std::vector<RawLine> lines = RawLines(text);
  std::vector<RawProperty> out;
  for (size_t i = 0; i < lines.size();) {
    RawProperty p;
    p.logical.assign(lines[i].text);
    p.raw.assign(lines[i].whole);
    ++i;
    for (;;) {
      // A folded line: exactly one leading blank or tab belongs to the fold, and further ones are
      // part of the value. This test comes before the quoted-printable one, so a line starting
      // with a blank is always joined this way.
      if (i < lines.size() && !lines[i].text.empty() && (lines[i].text[0] == ' ' || lines[i].text[0] == '\t')) {
        p.logical.append(lines[i].text.substr(1));
      } else if (i < lines.size() && !p.logical.empty() && p.logical.back() == '=' && NamesQuotedPrintable(p.logical)) {
        // A soft line break of quoted-printable: the "=" at the end goes and the next line follows
        // with nothing dropped from its start. The encoding has to be named, since other values
        // may well end in "=".
        p.logical.pop_back();
        p.logical.append(lines[i].text);
      } else {
        break;
      }
      p.raw.append(lines[i].whole);
      ++i;
    }
    p.blank = Trim(p.logical).empty();
    out.push_back(std::move(p));
  }
  return out;
}

// Text without a line end also gives "\n", so the result is never empty.
std::string LineEndOf(std::string_view raw) {
  if (raw.size() >= 2 && raw.substr(raw.size() - 2) == "\r\n") return "\r\n";
  if (!raw.empty() && raw.back() == '\r') return "\r";
  return "\n";
}

bool NeedsQuotes(std::string_view v) { return v.find_first_of(":;,\" ") != std::string_view::npos; }

// The property written anew from its parsed form, in the card's version.
std::string WriteProperty(const VcardProperty& p, const std::string& version, const std::string& lineEnd) {
  std::string line;
  if (!p.group.empty()) line += p.group + ".";
  line += p.name;
  // In 2.1 the types stand bare, in 3.0 and 4.0 they are a list: home and voice become
  // ";HOME;VOICE" in the one and ";TYPE=home,voice" in the others, where the case is kept as
  // given.
  const bool v21 = version == "2.1";
  for (const VcardParam& param : p.params) {
    if (param.values.empty()) continue;
    if (v21 && param.name == "TYPE") {
      for (const std::string& v : param.values) line += ";" + Upper(v);
      continue;
    }
    line += ";" + param.name + "=";
    for (size_t i = 0; i < param.values.size(); ++i) {
      if (i > 0) line += ",";
      const std::string& v = param.values[i];
      // A value with a separator in it is quoted; 2.1 has no quotes, so it loses the separators.
      if (!NeedsQuotes(v)) {
        line += v;
      } else if (v21) {
        std::string plain = v;
        for (char& c : plain)
          if (c == ':' || c == ';' || c == ',' || c == '"') c = ' ';
        line += plain;
      } else {
        std::string inner = v;
        // A quoted parameter value cannot contain a double quote, so those inside are dropped.
        std::erase(inner, '"');
        line += "\"" + inner + "\"";
      }
    }
  }
  line += ":" + p.value;
  if (v21) return line + lineEnd;  // 2.1 folds at blanks with another meaning: one long line
  std::string out;
  std::string_view rest = line;
  // Lines are limited to 75 bytes without their end. Continuation lines take 74 because the blank
  // that marks the fold counts too: 200 bytes of ASCII become pieces of 75, 74 and 51.
  size_t limit = 75;
  while (rest.size() > limit) {
    // If the cut would fall on a UTF-8 continuation byte (binary 10xxxxxx), it moves back to the
    // start of that character, so no character is split between two lines. The index is valid
    // because `rest` is longer than `limit` here.
    size_t cut = limit;
    while (cut > 1 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
    out.append(rest.substr(0, cut));
    out += lineEnd + " ";
    rest.remove_prefix(cut);
    limit = 74;
  }
  out.append(rest);
  return out + lineEnd;
}

void RemoveParam(VcardProperty& p, std::string_view name) {
  std::erase_if(p.params, [&](const VcardParam& q) { return q.name == name; });
}

// Replaces all parameters of that name with one at the end of the list; an empty list of values
// just removes them.
void SetParam(VcardProperty& p, const std::string& name, std::vector<std::string> values) {
  RemoveParam(p, name);
  if (!values.empty()) p.params.push_back({name, std::move(values)});
}

// The text of a value in the card's version: 3.0 and 4.0 escape ',' ';' '\' and line ends; 2.1
// knows only "\;" in structured values.
std::string ValueText(std::string_view text, const std::string& version, bool structuredPart) {
  if (version != "2.1") return EscapeVcardText(text);
  std::string out;
  for (const char c : text) {
    // A line end inside a 2.1 value would end the property early, so each of its characters
    // becomes a blank.
    if (c == '\r' || c == '\n') {
      out += ' ';
    } else if (c == ';' && structuredPart) {
      out += "\\;";
    } else {
      out += c;
    }
  }
  return out;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A text value written anew: no quoted-printable, and in 2.1 the character set named when it is
// more than ASCII.
void SetTextValue(StoredCard& card, CardProperty& prop, const std::string& value, const std::string& utf8Source) {
  VcardProperty& p = prop.parsed;
  // The new value is plain UTF-8. An ENCODING or CHARSET left from the old value would make a
  // reader decode it wrongly. `value` is expected escaped already, while `utf8Source` is the text
  // it came from and only decides whether CHARSET is needed.
  RemoveParam(p, "ENCODING");
  RemoveParam(p, "CHARSET");
  if (card.version == "2.1" && !IsAscii(utf8Source)) p.params.push_back({"CHARSET", {"UTF-8"}});
  p.value = value;
  prop.edited = true;
}

// `edited` has to be set: the property has no raw lines, and WriteStoredCard would otherwise write
// nothing for it.
CardProperty MakeProperty(const std::string& name, const std::string& value) {
  CardProperty prop;
  prop.parsed.name = name;
  prop.parsed.value = value;
  prop.edited = true;
  return prop;
}

// Where a new property goes: after the last one of the same name, else before END.
size_t InsertPlace(const StoredCard& card, const std::string& name) {
  // END is held apart in StoredCard::end, so the end of this vector is the place just before it.
  // Removed properties do not count as a match.
  size_t place = card.properties.size();
  for (size_t i = 0; i < card.properties.size(); ++i)
    if (card.properties[i].parsed.name == name && !card.properties[i].removed) place = i + 1;
  return place;
}

// Expects the kind in lower case. Any other kind, a custom label included, gives no types.
std::vector<std::string> TypesOfKind(const std::string& kind) {
  if (kind == "cell") return {"cell"};
  if (kind == "home") return {"home", "voice"};
  if (kind == "work") return {"work", "voice"};
  if (kind == "fax") return {"fax"};
  if (kind == "home fax") return {"home", "fax"};
  if (kind == "work fax") return {"work", "fax"};
  if (kind == "pager") return {"pager"};
  return {};
}

// Asks three sources in turn and stops at the first that answers: the standard TYPE values, then a
// label line in the same group, then a TYPE of the form X-something. An empty result means the
// card does not say.
std::string KindOfProperty(const StoredCard& card, const VcardProperty& tel) {
  const std::vector<std::string> types = tel.ParamValues("TYPE");
  std::string kind = KindOfTypes(types);
  if (!kind.empty()) return kind;
  if (!tel.group.empty())
    for (const CardProperty& p : card.properties)
      if (!p.removed && p.parsed.group == tel.group && p.parsed.name == "X-ABLABEL") {
        // "_$!<Mobile>!$_" has 14 characters; without the 4 on each side, 6 are left, "Mobile",
        // which then gives "cell". The length test makes sure something stands between the marks.
        std::string label = Trim(UnescapeVcardText(p.parsed.value));
        // Apple's own labels: _$!<Mobile>!$_
        if (label.rfind("_$!<", 0) == 0 && label.size() > 8 && label.ends_with(">!$_"))
          label = label.substr(4, label.size() - 8);
        // The lower-case copy is for comparing only; a label that matches none of the known ones
        // is returned with its own capitals.
        const std::string lower = [&] {
          std::string l = label;
          for (char& c : l)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
          return l;
        }();
        if (lower == "mobile" || lower == "iphone") return "cell";
        if (lower == "homefax") return "home fax";
        if (lower == "workfax") return "work fax";
        if (!label.empty()) return label;
      }
  // A custom label as a TYPE of its own (TEL;X-Fancy:...), as Android writes it.
  for (const VcardParam& param : tel.params)
    if (param.name == "TYPE")
      for (const std::string& v : param.values)
        if (v.size() > 2 && (v[0] == 'X' || v[0] == 'x') && v[1] == '-' && Upper(v) != "X-MAIN" && Upper(v) != "X-OTHER")
          return v.substr(2);
  return "";
}

// The number of a TEL as the phonebook shows it.
std::string NumberOfTel(const VcardProperty& tel, const std::string& region) {
  // The TEL is put alone into a card so that ContactFromVcard reads it by the same rules as a full
  // one. Asking for one property at a time keeps the link between a number and its place in the
  // card.
  Vcard one;
  one.properties.push_back(tel);
  const Contact c = ContactFromVcard(one, region);
  return c.numbers.empty() ? "" : c.numbers[0].text;
}

std::string Cp437Field(const std::string& utf8, int width, const char* what, const std::string& who,
                       std::vector<std::string>& warnings) {
  const Cp437Text text = Utf8ToCp437(utf8);
  // The width is measured after conversion, where a character is one byte, so the cut cannot split
  // a character as it could in UTF-8.
  std::string bytes = TrimRight(text.bytes);
  if (text.refused)
    warnings.push_back(who + ": " + what + " has characters code page 437 cannot show (" + text.refusedCharacters +
                       "), stored as '?'");
  else if (text.transliterated)
    warnings.push_back(who + ": " + what + " written as \"" + Cp437ToUtf8(bytes) + "\"");
  if (bytes.size() > static_cast<size_t>(width)) {
    // Trimmed once more because the cut may leave a blank at the end.
    bytes = TrimRight(std::string_view(bytes).substr(0, static_cast<size_t>(width)));
    warnings.push_back(who + ": " + what + " cut to " + std::to_string(width) + " characters: \"" + Cp437ToUtf8(bytes) + "\"");
  }
  return bytes;
}

// The same conversion with the warnings thrown away, so that its result equals the field
// EntriesOfView would make, before padding.
std::string QuietField(const std::string& utf8, int width) {
  std::vector<std::string> ignored;
  return Cp437Field(utf8, width, "", "", ignored);
}

}  // namespace

// ReadVcards supplies versions, line numbers and parsed properties; GroupLines supplies the
// original text. The loop walks both in step, and any disagreement fails the whole file, because
// raw lines tied to the wrong property would be lost or overwritten by a later change.
StoredCardFile ReadStoredCards(std::string_view bytes) {
  StoredCardFile file;
  const VcardsRead parsed = ReadVcards(bytes);
  if (!parsed.ok) {
    file.ok = false;
    file.error = parsed.error;
    return file;
  }
  const InputText input = PrepareInput(bytes, true);
  const std::vector<RawProperty> groups = GroupLines(input.text);
  std::string gap;
  StoredCard* card = nullptr;
  size_t cardIndex = 0, propertyIndex = 0;
  // Drops the cards gathered so far, so a caller never gets part of a file.
  const auto fail = [&file](int line) {
    file.ok = false;
    file.error = {line, "the card's lines cannot be told apart"};
    file.cards.clear();
    return file;
  };
  for (const RawProperty& g : groups) {
    // Blank groups have no parsed property, so they must not advance `propertyIndex`. Their text
    // is attached to whatever precedes it in the card, or to the gap outside one.
    if (g.blank) {
      if (card == nullptr) gap += g.raw;
      else if (card->properties.empty()) card->begin += g.raw;
      else card->properties.back().raw += g.raw;  // kept with the property before it
      continue;
    }
    const std::string head = Upper(Trim(g.logical));
    if (card == nullptr) {
      // Between cards only blank lines have a place to be kept; anything else there is an error
      // rather than being dropped silently.
      if (head != "BEGIN:VCARD" || cardIndex >= parsed.cards.size()) return fail(0);
      file.gaps.push_back(std::move(gap));
      gap.clear();
      file.cards.push_back({});
      // The pointer holds only until the vector grows, and that happens only when `card` is null,
      // after the previous card was closed.
      card = &file.cards.back();
      card->begin = g.raw;
      card->lineEnd = LineEndOf(g.raw);
      card->line = parsed.cards[cardIndex].line;
      card->version = parsed.cards[cardIndex].version;
      propertyIndex = 0;
      continue;
    }
    const Vcard& source = parsed.cards[cardIndex];
    // END closes the card only when all its parsed properties are used up. Met earlier, the line
    // is paired with the next property like any other.
    if (head == "END:VCARD" && propertyIndex == source.properties.size()) {
      card->end = g.raw;
      card = nullptr;
      ++cardIndex;
      continue;
    }
    if (propertyIndex >= source.properties.size()) return fail(source.line);
    card->properties.push_back({g.raw, source.properties[propertyIndex], false, false, -1});
    ++propertyIndex;
  }
  // Catches a card still open at the end of the text and parsed cards that found no lines.
  if (card != nullptr || cardIndex != parsed.cards.size()) return fail(0);
  // The text after the last card, added even when empty, so there is always one gap more than
  // cards: two cards have three gaps.
  file.gaps.push_back(std::move(gap));
  return file;
}

std::string WriteStoredCard(const StoredCard& card) {
  // A card that is written anew carries no control bytes along (no vCard text holds one, and a
  // run of them would make the file look binary): a card left alone stays byte for byte.
  const bool changed = std::any_of(card.properties.begin(), card.properties.end(),
                                   [](const CardProperty& p) { return p.edited || p.removed; });
  // Each control byte is replaced by one blank; tabs and line ends are spared because folding and
  // the line structure depend on them.
  const auto keep = [changed](std::string_view raw) {
    std::string text(raw);
    if (changed)
      for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F) c = ' ';
      }
    return text;
  };
  std::string out = keep(card.begin);
  if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += card.lineEnd;
  for (const CardProperty& p : card.properties) {
    if (p.removed) continue;
    if (p.edited) {
      out += keep(WriteProperty(p.parsed, card.version, card.lineEnd));
      continue;
    }
    out += keep(p.raw);
    if (!p.raw.empty() && p.raw.back() != '\n' && p.raw.back() != '\r') out += card.lineEnd;
  }
  out += card.end.empty() ? "END:VCARD" + card.lineEnd : keep(card.end);
  return out;
}

std::string WriteStoredCards(const StoredCardFile& file) {
  std::string out;
  for (size_t i = 0; i < file.cards.size(); ++i) {
    if (i < file.gaps.size()) out += file.gaps[i];
    std::string card = WriteStoredCard(file.cards[i]);
    // A card that ended the file without a line end gets one when another follows.
    if (i + 1 < file.cards.size() && !card.empty() && card.back() != '\n' && card.back() != '\r')
      card += file.cards[i].lineEnd;
    out += card;
  }
  // The last gap is written here only if the loop has not used it already; with as many gaps as
  // cards it would come out twice.
  if (file.gaps.size() > file.cards.size()) out += file.gaps.back();
  return out;
}

// The uid, name and note are read from the card as a whole, the numbers one property at a time.
CardView ViewOfCard(const StoredCard& card, const std::string& region) {
  CardView view;
  Vcard whole;
  whole.version = card.version;
  for (const CardProperty& p : card.properties)
    if (!p.removed) whole.properties.push_back(p.parsed);
  const Contact c = ContactFromVcard(whole, region);
  view.uid = c.uid;
  view.name = c.name;
  view.note = c.notes;
  // Counts over the full list, removed properties included, because the setters take indexes into
  // that list and not into the filtered copy above.
  for (size_t i = 0; i < card.properties.size(); ++i) {
    const CardProperty& p = card.properties[i];
    if (p.removed) continue;
    if (p.parsed.name == "TEL") {
      const std::string number = NumberOfTel(p.parsed, region);
      // A TEL that yields no number is left out of both `tels` and `telProperty`, which must stay
      // parallel.
      if (number.empty()) continue;
      view.tels.push_back({number, KindOfProperty(card, p.parsed)});
      view.telProperty.push_back(i);
    } else if (p.parsed.name == "EMAIL") {
      const std::string address = Trim(UnescapeVcardText(p.parsed.value));
      if (address.empty()) continue;
      std::string type;
      for (const std::string& t : p.parsed.ParamValues("TYPE")) {
        // These values do not tell one address of a person from another: INTERNET and HOME
        // together give "home".
        if (t == "INTERNET" || t == "PREF" || t == "X400") continue;
        std::string lower = t;
        for (char& ch : lower)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        type += (type.empty() ? "" : " ") + lower;
      }
      view.mails.push_back({address, type});
    }
  }
  return view;
}

// Rewrites the FN and the first N in place and adds the ones the version demands. It may insert
// near the top of the card, so indexes taken from ViewOfCard before the call may no longer fit.
void SetCardName(StoredCard& card, const std::string& name) {
  bool hasFn = false, hasN = false;
  const SplitName split = SplitPersonName(name);
  for (CardProperty& p : card.properties) {
    if (p.removed) continue;
    if (p.parsed.name == "FN") {
      if (hasFn) {
        p.removed = true;  // one name: a second FN would be read before ours by some
        continue;
      }
      hasFn = true;
      SetTextValue(card, p, ValueText(name, card.version, false), name);
    } else if (p.parsed.name == "N" && !hasN) {
      hasN = true;
      std::vector<std::string> parts = SplitVcardComponents(p.parsed.value);
      // An N may be written with fewer than five components, and the ones assigned below must
      // exist; more than five are kept. With family "Lee" and given "Ann", "Doe;Jane;Q.;Dr.;"
      // becomes "Lee;Ann;;Dr.;".
      parts.resize(std::max<size_t>(parts.size(), 5));
      // Family and given name follow; additional names go (they were part of the old name);
      // prefixes and suffixes stay.
      parts[0] = split.family;
      parts[1] = split.given;
      parts[2].clear();
      std::string value;
      for (size_t i = 0; i < parts.size(); ++i) value += (i ? ";" : "") + ValueText(parts[i], card.version, true);
      SetTextValue(card, p, value, name);
    }
  }
  // FN is mandatory in 3.0 and 4.0 but not in 2.1. It goes in after VERSION, which 4.0 wants
  // directly behind BEGIN.
  if (!hasFn && card.version != "2.1") {
    CardProperty fn = MakeProperty("FN", ValueText(name, card.version, false));
    card.properties.insert(card.properties.begin() + static_cast<std::ptrdiff_t>(InsertPlace(card, "VERSION")), fn);
  }
  // N is mandatory in 2.1 and 3.0 and optional in 4.0, so a 4.0 card without one is left so. FN is
  // handled first, which lets a new N follow a new FN.
  if (!hasN && (card.version == "2.1" || card.version == "3.0")) {
    CardProperty n = MakeProperty("N", ValueText(split.family, card.version, true) + ";" +
                                           ValueText(split.given, card.version, true) + ";;;");
    if (card.version == "2.1" && !IsAscii(name)) n.parsed.params.push_back({"CHARSET", {"UTF-8"}});
    card.properties.insert(card.properties.begin() + static_cast<std::ptrdiff_t>(InsertPlace(card, "FN")), n);
  }
}

// The first NOTE takes the text and keeps its place and other parameters. An empty note removes
// every NOTE.
void SetCardNote(StoredCard& card, const std::string& note) {
  bool done = false;
  for (CardProperty& p : card.properties) {
    if (p.removed || p.parsed.name != "NOTE") continue;
    if (done || note.empty()) {
      p.removed = true;  // the notes were read joined: the one note replaces them all
      continue;
    }
    SetTextValue(card, p, ValueText(note, card.version, false), note);
    done = true;
  }
  if (!done && !note.empty()) {
    CardProperty n = MakeProperty("NOTE", ValueText(note, card.version, false));
    if (card.version == "2.1" && !IsAscii(note)) n.parsed.params.push_back({"CHARSET", {"UTF-8"}});
    // The place is behind the last number still in the card, so the indexes of the numbers do not
    // move.
    card.properties.insert(card.properties.begin() + static_cast<std::ptrdiff_t>(InsertPlace(card, "TEL")), n);
  }
}

void SetTelNumber(StoredCard& card, size_t property, const std::string& text, const std::string& region) {
  if (property >= card.properties.size()) return;
  CardProperty& prop = card.properties[property];
  VcardProperty& p = prop.parsed;
  const std::string value = Trim(p.value);
  // Some cards write "tel:" without naming the value type, so the value itself is looked at as
  // well. This has to be known before the value is replaced.
  const bool wasUri = p.HasParamValue("VALUE", "URI") || Upper(value.substr(0, 4)) == "TEL:";
  // The old text belongs to the old number; left in place, it would contradict the new value.
  RemoveParam(p, "X-DOLVANE-TEXT");
  RemoveParam(p, "ENCODING");
  RemoveParam(p, "CHARSET");
  // The URI form is kept only where the card used it, in 4.0, and the number can be read as E.164.
  // Everything else is written as text.
  const std::optional<E164Number> e164 = card.version == "4.0" && wasUri ? ReadNumberAsE164(text, region) : std::nullopt;
  if (e164) {
    // The text as written rides along, so that it comes back exactly.
    SetParam(p, "VALUE", {"uri"});
    p.params.push_back({"X-DOLVANE-TEXT", {text}});
    p.value = TelUri(*e164);
  } else {
    // A VALUE of uri would no longer be true. In 4.0 it becomes text; in the other versions the
    // empty list removes the parameter.
    if (wasUri) SetParam(p, "VALUE", card.version == "4.0" ? std::vector<std::string>{"text"} : std::vector<std::string>{});
    p.value = ValueText(text, card.version, false);
  }
  prop.edited = true;
}

// Gathers all TYPE parameters into one, the new kind first. In a 3.0 card, TYPE=CELL,PREF set to
// "home" becomes TYPE=HOME,VOICE,PREF. An index past the end does nothing.
void SetTelKind(StoredCard& card, size_t property, const std::string& kind) {
  if (property >= card.properties.size()) return;
  CardProperty& prop = card.properties[property];
  VcardProperty& p = prop.parsed;
  std::vector<std::string> kept;
  for (const VcardParam& param : p.params)
    if (param.name == "TYPE")
      for (const std::string& v : param.values) {
        const std::string u = Upper(v);
        const bool kindType = std::any_of(std::begin(kKindTypes), std::end(kKindTypes), [&](const char* k) { return u == k; });
        // TYPE values starting with X- go too, since KindOfProperty would read one as a custom
        // label and could report the old kind again.
        const bool label = u.size() > 2 && u[0] == 'X' && u[1] == '-';
        if (!kindType && !label) kept.push_back(v);
      }
  std::vector<std::string> types = TypesOfKind(kind);
  if (card.version != "4.0")
    for (std::string& t : types) t = Upper(t);
  types.insert(types.end(), kept.begin(), kept.end());
  SetParam(p, "TYPE", types);
  prop.edited = true;
  // A label of the number's group said the old kind.
  if (!p.group.empty())
    for (CardProperty& other : card.properties)
      if (!other.removed && other.parsed.group == p.group && other.parsed.name == "X-ABLABEL") other.removed = true;
}

// Only flags the property, so the indexes of the others stay valid and the writer skips it.
void RemoveProperty(StoredCard& card, size_t property) {
  if (property >= card.properties.size()) return;
  CardProperty& prop = card.properties[property];
  prop.removed = true;
  const std::string group = prop.parsed.group;
  if (group.empty()) return;
  // The group's other lines (its label) went with it, unless the group holds another property.
  bool others = false;
  // Lines whose names start with X- do not hold a group together. Removing item1.TEL takes
  // item1.X-ABLABEL along, but if item1.EMAIL is there too, the label stays for it.
  for (const CardProperty& p : card.properties)
    if (!p.removed && p.parsed.group == group && p.parsed.name.rfind("X-", 0) != 0) others = true;
  if (others) return;
  for (CardProperty& p : card.properties)
    if (p.parsed.group == group) p.removed = true;
}

// `tag` travels with the property, so a number can still be found by it after later insertions
// have changed its index. In 4.0 a number readable as E.164 is stored as a URI with the typed text
// beside it, otherwise as text.
size_t AddTel(StoredCard& card, const std::string& text, const std::string& kind, const std::string& region, int tag) {
  CardProperty tel = MakeProperty("TEL", "");
  tel.tag = tag;
  std::vector<std::string> types = TypesOfKind(kind);
  if (card.version != "4.0")
    for (std::string& t : types) t = Upper(t);
  const std::optional<E164Number> e164 = card.version == "4.0" ? ReadNumberAsE164(text, region) : std::nullopt;
  if (e164) {
    tel.parsed.params.push_back({"VALUE", {"uri"}});
    if (!types.empty()) tel.parsed.params.push_back({"TYPE", types});
    tel.parsed.params.push_back({"X-DOLVANE-TEXT", {text}});
    tel.parsed.value = TelUri(*e164);
  } else {
    if (card.version == "4.0") tel.parsed.params.push_back({"VALUE", {"text"}});
    if (!types.empty()) tel.parsed.params.push_back({"TYPE", types});
    tel.parsed.value = ValueText(text, card.version, false);
  }
  size_t place = InsertPlace(card, "TEL");
  if (place == card.properties.size()) place = std::min(card.properties.size(), InsertPlace(card, "N"));
  card.properties.insert(card.properties.begin() + static_cast<std::ptrdiff_t>(place), tel);
  return place;
}

void TouchRevision(StoredCard& card, const std::string& timestamp) {
  for (CardProperty& p : card.properties)
    if (!p.removed && p.parsed.name == "REV") {
      // Old parameters might describe another form of date than the new value has. A card without
      // REV does not get one.
      p.parsed.params.clear();
      p.parsed.value = timestamp;
      p.edited = true;
    }
}

// Any version but 3 gives 4.0. VERSION is put first because 4.0 requires it right after BEGIN.
StoredCard NewStoredCard(const std::string& uid, const std::string& name, const std::string& note, int version) {
  StoredCard card;
  card.version = version == 3 ? "3.0" : "4.0";
  card.lineEnd = "\r\n";
  card.begin = "BEGIN:VCARD\r\n";
  card.end = "END:VCARD\r\n";
  card.properties.push_back(MakeProperty("VERSION", card.version));
  card.properties.push_back(MakeProperty("PRODID", "-//Dolvane//dlv13//EN"));
  card.properties.push_back(MakeProperty("UID", uid));
  card.properties.push_back(MakeProperty("FN", ValueText(name, card.version, false)));
  const SplitName split = SplitPersonName(name);
  card.properties.push_back(MakeProperty("N", EscapeVcardText(split.family) + ";" + EscapeVcardText(split.given) + ";;;"));
  if (!note.empty()) card.properties.push_back(MakeProperty("NOTE", ValueText(note, card.version, false)));
  return card;
}

std::string EntryNameOf(const std::string& utf8) { return QuietField(utf8, kNameWidth); }
std::string EntryNumberOf(const std::string& utf8) { return QuietField(utf8, kNumberWidth); }

std::string EntryNotesOf(const std::string& kind, const std::string& note) {
  if (kind.empty()) return note;
  return note.empty() ? kind : kind + ": " + note;
}

// Undoes EntryNotesOf. With a base kind of "cell", "work: met at the fair" gives "work" and "met
// at the fair", while "met: fair" keeps "cell" and the whole text as its note, because "met" is no
// known kind.
NotesParts SplitEntryNotes(const std::string& notes, const std::string& baseKind) {
  const auto userKind = [](std::string_view k) {
    return std::any_of(std::begin(kUserKinds), std::end(kUserKinds), [&](const char* u) { return k == u; });
  };
  // The card's own kind is tried before the general search because a custom label may contain ": "
  // itself: with "Site: B" as the base kind, "Site: B: gate" splits into "Site: B" and "gate",
  // where the first colon alone would suggest "Site".
  if (!baseKind.empty() && notes == baseKind) return {baseKind, ""};
  if (userKind(notes)) return {notes, ""};
  if (!baseKind.empty() && notes.rfind(baseKind + ": ", 0) == 0) return {baseKind, notes.substr(baseKind.size() + 2)};
  const size_t colon = notes.find(": ");
  if (colon != std::string::npos && userKind(std::string_view(notes).substr(0, colon)))
    return {notes.substr(0, colon), notes.substr(colon + 2)};
  return {baseKind, notes};
}

std::vector<PhoneEntry> EntriesOfView(const CardView& view, std::vector<std::string>& allWarnings) {
  std::vector<PhoneEntry> out;
  std::vector<std::string> warnings;
  // Said once a card, however many of its numbers share the name or the note.
  struct Once {
    // The destructor does the handing over, so it happens on every return. The object is declared
    // after `warnings` and is therefore destroyed before it, while the reference still holds.
    std::vector<std::string>& from;
    std::vector<std::string>& to;
    ~Once() {
      for (std::string& w : from)
        if (std::find(to.begin(), to.end(), w) == to.end()) to.push_back(std::move(w));
    }
  } once{warnings, allWarnings};
  const std::string who = view.name.empty() ? "(no name)" : "\"" + Shown(view.name) + "\"";
  const std::string name = Cp437Field(view.name, kNameWidth, "name", who, warnings);
  if (view.tels.empty()) {
    // A card with neither number, name nor note makes no entry at all.
    if (!view.name.empty() || !view.note.empty())
      out.push_back(PadField(name, kNameWidth) + PadField("", kNumberWidth) +
                    PadField(Cp437Field(view.note, kNotesWidth, "notes", who, warnings), kNotesWidth));
    return out;
  }
  for (const SyncTel& tel : view.tels) {
    const std::string number = Cp437Field(tel.text, kNumberWidth, "number", who, warnings);
    // The kind stands in front of the note before the cut, so a long note loses its end and not
    // its kind.
    const std::string notes = Cp437Field(EntryNotesOf(tel.kind, view.note), kNotesWidth, "notes", who, warnings);
    out.push_back(PadField(name, kNameWidth) + PadField(number, kNumberWidth) + PadField(notes, kNotesWidth));
  }
  return out;
}
