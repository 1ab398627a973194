#include "interchange/vcard.h"

#include <algorithm>

#include "interchange/input_text.h"
#include "platform/ascii_text.h"
#include "platform/phone_numbers.h"
#include "platform/text_codec.h"

namespace {

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

struct PhysicalLine {
  std::string_view text;
  int number;
};

std::vector<PhysicalLine> SplitLines(std::string_view data) {
  std::vector<PhysicalLine> lines;
  size_t pos = 0;
  int number = 1;
  while (pos < data.size()) {
    const size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back({data.substr(pos), number});
      break;
    }
    lines.push_back({data.substr(pos, end - pos), number});
    pos = end + 1;
    if (data[end] == '\r' && pos < data.size() && data[pos] == '\n') ++pos;
    ++number;
  }
  return lines;
}

bool NamesQuotedPrintable(std::string_view logical) {
  const size_t colon = logical.find(':');
  return UpperAscii(logical.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];  // a stray '=' is kept as written
    }
  }
  return out;
}

// Splits at `sep` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == sep && !quoted) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(s.substr(start));
  return parts;
}

std::string Unquote(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

struct Parsed {
  bool ok = true;
  std::string message;
};

// One unfolded line into a property; the value is decoded but not unescaped.
Parsed ParseProperty(std::string_view logical, int line, VcardProperty& prop, bool& eightBit) {
  bool quoted = false;
  size_t colon = std::string_view::npos;
  for (size_t i = 0; i < logical.size(); ++i) {
    if (logical[i] == '"') quoted = !quoted;
    if (logical[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return {false, "no ':' in the line"};
  prop = {};
  prop.line = line;
  prop.logicalLine.assign(logical);
  const std::vector<std::string_view> head = SplitOutsideQuotes(logical.substr(0, colon), ';');
  std::string_view name = head[0];
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    prop.group.assign(name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar) ||
      !std::all_of(prop.group.begin(), prop.group.end(), IsNameChar))
    return {false, "not a property name: \"" + std::string(head[0].substr(0, 40)) + "\""};
  prop.name = UpperAscii(name);
  for (size_t i = 1; i < head.size(); ++i) {
    const std::string_view p = head[i];
    if (p.empty()) continue;
    const size_t eq = p.find('=');
    VcardParam param;
    if (eq == std::string_view::npos) {
      // vCard 2.1 names types and encodings bare: TEL;CELL;VOICE, NOTE;QUOTED-PRINTABLE.
      const std::string bare = UpperAscii(Trim(p));
      param.name = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT" ? "ENCODING" : "TYPE";
      param.values.push_back(bare);
    } else {
      param.name = UpperAscii(Trim(p.substr(0, eq)));
      for (const std::string_view v : SplitOutsideQuotes(p.substr(eq + 1), ',')) {
        const std::string value = Unquote(v);
        if (param.name != "TYPE") {
          param.values.push_back(value);
          continue;
        }
        // TYPE="cell,voice" is a list too.
        for (const std::string_view t : SplitOutsideQuotes(value, ',')) param.values.emplace_back(t);
      }
    }
    prop.params.push_back(std::move(param));
  }
  std::string value(logical.substr(colon + 1));
  const std::vector<std::string> encodings = prop.ParamValues("ENCODING");
  const bool binary = std::any_of(encodings.begin(), encodings.end(),
                                  [](const std::string& e) { return e == "B" || e == "BASE64"; });
  if (binary) {
    prop.value = std::move(value);  // photos and keys: carried, never read
    return {};
  }
  if (prop.HasParamValue("ENCODING", "QUOTED-PRINTABLE")) value = DecodeQuotedPrintable(value);
  const std::vector<std::string> charsets = prop.ParamValues("CHARSET");
  if (!charsets.empty() && charsets[0] != "UTF-8" && charsets[0] != "US-ASCII") {
    std::string utf8;
    if (!ConvertToUtf8(value, charsets[0], utf8)) return {false, "text not in its CHARSET=" + charsets[0]};
    value = std::move(utf8);
  } else if (!IsValidUtf8(value)) {
    std::string utf8;
    if (!ConvertToUtf8(value, "WINDOWS-1252", utf8)) return {false, "text in an unknown character set"};
    value = std::move(utf8);
    eightBit = true;
  }
  prop.value = std::move(value);
  return {};
}

void AppendFolded(std::string& out, std::string_view line) {
  // At most 75 octets a line, never inside a UTF-8 sequence.
  size_t limit = 75;
  while (line.size() > limit) {
    size_t cut = limit;
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    limit = 74;
  }
  out.append(line);
  out += "\r\n";
}

std::string TypesParam(const std::string& kind, int version) {
  std::vector<std::string> types;
  if (kind == "cell") types = {"cell"};
  else if (kind == "home") types = {"home", "voice"};
  else if (kind == "work") types = {"work", "voice"};
  else if (kind == "fax") types = {"fax"};
  else if (kind == "home fax") types = {"home", "fax"};
  else if (kind == "work fax") types = {"work", "fax"};
  else if (kind == "pager") types = {"pager"};
  else return "";  // a voice number, the default: some readers (abook) skip a TYPE=VOICE number
  std::string joined;
  for (const std::string& t : types) joined += (joined.empty() ? "" : ",") + (version == 3 ? UpperAscii(t) : t);
  return ";TYPE=" + (version == 4 && types.size() > 1 ? "\"" + joined + "\"" : joined);
}

}  // namespace

std::vector<std::string> VcardProperty::ParamValues(std::string_view param) const {
  std::vector<std::string> values;
  for (const VcardParam& p : params)
    if (p.name == param)
      for (const std::string& v : p.values) values.push_back(UpperAscii(v));
  return values;
}

bool VcardProperty::HasParamValue(std::string_view param, std::string_view value) const {
  const std::vector<std::string> values = ParamValues(param);
  return std::find(values.begin(), values.end(), value) != values.end();
}

const VcardProperty* Vcard::Find(std::string_view name) const {
  for (const VcardProperty& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

VcardsRead ReadVcards(std::string_view bytes) {
  VcardsRead result;
  InputText input;
  if (!PrepareReaderInput(bytes, true, result, input)) return result;
  const std::vector<PhysicalLine> lines = SplitLines(input.text);

  bool inCard = false;
  Vcard card;
  bool eightBit = false;
  const auto fail = [&](int line, std::string message) {
    result.ok = false;
    result.error = {line, std::move(message)};
    return result;
  };
  for (size_t i = 0; i < lines.size();) {
    const int number = lines[i].number;
    std::string logical(lines[i].text);
    ++i;
    for (;;) {
      if (i < lines.size() && !lines[i].text.empty() && (lines[i].text[0] == ' ' || lines[i].text[0] == '\t')) {
        logical.append(lines[i].text.substr(1));
        ++i;
      } else if (i < lines.size() && !logical.empty() && logical.back() == '=' && NamesQuotedPrintable(logical)) {
        logical.pop_back();  // a soft line break
        logical.append(lines[i].text);
        ++i;
      } else {
        break;
      }
    }
    if (Trim(logical).empty()) continue;
    VcardProperty prop;
    const Parsed parsed = ParseProperty(logical, number, prop, eightBit);
    if (!parsed.ok) return fail(number, inCard ? parsed.message : "text outside a card (no BEGIN:VCARD before it)");
    const std::string upperValue = UpperAscii(Trim(prop.value));
    if (prop.name == "BEGIN" && upperValue == "VCARD") {
      if (inCard) return fail(number, "a card begins inside the card of line " + std::to_string(card.line));
      inCard = true;
      card = Vcard{};
      card.line = number;
      continue;
    }
    if (!inCard) return fail(number, "text outside a card (no BEGIN:VCARD before it)");
    if (prop.name == "END") {
      if (upperValue != "VCARD") return fail(number, "END:" + std::string(Trim(prop.value)).substr(0, 20) + " inside a card");
      result.cards.push_back(std::move(card));
      card = Vcard{};
      inCard = false;
      continue;
    }
    if (prop.name == "BEGIN") return fail(number, "BEGIN:" + std::string(Trim(prop.value)).substr(0, 20) + " inside a card");
    if (prop.name == "VERSION") card.version = Trim(prop.value);
    card.properties.push_back(std::move(prop));
  }
  if (inCard) return fail(card.line, "the card is not ended (no END:VCARD)");
  if (eightBit) result.remarks.push_back("some text is not UTF-8; read as Windows-1252");
  return result;
}

std::string UnescapeVcardText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' || next == 'N' ? '\n' : next;
  }
  return out;
}

std::vector<std::string> SplitVcardComponents(std::string_view value) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < value.size(); ++i) {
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

std::string EscapeVcardText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += "\\;"; break;
      case '\n': out += "\\n"; break;
      case '\r': break;
      default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;  // a control byte would make it binary
    }
  }
  return out;
}

