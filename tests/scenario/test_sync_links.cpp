// The program keeps the sync state's links right at every save: an entry edited, moved by an
// insert, a delete or a sort keeps its card at the next sync; a deleted one takes its card along.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "interchange/commands.h"
#include "platform/key.h"
#include "support/run_command.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

std::string Sync(const std::string& folder) {
  std::ostringstream out, err;
  std::istringstream in;
  const int status = RunInterchange({"--dir", ".", "--sync", folder}, out, err, in, NoEnv);
  EXPECT_EQ(status, 0) << err.str();
  return err.str();
}

// The folder's cards by UID: their text.
std::map<std::string, std::string> CardsByUid(const std::string& folder) {
  std::map<std::string, std::string> cards;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string text = ReadFileBytes(e.path().string());
    const size_t at = text.find("UID:");
    cards[text.substr(at + 4, text.find('\r', at) - at - 4)] = text;
  }
  return cards;
}

std::string UidOf(const std::map<std::string, std::string>& cards, const std::string& text) {
  for (const auto& [uid, card] : cards)
    if (card.find(text) != std::string::npos) return uid;
  return "";
}

}  // namespace

TEST(SyncLinks, EditInsertDeleteAndSortKeepEachEntryWithItsCard) {
  Scenario s;
  s.Directory({Entry("Ann Lee", "555-0100", "cell"), Entry("Bob Kranz", "555-0104", "work"),
               Entry("Cy Young", "555-0105", "")});
  Sync("book");
  std::map<std::string, std::string> before = CardsByUid("book");
  ASSERT_EQ(before.size(), 3u);
  const std::string bob = UidOf(before, "FN:Bob Kranz");
  // Another program added a property to Bob's card; the sync must keep it.
  for (const auto& e : fs::directory_iterator("book")) {
    std::string text = ReadFileBytes(e.path().string());
    if (text.find("FN:Bob Kranz") == std::string::npos) continue;
    text.insert(text.find("END:VCARD"), "EMAIL:bob@example.com\r\n");
    WriteFileBytes(e.path().string(), text);
  }
  Sync("book");

  // Bob: name and number changed. Above him a new entry. Cy, the last, deleted. Then a sort.
  s.PassTitle().Ext(keys::kDown).Type("e").Type(std::string(9, '\b') + "Robert Kranz").Press(keys::Enter);
  s.term.Type(std::string(8, '\b') + "555-0144").Press(keys::Enter).Press(keys::Enter);
  s.term.Ext(keys::kIns).Type("Dee Ray").Press(keys::Enter).Type("555-0106").Press(keys::Enter).Type("cell").Press(keys::Enter);
  s.term.Ext(keys::kEnd).Ext(keys::kDel).Type("y");
  s.term.Type("S").Press(keys::Esc);
  s.Run("/N");
  ASSERT_TRUE(s.term.ScriptEmpty());

  const std::string report = Sync("book");
  const std::map<std::string, std::string> after = CardsByUid("book");
  ASSERT_EQ(after.size(), 3u) << report;
  ASSERT_EQ(after.count(bob), 1u) << report;
  EXPECT_NE(after.at(bob).find("FN:Robert Kranz"), std::string::npos) << after.at(bob);
  EXPECT_NE(after.at(bob).find("555-0144"), std::string::npos) << after.at(bob);
  EXPECT_NE(after.at(bob).find("EMAIL:bob@example.com"), std::string::npos) << after.at(bob);
  EXPECT_EQ(UidOf(after, "FN:Cy Young"), "");
  EXPECT_EQ(UidOf(after, "FN:Ann Lee"), UidOf(before, "FN:Ann Lee"));
  EXPECT_NE(UidOf(after, "FN:Dee Ray"), "");
  EXPECT_NE(report.find("1 removed"), std::string::npos) << report;
}
