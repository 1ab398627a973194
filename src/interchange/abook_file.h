#pragma once
// The address-book file of abook: a [format] section, then numbered sections of key=value lines.
// (Written by abook_merge.h.)
#include <string>
#include <string_view>

#include "interchange/contact.h"

// name=, phone= (home), workphone=, mobile=, fax=, notes=; the other keys (email, address ...)
// are not part of a phonebook entry.
ContactsRead ReadAbookContacts(std::string_view bytes);