std::string KindOfTypes(const std::vector<std::string>& types) {
  const auto has = [&](std::string_view t) { return std::find(types.begin(), types.end(), t) != types.end(); };
  if (has("FAX")) return has("HOME") ? "home fax" : has("WORK") ? "work fax" : "fax";
  if (has("CELL") || has("MOBILE") || has("IPHONE")) return "cell";
  if (has("PAGER")) return "pager";
  if (has("CAR")) return "car";
  if (has("MAIN") || has("X-MAIN")) return "main";
  if (has("HOME")) return "home";
  if (has("WORK")) return "work";
  if (has("OTHER") || has("X-OTHER")) return "other";
  if (has("VIDEO")) return "video";
  if (has("TEXTPHONE")) return "textphone";
  if (has("TEXT")) return "text";
  return "";
}

Contact ContactFromVcard(const Vcard& card, const std::string& region) {
  Contact c;
  c.line = card.line;
  if (const VcardProperty* fn = card.Find("FN")) c.name = Trim(UnescapeVcardText(fn->value));
  if (c.name.empty()) {
    if (const VcardProperty* n = card.Find("N")) {
      std::vector<std::string> parts = SplitVcardComponents(n->value);
      parts.resize(5);
      for (const std::string* part : {&parts[3], &parts[1], &parts[2], &parts[0], &parts[4]}) {
        const std::string t = Trim(*part);
        if (!t.empty()) c.name += (c.name.empty() ? "" : " ") + t;
      }
    }
  }
  if (c.name.empty())
    if (const VcardProperty* org = card.Find("ORG")) c.name = Trim(SplitVcardComponents(org->value)[0]);
  if (c.name.empty())
    if (const VcardProperty* nick = card.Find("NICKNAME")) c.name = Trim(UnescapeVcardText(nick->value));

  for (const VcardProperty& p : card.properties) {
    if (p.name == "NOTE") {
      const std::string note = Trim(UnescapeVcardText(p.value));
      if (!note.empty()) c.notes += (c.notes.empty() ? "" : " ") + note;
    } else if (p.name == "UID" && c.uid.empty()) {
      c.uid = Trim(p.value);
    } else if (p.name == "TEL") {
      ContactNumber number;
      number.kind = KindOfTypes(p.ParamValues("TYPE"));
      const std::string value = Trim(p.value);
      const bool uri = p.HasParamValue("VALUE", "URI") || UpperAscii(value.substr(0, 4)) == "TEL:";
      if (uri) {
        if (const std::optional<E164Number> e164 = ReadTelUri(value)) {
          for (const VcardParam& param : p.params) {
            if (param.name != "X-DOLVANE-TEXT" || param.values.empty()) continue;
            // The text as written, unless another program has since changed the number.
            const std::optional<E164Number> written = ReadAsE164(param.values[0], region);
            if (written && written->e164 == e164->e164 && written->extension == e164->extension)
              number.text = param.values[0];
          }
          if (number.text.empty()) number.text = FormatForRegion(*e164, region);
          if (number.text.empty()) number.text = e164->e164;
        } else {
          std::string local = UpperAscii(value.substr(0, 4)) == "TEL:" ? value.substr(4) : value;
          number.text = local.substr(0, local.find(';'));
        }
      } else {
        number.text = Trim(UnescapeVcardText(value));
      }
      if (!number.text.empty()) c.numbers.push_back(std::move(number));
    }
  }
  return c;
}

