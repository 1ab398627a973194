// libFuzzer target for the vCard reader and the conversion of its contacts to entries: any bytes,
// no crash, entries always whole, and a card written from a contact reads back as one card.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/phonebook_entries.h"
#include "interchange/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ContactsRead read = ReadVcardContacts(bytes, "US");
  if (!read.ok && read.error.message.empty()) std::abort();
  for (const Contact& c : read.contacts) {
    std::vector<std::string> warnings;
    for (const PhoneEntry& e : EntriesOfContact(c, warnings))
      if (e.size() != static_cast<size_t>(kEntryLength)) std::abort();
    VcardOut out;
    out.name = c.name;
    out.numbers = c.numbers;
    out.note = c.notes;
    const ContactsRead again = ReadVcardContacts(WriteVcard(out, 4, "US"), "US");
    if (!again.ok || again.contacts.size() != 1) std::abort();
  }
  return 0;
}
