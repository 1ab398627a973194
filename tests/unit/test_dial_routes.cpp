// The pieces of the dial routes that need no program around them: command lines taken apart and
// filled, dolvane.conf and the variables, baresip's framing and messages, the reply text.
#include <gtest/gtest.h>

#include "modem/baresip_protocol.h"
#include "modem/command_backend.h"
#include "modem/command_words.h"
#include "modem/dial_backend.h"
#include "modem/dial_numbers.h"
#include "modem/dial_settings.h"
#include "modem/modem_port.h"
#include "modem/reply_text.h"

namespace {

using Words = std::vector<std::string>;

// Quotes group text without ending a word, so touching pieces join into one. Inside double quotes
// a backslash escapes only a quote, backslash, dollar sign or backtick, which is why \n keeps both
// characters; inside single quotes it is plain text. Empty quotes still make an empty word, and
// variables, wildcards and operators such as ; and | stay literal.
TEST(DialCommandLine, WordsAsAShellReadsThemWithoutExpanding) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"xdg-open tel:{e164}", {"xdg-open", "tel:{e164}"}},
      {"  a \t b  ", {"a", "b"}},
      {"say 'two words' \"and three words\"", {"say", "two words", "and three words"}},
      {"glued'single'\"double\"\\ blank", {"gluedsingledouble blank"}},
      {"'$HOME' \"$HOME\" $HOME `id` $(id) *", {"$HOME", "$HOME", "$HOME", "`id`", "$(id)", "*"}},
      {R"("a \"quoted\" \\ \$x \`y\` \n")", {R"(a "quoted" \ $x `y` \n)"}},
      {R"('back\slash' back\\slash)", {R"(back\slash)", R"(back\slash)"}},
      {"'' \"\"", {"", ""}},
      {"a;b|c&d>e", {"a;b|c&d>e"}},
  };
  for (const auto& c : cases) {
    const CommandWords got = SplitCommandLine(c.line);
    EXPECT_EQ(got.error, "") << c.line;
    EXPECT_EQ(got.words, c.words) << c.line;
  }
}

TEST(DialCommandLine, FaultsAreNamed) {
  for (const char* bad : {"call 'open", "call \"open", "call \\"})
    EXPECT_EQ(SplitCommandLine(bad).error, "a quote is not closed, or the line ends in a backslash") << bad;
  // Blanks alone give no word to run, which is a fault of its own and not an empty success.
  EXPECT_EQ(SplitCommandLine("   ").error, "the command is empty");
}

// Splitting comes before filling, so blanks and quotes inside a value cannot create further words.
TEST(DialCommandLine, PlaceholdersFilledInsideTheirWordInOnePass) {
  DialValues v;
  v.number = "555-0100";
  v.digits = "5550100";
  v.e164 = "+12125550100";
  v.tel = "tel:+12125550100";
  // The name contains a placeholder and shell syntax; both must come out unchanged, because
  // inserted text is not searched again.
  v.name = "Ann {number} $(rm -rf ~); `x` \"q\" 'q'";
  // Adjacent placeholders join without a separator, giving "5550100555-0100", and an unknown one
  // such as {other} stays as written.
  const Words words = SplitCommandLine("dial --to={e164} '{tel}' \"N: {name}\" {digits}{number} {other}").words;
  EXPECT_EQ(FillPlaceholders(words, v),
            (Words{"dial", "--to=+12125550100", "tel:+12125550100",
                   "N: Ann {number} $(rm -rf ~); `x` \"q\" 'q'", "5550100555-0100", "{other}"}));
}

// Brackets, blanks, hyphens and dots are dropped, while a plus, star, hash and comma are kept
// along with the digits.
TEST(DialNumbers, DigitsKeepWhatADialerUses) {
  EXPECT_EQ(DigitsOf("(212) 555-0100"), "2125550100");
  EXPECT_EQ(DigitsOf("+44 20 7946.0958"), "+442079460958");
  EXPECT_EQ(DigitsOf("*67 555-0100,,12#"), "*675550100,,12#");
}

