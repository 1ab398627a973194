#pragma once
// vCard 2.1, 3.0 and 4.0: reading any of them, writing 3.0 and 4.0.
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"

struct VcardParam {
  std::string name;                 // upper case; a 2.1 bare type ("CELL") is TYPE
  std::vector<std::string> values;  // as written, quotes removed
};

struct VcardProperty {
  std::string group;  // "item1" of "item1.TEL", else empty
  std::string name;   // upper case
  std::vector<VcardParam> params;
  std::string value;  // UTF-8, quoted-printable and CHARSET undone, escapes still in
  std::string logicalLine;  // the unfolded line as written, for carrying it over unchanged
  int line = 0;

  // Every value of the parameter, upper-cased ("TYPE" -> {"CELL", "VOICE"}).
  std::vector<std::string> ParamValues(std::string_view param) const;
  bool HasParamValue(std::string_view param, std::string_view value) const;
};

struct Vcard {
  std::string version;  // "2.1", "3.0", "4.0", or empty when the card has none
  std::vector<VcardProperty> properties;
  int line = 0;  // of BEGIN:VCARD

  const VcardProperty* Find(std::string_view name) const;
};

struct VcardsRead {
  std::vector<Vcard> cards;
  bool ok = true;
  ReadError error;
  std::vector<std::string> remarks;
};

// Reads every card of a file: folded lines, quoted-printable with soft line breaks, CHARSET,
// text that is not UTF-8 (read as Windows-1252, with a remark). Stops at the first damage.
VcardsRead ReadVcards(std::string_view bytes);

// Text values: "\n" to a line end, "\," "\;" "\\" to the character.
std::string UnescapeVcardText(std::string_view value);
// The components of a structured value (N, ADR), split at unescaped ';' and unescaped.
std::vector<std::string> SplitVcardComponents(std::string_view value);
std::string EscapeVcardText(std::string_view text);

// A card as a contact: the name from FN (else N, else ORG), one number per TEL with its kind,
// the note, the UID. `region` formats tel: URIs that carry no text of their own.
Contact ContactFromVcard(const Vcard& card, const std::string& region);
ContactsRead ReadVcardContacts(std::string_view bytes, const std::string& region);

// One exported card.
struct VcardOut {
  std::string uid;
  std::string name;
  std::vector<ContactNumber> numbers;
  std::string note;
  std::vector<std::string> keptLines;  // other properties of a card being rewritten, as written
};

// version 3 or 4. Numbers that read as E.164 go as tel: URIs in 4.0, with the text as written
// in the X-DOLVANE-TEXT parameter so that it comes back exactly; 3.0 keeps the text as written.
std::string WriteVcard(const VcardOut& card, int version, const std::string& region);

// "Smith, John" -> {"Smith", "John"}; "John Smith" -> {"Smith", "John"}; "Acme" -> {"Acme", ""}.
struct SplitName {
  std::string family, given;
};
SplitName SplitPersonName(std::string_view name);

// The kind of a TEL from its TYPE values: "cell", "home", "work", "fax", "work fax", "pager" ...
std::string KindOfTypes(const std::vector<std::string>& upperTypes);
