// SPDX-License-Identifier: MIT
#include "zuslid/MirLexer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/ContextText.h"
#include "ContextItems.h"
#include "zuerr/Codes.h"

namespace {

using namespace zuslid;
using zutest::at;
using zutest::badValue;
using zutest::pair;

// Checks the tokens that MirLexer cuts from a registration text, with their exact positions, and
// the errors it reports for bad input. Tok is a comparable, printable copy of a MirToken. lexAll
// feeds a whole text through setText and nextToken, and two tables compare its result, one for
// valid texts and one for failures. The last tests mix nextToken and peekToken by hand, to show
// that peeking does not move the reading position and that an error already held stops every call.
struct Tok {
  MirTokenType type;
  std::string text;
  uint32_t number;
  uint32_t line;
  uint32_t column;
  bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tok& t) {
  return out << "{" << t.type << " '" << t.text << "' " << t.number << " " << t.line << ":" << t.column << "}";
}

// Takes a copy, because lexAll passes the same MirToken to each call and its text is overwritten.
Tok fromToken(const MirToken& token) {
  return {token.type, token.text, token.number, token.line, token.column};
}

// Every token up to the end token or the first failure; bounded, so a lexer
// that stops making progress fails the test instead of hanging it.
std::vector<Tok> lexAll(const std::string& text, zuerr::Status& status, MirToken* last = nullptr) {
  MirLexer lexer;
  lexer.setText(text.c_str(), status);
  std::vector<Tok> tokens;
  MirToken token;
  for (int i = 0; i < 1000 && !status.isError(); ++i) {
    lexer.nextToken(token, status);
    // The token of a failing call is not added to the list; the caller can get it through last.
    if (status.isError()) break;
    tokens.push_back(fromToken(token));
    if (token.type == kTokenEnd) break;
  }
  // Holds what the final call left in the token, whether that was the end token or a failure.
  if (last != nullptr) *last = token;
  return tokens;
}

struct LexCase {
  const char* name;
  std::string text;
  std::vector<Tok> tokens;
};

// The longest text that fits in a token; the error table uses 64 bytes to go one over.
const std::string k63(63, 'm');

const LexCase kLexCases[] = {
    {"empty", "", {{kTokenEnd, "", 0, 1, 1}}},
    {"only space and comments, last without line feed",
     " \r\n  // one\n\t// last",
     {{kTokenEnd, "", 0, 3, 9}}},
    {"parentheses and keyword",
     "(driverRegistration)",
     {{kTokenOpenParen, "(", 0, 1, 1}, {kTokenDriverRegistration, "driverRegistration", 0, 1, 2},
      {kTokenCloseParen, ")", 0, 1, 20}, {kTokenEnd, "", 0, 1, 21}}},
    {"keywords in any case",
     "DriverRegistration DRIVERREGISTRATION driverRegistrations VERSION",
     {{kTokenDriverRegistration, "DriverRegistration", 0, 1, 1},
      {kTokenDriverRegistration, "DRIVERREGISTRATION", 0, 1, 20},
      {kTokenIdentifier, "driverRegistrations", 0, 1, 39},
      {kTokenVersion, "VERSION", 0, 1, 59},
      {kTokenEnd, "", 0, 1, 66}}},
    {"every other keyword",
     "namesToMatch specificdriver IVICLASS products samplexdevices TraditionalDAQDevices\n"
     "SystemAPIDevices drivername Experts",
     {{kTokenNamesToMatch, "namesToMatch", 0, 1, 1}, {kTokenSpecificDriver, "specificdriver", 0, 1, 14},
      {kTokenIviClass, "IVICLASS", 0, 1, 29}, {kTokenProducts, "products", 0, 1, 38},
      {kTokenSamplexDevices, "samplexdevices", 0, 1, 47},
      {kTokenTraditionalDAQDevices, "TraditionalDAQDevices", 0, 1, 62},
      {kTokenSystemAPIDevices, "SystemAPIDevices", 0, 2, 1}, {kTokenDriverName, "drivername", 0, 2, 18},
      {kTokenExperts, "Experts", 0, 2, 29}, {kTokenEnd, "", 0, 2, 36}}},
    {"near misses of keywords that share a length and first letter",
     "SamplexDevicez specificDrive sPECIFICdRIVER SystemAPIDevice5 productz",
     {{kTokenIdentifier, "SamplexDevicez", 0, 1, 1}, {kTokenIdentifier, "specificDrive", 0, 1, 16},
      {kTokenSpecificDriver, "sPECIFICdRIVER", 0, 1, 30}, {kTokenIdentifier, "SystemAPIDevice5", 0, 1, 45},
      {kTokenIdentifier, "productz", 0, 1, 62}, {kTokenEnd, "", 0, 1, 70}}},
    {"a keyword reached only through folding",
     "\xC5\xBF" "amplexDevices",
     {{kTokenSamplexDevices, "\xC5\xBF" "amplexDevices", 0, 1, 1}, {kTokenEnd, "", 0, 1, 16}}},
    {"a keyword written with a ligature, one byte longer",
     "speci\xEF\xAC\x81" "cDriver speci\xEF\xAC\x81" "cDrive",
     {{kTokenSpecificDriver, "speci\xEF\xAC\x81" "cDriver", 0, 1, 1},
      {kTokenIdentifier, "speci\xEF\xAC\x81" "cDrive", 0, 1, 17}, {kTokenEnd, "", 0, 1, 31}}},
    {"numbers read like %x",
     "0x1A2b 0x1G 0x 0xZZ 0X1F 0x1A1-x",
     {{kTokenNumber, "0x1A2b", 0x1A2B, 1, 1}, {kTokenNumber, "0x1G", 1, 1, 8}, {kTokenNumber, "0x", 0, 1, 13},
      {kTokenNumber, "0xZZ", 0, 1, 16}, {kTokenIdentifier, "0X1F", 0, 1, 21},
      {kTokenNumber, "0x1A1-x", 0x1A1, 1, 26}, {kTokenEnd, "", 0, 1, 33}}},
    {"numbers beyond 32 bits saturate, leading zeros do not count",
     "0x00000001A1 0xFFFFFFFF 0x100000000 0x123456789ABCDEF0123",
     {{kTokenNumber, "0x00000001A1", 0x1A1, 1, 1}, {kTokenNumber, "0xFFFFFFFF", 0xFFFFFFFF, 1, 14},
      {kTokenNumber, "0x100000000", 0xFFFFFFFF, 1, 25},
      {kTokenNumber, "0x123456789ABCDEF0123", 0xFFFFFFFF, 1, 37}, {kTokenEnd, "", 0, 1, 58}}},
    {"columns count bytes; a comment ends at its line feed",
     "\t\xC3\xA4 x // c ) (\nb-\xE2\x82\xAC",
     {{kTokenIdentifier, "\xC3\xA4", 0, 1, 2}, {kTokenIdentifier, "x", 0, 1, 5},
      {kTokenIdentifier, "b-\xE2\x82\xAC", 0, 2, 1}, {kTokenEnd, "", 0, 2, 6}}},
    {"commas are skipped like white space",
     "a,b ,c,,(d,)",
     {{kTokenIdentifier, "a", 0, 1, 1}, {kTokenIdentifier, "b", 0, 1, 3}, {kTokenIdentifier, "c", 0, 1, 6},
      {kTokenOpenParen, "(", 0, 1, 9}, {kTokenIdentifier, "d", 0, 1, 10}, {kTokenCloseParen, ")", 0, 1, 12},
      {kTokenEnd, "", 0, 1, 13}}},
    {"a comment right after a run",
     "a//b\nc",
     {{kTokenIdentifier, "a", 0, 1, 1}, {kTokenIdentifier, "c", 0, 2, 1}, {kTokenEnd, "", 0, 2, 2}}},
    {"63 bytes fit", k63, {{kTokenIdentifier, k63, 0, 1, 1}, {kTokenEnd, "", 0, 1, 64}}},
    {"a byte-order mark at the very start is skipped, columns as if absent",
     "\xEF\xBB\xBF(x \xEF\xBB\xBF)",
     {{kTokenOpenParen, "(", 0, 1, 1}, {kTokenIdentifier, "x", 0, 1, 2},
      {kTokenIdentifier, "\xEF\xBB\xBF", 0, 1, 4}, {kTokenCloseParen, ")", 0, 1, 7}, {kTokenEnd, "", 0, 1, 8}}},
    {"only a whole mark is skipped",
     "\xEF\xBB(",
     {{kTokenIdentifier, "\xEF\xBB", 0, 1, 1}, {kTokenOpenParen, "(", 0, 1, 3}, {kTokenEnd, "", 0, 1, 4}}},
    {"a mark after white space is text", " \xEF\xBB\xBF",
     {{kTokenIdentifier, "\xEF\xBB\xBF", 0, 1, 2}, {kTokenEnd, "", 0, 1, 5}}},
};

TEST(MirLexerTokens, Table) {
  for (const LexCase& c : kLexCases) {
    zuerr::Status status;
    EXPECT_EQ(lexAll(c.text, status), c.tokens) << c.name;
    EXPECT_EQ(status.code, 0) << c.name;
  }
}

// One failing text: the tokens before the failure, the code and context it must leave, and the
// state of the token afterwards.
struct LexErrorCase {
  const char* name;
  std::string text;
  std::vector<Tok> before;  // tokens delivered before the failure
  int32_t code;
  std::string context;
  Tok held;  // what the token holds after the failing call
};

// A lone slash is reported at the position after it: in "a/b" the slash is column 2, the report
// says 3, the bad value is "b" and the possible keyword "/". Only the first report of a call
// brings code and position, so "a/ /b" has one position but two value pairs. An invalid byte
// inside a run is reported at the start of the run, and the token keeps the part before it:
// "my_driver" leaves "my", typed as identifier. For a text too long the token is not touched.
const LexErrorCase kLexErrorCases[] = {
    {"lone slash", "a/b", {{kTokenIdentifier, "a", 0, 1, 1}}, zuerr::codes::kRegistrationSyntax,
     zutest::syntaxContext(at(1, 3) + "," + pair("b", "/")), {kTokenIdentifier, "b", 0, 1, 3}},
    {"lone slash at the end", "\n  /", {}, zuerr::codes::kRegistrationSyntax,
     zutest::syntaxContext(at(2, 4) + "," + pair("", "/")), {kTokenEnd, "", 0, 2, 4}},
    // Skipping goes on after a report within the same call, so later
    // reports of that call add only their items that are always appended.
    {"two lone slashes in one skip", "a/ /b", {{kTokenIdentifier, "a", 0, 1, 1}}, zuerr::codes::kRegistrationSyntax,
     zutest::syntaxContext(at(1, 3) + "," + pair(" ", "/") + "," + pair("b", "/")), {kTokenIdentifier, "b", 0, 1, 5}},
    {"lone slash then an invalid byte", "a/_", {{kTokenIdentifier, "a", 0, 1, 1}}, zuerr::codes::kRegistrationSyntax,
     zutest::syntaxContext(at(1, 3) + "," + pair("_", "/") + "," + badValue("_")), {kTokenIdentifier, "", 0, 1, 3}},
    {"underscore inside a run", "(  my_driver", {{kTokenOpenParen, "(", 0, 1, 1}},
     zuerr::codes::kRegistrationInvalidCharacter, zutest::invalidCharacterContext(at(1, 4) + "," + badValue("_")),
     {kTokenIdentifier, "my", 0, 1, 4}},
    {"a keyword or number before the invalid byte is typed identifier", "0x12.version", {},
     zuerr::codes::kRegistrationInvalidCharacter, zutest::invalidCharacterContext(at(1, 1) + "," + badValue(".")),
     {kTokenIdentifier, "0x12", 0, 1, 1}},
    {"control byte", "x \x01", {{kTokenIdentifier, "x", 0, 1, 1}}, zuerr::codes::kRegistrationInvalidCharacter,
     zutest::invalidCharacterContext(at(1, 3) + "," + badValue("\\u0001")), {kTokenIdentifier, "", 0, 1, 3}},
    {"64 bytes are too long; the previous token stays", "x " + std::string(64, 'm'),
     {{kTokenIdentifier, "x", 0, 1, 1}}, zuerr::codes::kSoftwareFault,
     zutest::mirContext("zuapalerr_softwareFaultAPALInternalUseOnly", ""), {kTokenIdentifier, "x", 0, 1, 1}},
};

TEST(MirLexerErrors, Table) {
  for (const LexErrorCase& c : kLexErrorCases) {
    zuerr::Status status;
    MirToken last;
    EXPECT_EQ(lexAll(c.text, status, &last), c.before) << c.name;
    EXPECT_EQ(status.code, c.code) << c.name;
    // The location is removed, so the expected text does not depend on where in the lexer the
    // failure was raised.
    EXPECT_EQ(zutest::withoutLocation(status.contextText()), c.context) << c.name;
    EXPECT_EQ(fromToken(last), c.held) << c.name;
  }
}

TEST(MirLexerCalls, EndRepeatsAndPeekRestoresThePosition) {
  zuerr::Status status;
  MirLexer lexer;
  lexer.setText("(version\n 1)", status);
  MirToken token;
  // A distance of 2 means the second token from the reading position, so this sees "version" while
  // the next read still returns the parenthesis.
  lexer.peekToken(token, 2, status);
  EXPECT_EQ(fromToken(token), (Tok{kTokenVersion, "version", 0, 1, 2}));
  lexer.nextToken(token, status);
  EXPECT_EQ(fromToken(token), (Tok{kTokenOpenParen, "(", 0, 1, 1}));
  lexer.peekToken(token, 1, status);
  // Reads "version", the token just peeked; the read after it goes on to the second line.
  lexer.nextToken(token, status);
  lexer.nextToken(token, status);
  // A bare 1 is an identifier, since numbers need the 0x prefix.
  EXPECT_EQ(fromToken(token), (Tok{kTokenIdentifier, "1", 0, 2, 2}));
  // The first round reads the closing parenthesis and peeks the end; the later rounds read and
  // peek beyond the end. The end token has to come back each time at the same place, 2:4.
  for (int i = 0; i < 3; ++i) {
    lexer.nextToken(token, status);
    lexer.peekToken(token, 1, status);
  }
  EXPECT_EQ(fromToken(token), (Tok{kTokenEnd, "", 0, 2, 4}));
  EXPECT_EQ(status.code, 0);
}

// A read after a peek takes the peeked token; the lines and columns after
// it must be those of lexing it again.
TEST(MirLexerCalls, AReadAfterAPeekGoesOnFromWhereThePeekEnded) {
  zuerr::Status status;
  MirLexer lexer;
  lexer.setText("(\n  // comment\n  Version 0x1F\n)x", status);
  MirToken token;
  lexer.nextToken(token, status);
  lexer.peekToken(token, 1, status);
  const Tok version{kTokenVersion, "Version", 0, 3, 3};
  EXPECT_EQ(fromToken(token), version);
  // A repeated peek has to give the same token and not advance.
  lexer.peekToken(token, 1, status);
  EXPECT_EQ(fromToken(token), version);
  lexer.nextToken(token, status);
  EXPECT_EQ(fromToken(token), version);
  lexer.peekToken(token, 2, status);
  EXPECT_EQ(fromToken(token), (Tok{kTokenCloseParen, ")", 0, 4, 1}));
  lexer.nextToken(token, status);
  EXPECT_EQ(fromToken(token), (Tok{kTokenNumber, "0x1F", 0x1F, 3, 11}));
  lexer.nextToken(token, status);
  // The first of these two reads takes the parenthesis, the second the "x" right behind it on the
  // same line.
  lexer.nextToken(token, status);
  EXPECT_EQ(fromToken(token), (Tok{kTokenIdentifier, "x", 0, 4, 2}));
  EXPECT_EQ(status.code, 0);
}

TEST(MirLexerCalls, PeekFailuresStayAndAnEarlierErrorStopsEverything) {
  zuerr::Status status;
  MirLexer lexer;
  lexer.setText("a ;", status);
  MirToken token;
  // The second token starts with an invalid byte. Peeking goes back to the old position in the
  // text, but the error it met stays in the status.
  lexer.peekToken(token, 2, status);
  EXPECT_EQ(status.code, zuerr::codes::kRegistrationInvalidCharacter);

  zuerr::Status failed(-1);
  MirToken untouched;
  std::strcpy(untouched.text, "kept");
  // None of the three calls may act on a failed status: the token keeps its text, and the context
  // stays null because nothing is added to it.
  lexer.setText("(", failed);
  lexer.nextToken(untouched, failed);
  lexer.peekToken(untouched, 1, failed);
  EXPECT_STREQ(untouched.text, "kept");
  EXPECT_EQ(failed.context, nullptr);
}

}  // namespace
