#pragma once
// A contact as the interchange formats hold it: UTF-8 text, any number of numbers.
#include <string>
#include <vector>

// The most numbers one contact brings: no phonebook holds more entries.
constexpr int kMaxNumbersOfContact = 1000;

struct ContactNumber {
  std::string text;  // as written, or formatted from a tel: URI
  std::string kind;  // "cell", "home", "work fax" ...; empty when the file says nothing useful
};

struct Contact {
  std::string name;
  std::vector<ContactNumber> numbers;
  std::string notes;
  std::string uid;  // the card's UID, where the format has one
  int line = 0;     // where the contact starts in its file, for messages
  int numbersLeftOut = 0;  // beyond the most numbers a phonebook can take from one contact
};

// Where a reader stopped: a 1-based line (0 for the whole file) and what is wrong there.
struct ReadError {
  int line = 0;
  std::string message;
};

// The result of reading one file: the contacts, or the first error. `notes` are remarks that are
// not errors ("not UTF-8; read as Windows-1252").
struct ContactsRead {
  std::vector<Contact> contacts;
  bool ok = true;
  ReadError error;
  std::vector<std::string> remarks;
};

// Contacts read one at a time, so that a file of any size costs one contact's memory.
class ContactReader {
 public:
  virtual ~ContactReader() = default;
  // The next contact; false at the end and at damage (Failed()).
  virtual bool Next(Contact& contact) = 0;
  virtual bool Failed() const = 0;
  virtual const ReadError& Error() const = 0;
  virtual std::vector<std::string> Remarks() const = 0;
};

// Every contact of a reader at once (nothing when it finds damage).
ContactsRead ReadAllContacts(ContactReader& reader);
