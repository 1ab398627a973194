// Letters beyond ASCII typed as a UTF-8 terminal delivers them, into every text field: code page
// 437 bytes in the files and on the screen, transliterations, the bell for what cannot be kept.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/windows.h"
#include "support/scenario.h"

namespace {

TEST(LettersBeyondAscii, TheEntryFormStoresCodePage437) {
  Scenario s;
  s.Directory({Entry("Ann", "555-0001")});
  s.PassTitle().Ext(keys::kIns);
  s.term.TypeUtf8("Jos\u00E9 M\u00FCller").Press(keys::Enter);  // José Müller
  s.term.TypeUtf8("\u00A3 5").Press(keys::Enter);                 // £ 5
  s.term.TypeUtf8("Pe\u00F1a, Stra\u00DFe \u00BD \u201CQ\u201D").Press(keys::Enter);  // Peña, Straße ½ “Q”
  s.term.Then([&] {
    EXPECT_EQ(s.term.Text(4, 2, 11), "Jos\x82 M\x81ller") << "shown as the file holds it";
    EXPECT_EQ(s.term.bellCount, 2) << "the curly double quotes, which become the refused quote";
  });
  // Transliterated and refused letters in one pasted name: the rest keeps its order.
  s.term.Ext(keys::kDown).Ext(keys::kIns);
  s.term.TypeUtf8("\u0141ukasz \u0418\u0432\u0430\u043D \u0150z").Press(keys::Enter);  // Łukasz Иван Őz
  s.term.Press(keys::Enter).Press(keys::Enter).Then([&] { EXPECT_EQ(s.term.bellCount, 6); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(ReadFileBytes("phonelis"),
            PhonelisBytes({Entry("Jos\x82 M\x81ller", "\x9C 5", "Pe\xA4" "a, Stra\xE1" "e \xAB Q"),
                           Entry("Lukasz  Oz"), Entry("Ann", "555-0001")}));
}

TEST(LettersBeyondAscii, FindIsCaseBlindAcrossTheAccentedPairs) {
  Scenario s;
  s.Directory({Entry("Ann"), Entry("JOS\x90 P\x90REZ"), Entry("Pe\xA4" "a"), Entry("M\x9A" "LLER"),
               Entry("\x8E" "rger", "", "Stra\xE1" "e")});
  auto selection = [&] { return s.app->directory.selection; };
  s.PassTitle().Type("f").TypeUtf8("jos\u00E9").Then([&] {  // josé finds JOSÉ
    EXPECT_EQ(selection(), 2);
    EXPECT_EQ(s.term.Text(21, 10, 5), "jos\x82\xDB");
  });
  s.term.Press(keys::Esc).Type("f").TypeUtf8("\u00D1").Then([&] { EXPECT_EQ(selection(), 3); });  // Ñ
  s.term.Press(keys::Esc).Type("f").TypeUtf8("m\u00FC").Then([&] { EXPECT_EQ(selection(), 4); });  // mü
  s.term.Press(keys::Esc).Type("f").TypeUtf8("\u00E4R").Then([&] { EXPECT_EQ(selection(), 5); });  // äR
  s.term.Press(keys::Esc).Type("f").TypeUtf8("STRASSE").Then([&] {
    EXPECT_EQ(selection(), 5) << "ß is its own letter: nothing found, the selection stays";
  });
  // A character with no code page 437 form rings and searches nothing.
  s.term.Press(keys::Esc).Ext(keys::kHome).Type("f").TypeUtf8("\u0416").Then([&] {
    EXPECT_EQ(s.term.bellCount, 1);
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(s.term.Text(21, 10, 1), "\xDB");
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(LettersBeyondAscii, SortKeepsItsByteOrder) {
  Scenario s;
  s.Directory({Entry("\x90mile"), Entry("adam"), Entry("Zoe"), Entry("\x82" "clair")});
  s.PassTitle().Type("s");
  s.Run("/N");
  // Capitals, then small letters, then the upper half of the code page (é 0x82 before É 0x90).
  EXPECT_EQ(ReadFileBytes("phonelis"),
            PhonelisBytes({Entry("Zoe"), Entry("adam"), Entry("\x82" "clair"), Entry("\x90mile")}));
}

TEST(LettersBeyondAscii, TheMemoTakesBytesAndTransliterations) {
  Scenario s;
  s.Directory({Entry("Ann")});
  s.PassTitle().Type("q").TypeUtf8("\u00E9\u20AC\u0416\u00BDx").Then([&] {  // é € Ж ½ x
    EXPECT_EQ(s.term.Text(7, 20, 7), "\x82" "EUR\xABx ");
    EXPECT_EQ(s.term.bellCount, 1);
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(LettersBeyondAscii, TheKeypadDialsALetterByTheLetterItIsWrittenWith) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  // é on 3, Ł on 5, ü on 8, ß on 7; the Cyrillic letter rings.
  s.PassTitle().Type("m").TypeUtf8("\u00E9\u0141\u00FC\u0416\u00DF").Then([&] {
    EXPECT_EQ(s.term.Text(3, 45, 31), std::string(26, ' ') + "3587 ");
    EXPECT_EQ(s.term.bellCount, 1);
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(LettersBeyondAscii, TheSetupMenusModemTextsRefuseThemWithTheBell) {
  // The dial prefix and the modem set-up are modem commands: é or ß would reach the modem's dial
  // line as code page bytes. The rest of what is typed goes in.
  Scenario s;
  s.Directory({Entry("Ann")});
  s.PassTitle().Type("x").Type("d").TypeUtf8("9\u00F1,").Press(keys::Enter);
  s.term.Type("m").TypeUtf8("AT\u00DFX4").Press(keys::Enter).Type("s");
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(s.term.bellCount, 2);
  const std::string conf = ReadFileBytes("confdat.dat");
  EXPECT_NE(conf.find("9,\r"), std::string::npos) << conf;
  EXPECT_NE(conf.find("ATX4\r"), std::string::npos) << conf;
}

}  // namespace
