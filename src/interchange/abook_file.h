#pragma once
// The address-book file of abook: a [format] section, then numbered sections of key=value lines.
// (Written by abook_merge.h.)
#include <string>
#include <string_view>

#include "interchange/contact.h"
#include "interchange/input_text.h"

// name=, phone= (home), workphone=, mobile=, fax=, notes=; the other keys (email, address ...)
// are not part of a phonebook entry. One section at a time.
class AbookContacts : public ContactReader {
 public:
  explicit AbookContacts(ByteSource& source) : lines_(source, false) {}
  bool Next(Contact& contact) override;
  bool Failed() const override { return failed_; }
  const ReadError& Error() const override { return error_; }
  std::vector<std::string> Remarks() const override { return lines_.Remarks(); }

 private:
  bool Fail(int line, std::string message);

  InputLines lines_;
  bool sawSection_ = false;
  bool inEntry_ = false;
  bool ended_ = false;
  Contact next_;  // the section being read
  bool failed_ = false;
  ReadError error_;
};
ContactsRead ReadAbookContacts(std::string_view bytes);
