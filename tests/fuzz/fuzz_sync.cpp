// libFuzzer target for the sync: the sync state's reader (any bytes, no crash; a state that reads
// is written and read back the same), the card model (a file that reads is written back byte for
// byte; a card changed and written reads again as one card with the change), and the merge of such
// a folder with a phonebook, which a second sync finds nothing left to do for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interchange/card_model.h"
#include "interchange/input_text.h"
#include "interchange/sync_merge.h"
#include "records/phonelis_file.h"
#include "records/sync_state.h"

namespace {

// A failed check names its line before the abort, for the crash report.
void CheckAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_sync: the check of line %d failed\n", line);
  std::abort();
}
#define Check(ok) CheckAt((ok), __LINE__)

void State(std::string_view bytes) {
  const SyncStateRead read = ParseSyncState(bytes);
  if (!read.ok) {
    Check(!read.message.empty());
    return;
  }
  const std::string text = FormatSyncState(read.state);
  const SyncStateRead again = ParseSyncState(text);
  Check(again.ok && FormatSyncState(again.state) == text);
  DirectoryTable table;
  table.At(1) = PadField("Ann Lee", kEntryLength);
  table.SetCount(1);
  const std::vector<LinkRef> links = ResolveLinks(read.state, table, "x");
  Check(links.size() == 2);
}

void Cards(std::string_view bytes) {
  const StoredCardFile file = ReadStoredCards(bytes);
  if (!file.ok) return;
  Check(WriteStoredCards(file) == PrepareInput(bytes, true).text);
  if (file.cards.empty()) return;
  StoredCard card = file.cards.front();
  SetCardName(card, "Zo\u00eb Salda\u00f1a");
  SetCardNote(card, "call after 8pm");
  const CardView before = ViewOfCard(card, "US");
  if (!before.telProperty.empty()) {
    SetTelNumber(card, before.telProperty.front(), "555-0199", "US");
    SetTelKind(card, before.telProperty.front(), "work");
  }
  AddTel(card, "+1 212 555 0100", "cell", "US");
  const std::string written = WriteStoredCard(card);
  const StoredCardFile back = ReadStoredCards(written);
  Check(back.ok && back.cards.size() == 1);
  const CardView view = ViewOfCard(back.cards.front(), "US");
  Check(view.note == "call after 8pm");
  Check(!view.tels.empty());

  // The folder of this file against a phonebook: a first sync, then a second with nothing to do.
  SyncState state;
  DirectoryTable table;
  table.At(1) = PadField("Ann Lee", kNameWidth) + PadField("555-0100", kNumberWidth) + PadField("cell", kNotesWidth);
  table.SetCount(1);
  std::vector<SyncFile> folder = {{"a.vcf", std::string(bytes)}};
  for (int round = 0; round < 2; ++round) {
    SyncInput in;
    in.state = &state;
    in.table = &table;
    in.phonelisStamp = ContentStamp(FormatDirectory(table));
    in.links = ResolveLinks(state, table, in.phonelisStamp);
    in.files = folder;
    in.folder = "/v";
    in.region = "US";
    in.timestamp = "20250314T101500Z";
    const SyncPlan plan = PlanSync(in);
    if (plan.refused) return;
    if (round == 1) Check(plan.write.empty() && plan.remove.empty() && !plan.phonebookChanged);
    for (const SyncFile& f : plan.write) {
      bool replaced = false;
      for (SyncFile& old : folder)
        if (old.name == f.name) old.bytes = f.bytes, replaced = true;
      if (!replaced) folder.push_back(f);
    }
    for (const std::string& gone : plan.remove) std::erase_if(folder, [&](const SyncFile& f) { return f.name == gone; });
    if (plan.phonebookChanged) table = plan.table;
    state = plan.state;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    State(bytes);
  else
    Cards(bytes);
  return 0;
}