TEST(DialSettings, RoutesFromTheVariablesAndTheFile) {
  // The arguments are the dial variable, the hangup variable and the file's text; nullopt means
  // there is no file, which is not a fault.
  const DialSettings standard = MakeDialSettings("", "", std::nullopt);
  EXPECT_EQ(standard.route, DialRoute::Modem);
  EXPECT_EQ(standard.hayesMode, HayesMode::Standard);
  EXPECT_EQ(standard.problem, "");

  // Mixes CR LF and LF line ends, a comment, an empty line, blanks around the equals sign and
  // after the value, and a mode in capitals, none of which may change the settings read.
  const std::string conf =
      "# dialing\r\n\n  dial = linphonecsh dial {e164}  \r\nhangup=linphonecsh generic terminate\nmodem = GSM\n";
  const DialSettings fromFile = MakeDialSettings("", "", conf);
  EXPECT_EQ(fromFile.problem, "");
  EXPECT_EQ(fromFile.route, DialRoute::Command);
  EXPECT_EQ(fromFile.dialCommand, "linphonecsh dial {e164}");
  EXPECT_EQ(fromFile.hangupCommand, "linphonecsh generic terminate");
  EXPECT_EQ(fromFile.hayesMode, HayesMode::Gsm);

  // The variables win over the file.
  const DialSettings both = MakeDialSettings("baresip://127.0.0.1:4444", "true", conf);
  EXPECT_EQ(both.route, DialRoute::Baresip);
  EXPECT_EQ(both.host, "127.0.0.1");
  EXPECT_EQ(both.port, 4444);
  // With nothing after the port, the target falls back to the digits of the number.
  EXPECT_EQ(both.target, "{digits}");
  EXPECT_EQ(both.hangupCommand, "true");

  // The brackets keep the colons of an IPv6 address apart from the port and are removed from the
  // host; all text after the next slash becomes the target.
  const DialSettings v6 = MakeDialSettings("baresip://[::1]:4444/sip:{digits}@pbx.example", "", std::nullopt);
  EXPECT_EQ(v6.problem, "");
  EXPECT_EQ(v6.host, "::1");
  EXPECT_EQ(v6.target, "sip:{digits}@pbx.example");

  EXPECT_EQ(MakeDialSettings("", "", std::string("modem = voice\n")).hayesMode, HayesMode::Voice);
}

TEST(DialSettings, AFaultStopsEverySettingAndIsNamed) {
  const struct {
    std::string dial, conf, problem;
  } cases[] = {
      {"", "dial = a\nhangpu = b\n", "dolvane.conf, line 2: no setting called \"hangpu\""},
      {"", "just words\n", "dolvane.conf, line 1: no \"=\" in \"just words\""},
      {"", "modem = fax\n", "dolvane.conf, line 1: modem is standard, voice or gsm, not \"fax\""},
      {"", "dial = call 'open\n", "dolvane.conf, line 1: a quote is not closed, or the line ends in a backslash"},
      {"call 'open", "", "DOLVANE_DIAL: a quote is not closed, or the line ends in a backslash"},
      {"baresip://localhost", "", "DOLVANE_DIAL: write baresip://HOST:PORT"},
      {"baresip://localhost:99999", "", "DOLVANE_DIAL: the port is not a number 1-65535"},
      {"baresip://:4444", "", "DOLVANE_DIAL: no host before the port"},
      {"", "modem = gsm\nhangup = \"x\n", "dolvane.conf, line 2: a quote is not closed, or the line ends in a backslash"},
  };
  for (const auto& c : cases) {
    const DialSettings s = MakeDialSettings(c.dial, "", c.conf);
    EXPECT_EQ(s.problem, c.problem) << c.conf << c.dial;
    EXPECT_EQ(s.route, DialRoute::Modem);
    EXPECT_EQ(s.hayesMode, HayesMode::Standard);
  }
  // The flag separates a file that could not be read from one that does not exist; both arrive as
  // nullopt, but only the first is a problem.
  EXPECT_EQ(MakeDialSettings("", "", std::nullopt, {.unreadable = true}).problem, "dolvane.conf cannot be read");
  // A file others may write names no command; the rest of it, and the variables, still count.
  const DialSettings open = MakeDialSettings("call {digits}", "", std::string("modem = voice\n"), {.guarded = false});
  EXPECT_EQ(open.problem, "");
  EXPECT_EQ(open.hayesMode, HayesMode::Voice);
  EXPECT_EQ(open.dialCommand, "call {digits}");
  // A command in an unguarded file is reported as a fault rather than skipped silently.
  EXPECT_EQ(MakeDialSettings("", "", std::string("hangup = x\n"), {.guarded = false}).problem,
            "dolvane.conf, line 1: hangup is not used: others may write this file");
}