ContactsRead ReadVcardContacts(std::string_view bytes, const std::string& region) {
  ContactsRead out;
  VcardsRead cards = ReadVcards(bytes);
  out.ok = cards.ok;
  out.error = cards.error;
  out.remarks = std::move(cards.remarks);
  if (!out.ok) return out;
  for (const Vcard& card : cards.cards) out.contacts.push_back(ContactFromVcard(card, region));
  return out;
}

SplitName SplitPersonName(std::string_view name) {
  const std::string trimmed = Trim(name);
  const size_t comma = trimmed.find(',');
  if (comma != std::string::npos) return {Trim(trimmed.substr(0, comma)), Trim(trimmed.substr(comma + 1))};
  const size_t space = trimmed.rfind(' ');
  if (space == std::string::npos) return {trimmed, ""};
  return {Trim(trimmed.substr(space + 1)), Trim(trimmed.substr(0, space))};
}

namespace {
std::string WithoutControls(std::string_view view) {
  std::string text(view);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}
}  // namespace

std::string WriteVcard(const VcardOut& card, int version, const std::string& region) {
  std::string out;
  const auto line = [&out](std::string_view text) { AppendFolded(out, text); };
  line("BEGIN:VCARD");
  line(version == 3 ? "VERSION:3.0" : "VERSION:4.0");
  line("PRODID:-//Dolvane//dlv13//EN");
  if (!card.uid.empty()) line("UID:" + card.uid);
  line("FN:" + EscapeVcardText(card.name));
  const SplitName split = SplitPersonName(card.name);
  line("N:" + EscapeVcardText(split.family) + ";" + EscapeVcardText(split.given) + ";;;");
  for (const ContactNumber& number : card.numbers) {
    const std::string types = TypesParam(number.kind, version);
    const std::optional<E164Number> e164 = version == 4 ? ReadAsE164(number.text, region) : std::nullopt;
    if (e164)
      line("TEL;VALUE=uri" + types + ";X-DOLVANE-TEXT=\"" + number.text + "\":" + TelUri(*e164));
    else if (version == 4)
      line("TEL;VALUE=text" + types + ":" + EscapeVcardText(number.text));
    else
      line("TEL" + types + ":" + EscapeVcardText(number.text));  // readers split 3.0 values at bare commas
  }
  if (!card.note.empty()) line("NOTE:" + EscapeVcardText(card.note));
  for (const std::string& kept : card.keptLines) line(WithoutControls(kept));
  line("END:VCARD");
  return out;
}
