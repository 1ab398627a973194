// libFuzzer target for the vCard reader and the conversion of its contacts to entries: any bytes,
// no crash, entries always whole, a card written from a contact reads back as one card, and the
// bytes given a few at a time read as the same contacts as given whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/phonebook_entries.h"
#include "interchange/vcard.h"
#include "platform/phone_numbers.h"

namespace {

class TrickleBytes : public ByteSource {
 public:
  TrickleBytes(std::string_view bytes, size_t step) : bytes_(bytes), step_(step), size_(bytes.size()) {}
  long Read(char* buffer, size_t size) override {
    const size_t n = std::min({size, step_, bytes_.size()});
    std::copy_n(bytes_.data(), n, buffer);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }
  size_t KnownSize() const override { return size_; }

 private:
  std::string_view bytes_;
  size_t step_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ContactsRead read = ReadVcardContacts(bytes, "US");
  if (!read.ok && read.error.message.empty()) std::abort();
  TrickleBytes source(bytes, 1 + size % 7);
  const RegionChoice region("US");
  VcardContacts reader(source, region);
  const ContactsRead trickled = ReadAllContacts(reader);
  if (trickled.ok != read.ok || trickled.contacts.size() != read.contacts.size() ||
      trickled.error.line != read.error.line)
    std::abort();
  for (size_t i = 0; i < read.contacts.size(); ++i)
    if (trickled.contacts[i].name != read.contacts[i].name || trickled.contacts[i].notes != read.contacts[i].notes)
      std::abort();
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
