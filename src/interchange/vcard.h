#pragma once
// vCard 2.1, 3.0 and 4.0: reading any of them, writing 3.0 and 4.0.
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/input_text.h"
#include "platform/byte_source.h"

class RegionChoice;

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

// One unfolded line of a card as written, looked at without copying: what a reader that keeps
// only some properties needs.
struct VcardLine {
  std::string_view group, name;  // name as written (compare with NameIs)
  std::string_view params;       // ";TYPE=cell;X-A=b" as written, or empty
  std::string_view raw;          // the value as written: encodings not undone
  std::string_view value;        // quoted-printable and CHARSET undone, Windows-1252 read where
                                 // it is not UTF-8; escapes still in
  std::string_view logical;      // the whole unfolded line
  int line = 0;
  bool truncated = false;        // longer than any line a reader keeps: only its start is here
  // What the readers ask of the parameters, found in one pass over them.
  bool quotedPrintable = false, base64 = false, uri = false;
  std::string_view charset;      // the first CHARSET
  std::string_view writtenText;  // the first X-DOLVANE-TEXT
  unsigned types = 0;            // the TYPE values a kind is made of, one bit each

  bool NameIs(std::string_view upper) const;
  // Whether the parameter has the value, case-blind (a 2.1 bare type "CELL" is TYPE=CELL, a bare
  // "QUOTED-PRINTABLE" ENCODING=QUOTED-PRINTABLE; TYPE="cell,voice" is a list).
  bool HasParam(std::string_view param, std::string_view upperValue) const;
  // The parameter's first value, quotes removed; empty when it has none.
  std::string_view FirstParam(std::string_view param) const;
};

// The cards of a text a line at a time, checked as ReadVcards checks them: BEGIN and END, the
// lines outside a card, the property names. Nothing of a card is kept but the line at hand.
class VcardLines {
 public:
  explicit VcardLines(ByteSource& source);
  enum class Step { kBegin, kProperty, kEnd, kDone, kFailed };
  // kProperty with `line` (valid until the next call) for each property of a card; nothing of
  // `line` is valid after kEnd, kDone, kFailed or Refuse.
  Step Next(VcardLine& line);
  // Stops the reading with damage found by the caller.
  void Refuse(int line, std::string message);
  int CardLine() const { return cardLine_; }
  bool Failed() const { return failed_; }
  const ReadError& Error() const { return error_; }
  std::vector<std::string> Remarks() const;

 private:
  bool ReadLogical();
  bool Decode(VcardLine& line, std::string& message);
  Step Fail(int line, std::string message);
  // Reads the line after the one at hand if it was left unread; whether that cannot be read.
  bool NextLineFails();

  InputLines lines_;
  std::string_view logical_;  // the line at hand: in the reader's buffer, `next_` or `joined_`
  std::string joined_;        // a folded line unfolded
  std::string next_;          // the line after a folded one, read to see where it ended
  int logicalNumber_ = 0, nextNumber_ = 0;
  bool hasNext_ = false, truncated_ = false;
  bool nextUnread_ = false;   // the line at hand lies in the reader's buffer; the next is not read
  bool inCard_ = false;
  int cardLine_ = 0;
  bool eightBit_ = false;
  std::string decoded_, converted_;
  bool failed_ = false;
  ReadError error_;
};

// The contacts of a vCard text one at a time, each card converted as its lines come: a file of
// any size costs one card's line and one contact. A card keeps at most kMaxEntries numbers (no
// phonebook holds more); the rest are counted in Contact::numbersLeftOut.
class VcardContacts : public ContactReader {
 public:
  VcardContacts(ByteSource& source, const RegionChoice& region);
  bool Next(Contact& contact) override;
  bool Failed() const override { return lines_.Failed(); }
  const ReadError& Error() const override { return lines_.Error(); }
  std::vector<std::string> Remarks() const override { return lines_.Remarks(); }

 private:
  VcardLines lines_;
  const RegionChoice& region_;
  std::string fn_, n_, org_, nickname_;
};

// Text values: "\n" to a line end, "\," "\;" "\\" to the character.
std::string UnescapeVcardText(std::string_view value);
void UnescapeVcardText(std::string_view value, std::string& out);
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
void AppendVcard(std::string& out, const VcardOut& card, int version, const std::string& region);

// "Smith, John" -> {"Smith", "John"}; "John Smith" -> {"Smith", "John"}; "Acme" -> {"Acme", ""}.
struct SplitName {
  std::string family, given;
};
SplitName SplitPersonName(std::string_view name);

// The kind of a TEL from its TYPE values: "cell", "home", "work", "fax", "work fax", "pager" ...
std::string KindOfTypes(const std::vector<std::string>& upperTypes);
const char* KindOfTel(const VcardLine& tel);