TEST(ModemModes, HangupLinesAndSteps) {
  // Standard mode hangs up with a lone escape character, while the other modes send commands; Gsm
  // sends two, in this order.
  EXPECT_EQ(HangupLines(HayesMode::Standard), Words{"\x1b"});
  EXPECT_EQ(HangupLines(HayesMode::Voice), Words{"ATH"});
  EXPECT_EQ(HangupLines(HayesMode::Gsm), (Words{"AT+CHUP", "ATH"}));
  AppConfig c;
  c.commandDelay = 1;
  const std::vector<ModemStep> gsm = ForceHangupSteps(c, HayesMode::Gsm);
  // Must stop the test on a mismatch, since the checks below index up to step 9.
  ASSERT_EQ(gsm.size(), 10u);
  EXPECT_EQ(gsm[5].line, "AT+CHUP");
  EXPECT_EQ(gsm[7].line, "ATH");
  // The second hangup line comes two steps after the first, and the 30-unit step still precedes
  // closing the port.
  EXPECT_EQ(gsm[8].units, 30);
  EXPECT_EQ(gsm[9].kind, ModemStep::Kind::Close);
  EXPECT_EQ(ExitResetSteps(c, HayesMode::Voice)[4].line, "ATH");
}

TEST(Baresip, NetstringsInPiecesAndBroken) {
  // The length counts the payload's bytes only, not the colon or the final comma: {"a":1} is 7
  // bytes.
  EXPECT_EQ(Netstring("{\"a\":1}"), "7:{\"a\":1},");
  NetstringReader r;
  // Feeding single bytes proves that the reader keeps partial messages between calls.
  for (char c : std::string("5:hello,0:,3:abc,1")) r.Feed(std::string(1, c));
  EXPECT_EQ(r.Next(), "hello");
  // An empty message is a result in its own right; only nullopt means that nothing complete is
  // waiting.
  EXPECT_EQ(r.Next(), "");
  EXPECT_EQ(r.Next(), "abc");
  EXPECT_EQ(r.Next(), std::nullopt);  // "1" is only the start of a length
  EXPECT_FALSE(r.Broken());
  // These can never become valid, however much more arrives: a letter where the length belongs, a
  // wrong byte after the payload, lengths that are too large, and a missing length. "100000:" is
  // refused before any payload comes.
  for (const char* bad : {"HTTP/1.1 400", "3:abcX", "99999999999:", ":x,", "100000:"}) {
    NetstringReader b;
    b.Feed(bad);
    EXPECT_EQ(b.Next(), std::nullopt) << bad;
    EXPECT_TRUE(b.Broken()) << bad;
  }
}

TEST(Baresip, MessagesRead) {
  const BaresipMessage event = ReadBaresipMessage(
      R"({"event":true,"type":"CALL_CLOSED","class":"call","direction":"outgoing","id":"b15a","param":"486 Busy Here"})");
  EXPECT_EQ(event.kind, BaresipMessage::Kind::Event);
  EXPECT_EQ(event.eventClass, "call");
  EXPECT_EQ(event.type, "CALL_CLOSED");
  EXPECT_EQ(event.id, "b15a");
  EXPECT_EQ(event.direction, "outgoing");
  EXPECT_EQ(event.param, "486 Busy Here");
  // The event flag may also arrive as the text "true" instead of a JSON boolean.
  const BaresipMessage asText = ReadBaresipMessage(R"({"event":"true","class":"call","type":"CALL_RINGING"})");
  EXPECT_EQ(asText.kind, BaresipMessage::Kind::Event);
  const BaresipMessage response =
      ReadBaresipMessage(R"({"response":true,"ok":false,"data":"no active call","token":"t"})");
  EXPECT_EQ(response.kind, BaresipMessage::Kind::Response);
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.data, "no active call");
  EXPECT_EQ(response.token, "t");
  // Empty text, a non-object, an object with neither marker, cut-off JSON and invalid UTF-8 all
  // end as Other, so reading a bad message gives a result the caller can ignore.
  for (const char* other : {"", "[1,2]", "{\"x\":1}", "{\"event\":", "\xff\xfe"})
    EXPECT_EQ(ReadBaresipMessage(other).kind, BaresipMessage::Kind::Other) << other;
  EXPECT_EQ(BaresipCommand("dial", "555\"0100", "t"),
            R"({"command":"dial","params":"555\"0100","token":"t"})");
  // Empty parameters leave the key out altogether instead of sending an empty string.
  EXPECT_EQ(BaresipCommand("hangup", "", "t"), R"({"command":"hangup","token":"t"})");
}

TEST(ReplyText, OneLineOfCodePage437CutToTheArea) {
  // The text is cut at 26 characters, the same width at which the failure texts below end.
  EXPECT_EQ(ReplyText("Starting: Intent { act=android.intent.action.CALL }"), "Starting: Intent { act=and");
  // The euro sign is not in code page 437 and is spelled out. The expected literal is split
  // because the E of EUR would otherwise be read as another hex digit of \xc4.
  EXPECT_EQ(ReplyText("caf\xc3\xa9 \xe2\x94\x80\xe2\x82\xac"), "caf\x82 \xc4" "EUR");
  // Line ends and tabs are blanks; other control codes, and glyphs in their range, are not text.
  EXPECT_EQ(ReplyText("a\x1b[2Jb\r\nc\td\x07"), "a?[2Jb  c d?");
  EXPECT_EQ(ReplyText("\xe2\x97\x99 ring"), "? ring");  // the glyph of the line feed's code
  // A byte that cannot start a character and a sequence cut short each become one question mark.
  EXPECT_EQ(ReplyText("\xff\xc3"), "??");
}

TEST(CommandReplies, StartAndFailureTexts) {
  // A missing program gets its own wording with only the last part of its path; other reasons are
  // quoted and cut to fit.
  EXPECT_EQ(CannotStartText("/usr/bin/xdg-open", "No such file or directory"), "Not found: xdg-open");
  EXPECT_EQ(CannotStartText("./call", "Permission denied"), "Cannot run: Permission den");
  EXPECT_EQ(FailedText(1, "adb: no devices found"), "Failed: adb: no devices fo");
  // Blank output says nothing useful, so the exit status is shown instead.
  EXPECT_EQ(FailedText(3, "  "), "Failed: exit status 3");
  // A status above 128 is the shell's way of reporting a signal, here 137 - 128 = 9, and it takes
  // precedence over the output.
  EXPECT_EQ(FailedText(128 + 9, "x"), "Failed: signal 9");
}

}  // namespace

TEST(DialValues, GlobalFormsForEveryNumberOfAPossibleLength) {
  // Numbers without a country code need a region; US supplies the +1 expected below.
  setenv("DOLVANE_REGION", "US", 1);
  // Numbers without a global form keep their dialable characters in e164 and get a phone-context
  // in tel. There a hash is written as %23 and a comma is left out, so "9,555-0100" gives
  // "9,5550100" and "95550100". An extension appears in tel only.
  const struct {
    const char* number;
    const char* e164;
    const char* tel;
  } cases[] = {
      {"(212) 555-0100", "+12125550100", "tel:+12125550100"},
      {"555-867-5309", "+15558675309", "tel:+15558675309"},  // no valid area code, still a number
      {"212-555-0100 x12", "+12125550100", "tel:+12125550100;ext=12"},
      {"+44 20 7946 0958", "+442079460958", "tel:+442079460958"},
      {"911", "911", "tel:911;phone-context=+1"},
      {"555-1212", "5551212", "tel:5551212;phone-context=+1"},  // a length possible only locally
      {"*70#", "*70#", "tel:*70%23;phone-context=+1"},
      {"9,555-0100", "9,5550100", "tel:95550100;phone-context=+1"},
      {"+999", "+999", "tel:+999"},
  };
  for (const auto& c : cases) {
    const DialValues v = ValuesForNumber(c.number, "Ann", true);
    EXPECT_EQ(v.e164, c.e164) << c.number;
    EXPECT_EQ(v.tel, c.tel) << c.number;
  }
  const DialValues local = ValuesForNumber("555-867-5309", "Ann", false);
  EXPECT_EQ(local.digits, "5558675309");
  EXPECT_TRUE(local.e164.empty() && local.tel.empty());  // nothing asked for them: no module
  // The environment belongs to the whole process, so a region left set would reach tests that run
  // later.
  unsetenv("DOLVANE_REGION");
}
