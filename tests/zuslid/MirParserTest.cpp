// SPDX-License-Identifier: MIT
#include "zuslid/MirParser.h"
#include "zuslid/NameOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/ContextText.h"
#include "ContextItems.h"
#include "ParseResult.h"
#include "platform/compareNoCase.h"
#include "zuerr/Codes.h"

namespace {

using namespace zuslid;
using zutest::at;
using zutest::badValue;
using zutest::pair;
using zutest::syntaxContext;

// Checks the registration parser, the name table it fills and the ordering of names, by parsing
// short texts and comparing rendered results. One table lists texts that must parse, with the
// records, experts and section flags they yield; another lists texts that must fail, with the
// exact error code and context. Rows of both go through Parsed, which runs the parser in its
// constructor and holds the registrations, names, experts and status for the checks. Records and
// experts refer to names by index, so they can be rendered only together with the name table
// filled by the same parse.
const char kExample[] =
    "(driverRegistration ((version 1) (namesToMatch (exampleDmm EXAMPLE-DMM)) (specificDriver exampleDmm)\n"
    " (iviClass IviDmm) (driverName EXAMPLE-DMM) (products ((SamplexDevices (0x1A1 Model-100 0x1A2 Model-200))\n"
    " (SystemAPIDevices (experts (exampleExpert) 0x2B0 Model-300))))))\n";

// Expected wherever a block was read without adding an expert of its own, even if its products
// clause is empty. A text with no block at all yields no experts.
const char kFiveImplied[] = "samplex,zu-orvo,zu-kesta,zuTolm,zuwendrik";

// Wraps clauses in a complete block that matches the one name drv. The text before inner fills
// columns 1 to 53, and with an empty inner the products start at column 66, so changing this
// wording shifts the columns expected in the error table.
std::string block(const std::string& inner, const std::string& products) {
  return "(driverRegistration ((version 1) (namesToMatch (drv))" + inner + " (products (" + products + "))))";
}

// Parses the texts in order with one parser and keeps what came out. Registrations, names, experts
// and status are shared by all the texts, so results add up, and an error in one text makes the
// parses after it do nothing.
struct Parsed {
  Registrations registrations;
  NameTable names;
  std::vector<uint32_t> experts;
  bool samplex = true, daq = true, api = true;  // parse must clear them
  zuerr::Status status;

  explicit Parsed(const std::vector<std::string>& texts) {
    MirParser parser;
    for (const std::string& text : texts) {
      // Start as true, so a flag that the parser fails to clear shows up as a section the text
      // does not have.
      bool s = true, d = true, a = true;
      parser.parse(text.c_str(), registrations, names, experts, s, d, a, status);
      // Each text has its own three flags. With several texts no single set describes the result,
      // so the members keep their initial values and the table test does not compare them.
      if (texts.size() == 1) {
        samplex = s;
        daq = d;
        api = a;
      }
    }
  }
  std::string flags() const {
    return std::string(samplex ? "S" : "") + (daq ? "D" : "") + (api ? "A" : "");
  }
};

struct ParseCase {
  const char* name;
  std::vector<std::string> texts;
  // Number, section letter, names to match, specific driver, IVI class, product name in quotes,
  // driver name. A dash marks a clause that was not given, while a product without a name shows
  // empty quotes. Products come in ascending number and the records of one product in the order
  // added, so a text listing 0x3 before 0x1 renders 0x1 first.
  std::vector<std::string> records;
  // Joined in table order, so a row also fixes where an expert from an experts clause lands: after
  // samplex and zu-orvo and before the other three, unless an earlier block has already added all
  // five.
  std::string experts;
  std::string flags;
};

// The rows also pin down the token rules. Only a word starting with 0x is a product number, so the
// version may be 1 or abc. In (0x5 0x6model) the second word is therefore not the model name of
// 0x5 but product 0x6, whose trailing letters are dropped. Names are shared regardless of case:
// after (Dmm dmm DMM other), the specific driver DMM renders as Dmm and the model OTHER as other.
const ParseCase kParseCases[] = {
    {"the example file",
     {kExample},
     {"0x1A1 S [exampleDmm EXAMPLE-DMM] exampleDmm IviDmm 'Model-100' EXAMPLE-DMM",
      "0x1A2 S [exampleDmm EXAMPLE-DMM] exampleDmm IviDmm 'Model-200' EXAMPLE-DMM",
      "0x2B0 A [exampleDmm EXAMPLE-DMM] exampleDmm IviDmm 'Model-300' EXAMPLE-DMM"},
     "samplex,zu-orvo,exampleExpert,zu-kesta,zuTolm,zuwendrik",
     "SA"},
    {"empty text", {""}, {}, "", ""},
    {"comments only", {"// nothing\n   // here"}, {}, "", ""},
    {"empty products clause", {block("", "")}, {}, kFiveImplied, ""},
    {"samplex and system API sections with an extra expert",
     {block("", "(SamplexDevices (0x1)) (SystemAPIDevices (experts (extra) 0x2))")},
     {"0x1 S [drv] - - '' -", "0x2 A [drv] - - '' -"},
     "samplex,zu-orvo,extra,zu-kesta,zuTolm,zuwendrik",
     "SA"},
    {"traditional DAQ alone still implies all five experts",
     {block("", "(TraditionalDAQDevices (0x10 daq-a))")},
     {"0x10 D [drv] - - 'daq-a' -"},
     kFiveImplied,
     "D"},
    {"all sections in order, empty experts clause, products without names",
     {block(" (specificDriver sd) (iviClass ic) (driverName dn)",
            "(SamplexDevices (0x3 0x1 m1)) (TraditionalDAQDevices (0x1)) (SystemAPIDevices (experts () 0x1 m3))")},
     {"0x1 S [drv] sd ic 'm1' dn", "0x1 D [drv] sd ic '' dn", "0x1 A [drv] sd ic 'm3' dn",
      "0x3 S [drv] sd ic '' dn"},
     kFiveImplied,
     "SDA"},
    {"a model name starting with 0x is the next product",
     {block("", "(SamplexDevices (0x5 0x6model))")},
     {"0x5 S [drv] - - '' -", "0x6 S [drv] - - '' -"},
     kFiveImplied,
     "S"},
    {"names differing in case share the first form; duplicates in names to match are kept",
     {"(driverRegistration ((version abc) (namesToMatch (Dmm dmm DMM other)) (specificDriver DMM)"
      " (products ((SamplexDevices (0x1 OTHER))))))"},
     {"0x1 S [Dmm Dmm Dmm other] Dmm - 'other' -"},
     kFiveImplied,
     "S"},
    {"two blocks and two files add in order; experts appear once",
     {block(" (driverName first)", "(SamplexDevices (0x7 a))") + block("", "(SamplexDevices (0x7 b))"),
      block("", "(SystemAPIDevices (experts (samplex zuTolm late) 0x7 c))")},
     {"0x7 S [drv] - - 'a' first", "0x7 S [drv] - - 'b' -", "0x7 A [drv] - - 'c' -"},
     "samplex,zu-orvo,zu-kesta,zuTolm,zuwendrik,late",
     ""},
};

TEST(MirParserResults, Table) {
  for (const ParseCase& c : kParseCases) {
    Parsed parsed(c.texts);
    EXPECT_EQ(parsed.status.code, 0) << c.name << ": " << parsed.status.contextText();
    EXPECT_EQ(zutest::render(parsed.registrations, parsed.names), c.records) << c.name;
    EXPECT_EQ(zutest::renderExperts(parsed.experts, parsed.names), c.experts) << c.name;
    if (c.texts.size() == 1) {
      EXPECT_EQ(parsed.flags(), c.flags) << c.name;
    }
  }
}

struct ParseErrorCase {
  const char* name;
  std::string text;
  int32_t code;
  // Compared as a whole, so the order of the items counts as much as their values.
  std::string context;
};

const std::string kNamesTypo =
    "(driverRegistration (\n  (version 1)\n  (namesTo (a))\n  (products ())))";

// A pair gives the token found, then the token expected; a lone bad value stands where a kind of
// token, such as a name or a number, was wanted. The same token is then reported against what the
// enclosing levels would accept, ending with the parenthesis that would open another block. An
// invalid character is reported at the start of its word: in my_driver the position is column 49,
// where my begins, not column 51. A lone slash is reported one column later, at the character that
// should have been the second slash.
const ParseErrorCase kParseErrorCases[] = {
    {"wrong keyword for namesToMatch",
     kNamesTypo,
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(3, 4) + "," + pair("namesTo", "namesToMatch") + "," + pair("namesTo", ")") + "," +
                   pair("namesTo", "("))},
    {"a section without products",
     block("", "(SamplexDevices ())"),
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 83) + "," + badValue(")") + "," + pair(")", ")") + "," + pair(")", ")") + "," +
                   pair(")", "("))},
    {"experts outside the system API section",
     block("", "(TraditionalDAQDevices (experts (x) 0x1))"),
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 90) + "," + badValue("experts") + "," + pair("experts", ")") + "," +
                   pair("experts", ")") + "," + pair("experts", "("))},
    {"optional clauses out of order",
     block(" (iviClass ic) (specificDriver sd)", ""),
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 70) + "," + pair("specificDriver", "products") + "," + pair("specificDriver", ")") +
                   "," + pair("specificDriver", "("))},
    {"a number as the version",
     "(driverRegistration ((version 0x1)",
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 31) + "," + badValue("0x1") + "," + pair("0x1", ")") + "," + pair("0x1", "("))},
    {"a keyword as a model name ends the product list",
     block("", "(SamplexDevices (0x1 Version))"),
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 87) + "," + pair("Version", ")") + "," + pair("Version", ")") + "," +
                   pair("Version", ")") + "," + pair("Version", "("))},
    {"no products clause",
     "(driverRegistration ((version 1) (namesToMatch (a))))",
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 52) + "," + pair(")", "(") + "," + pair(")", ")") + "," + pair(")", "("))},
    {"text after the last block",
     block("", "") + "\n trailing",
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(2, 2) + "," + pair("trailing", "("))},
    {"block keyword missing",
     "((version 1))",
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 2) + "," + pair("(", "driverRegistration") + "," + pair("(", "("))},
    {"names to match empty",
     "(driverRegistration ((version 1) (namesToMatch ())))",
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 49) + "," + badValue(")") + "," + pair(")", ")") + "," + pair(")", "("))},
    {"invalid character in a name",
     "(driverRegistration ((version 1) (namesToMatch (my_driver))))",
     zuerr::codes::kRegistrationInvalidCharacter,
     zutest::invalidCharacterContext(at(1, 49) + "," + badValue("_") + "," + badValue("my") + "," +
                                     pair("my", ")") + "," + pair("my", "("))},
    {"invalid character in a section",
     block("", "(SamplexDevices (0x1 m.x))"),
     zuerr::codes::kRegistrationInvalidCharacter,
     zutest::invalidCharacterContext(at(1, 87) + "," + badValue(".") + "," + pair("m", ")") + "," +
                                     pair("m", ")") + "," + pair("m", ")") + "," + pair("m", "("))},
    // The number is the next expectation after a lexer error, whether
    // an experts clause stands before it or not.
    {"invalid character right after a section's opening",
     block("", "(SamplexDevices (0x1_a))"),
     zuerr::codes::kRegistrationInvalidCharacter,
     zutest::invalidCharacterContext(at(1, 83) + "," + badValue("_") + "," + badValue("0x1") + "," +
                                     pair("0x1", ")") + "," + pair("0x1", ")") + "," + pair("0x1", "("))},
    {"invalid character right after the experts clause",
     block("", "(SystemAPIDevices (experts (x) 0x1_a))"),
     zuerr::codes::kRegistrationInvalidCharacter,
     zutest::invalidCharacterContext(at(1, 97) + "," + badValue("_") + "," + badValue("0x1") + "," +
                                     pair("0x1", ")") + "," + pair("0x1", ")") + "," + pair("0x1", "("))},
    {"invalid character inside the experts clause",
     block("", "(SystemAPIDevices (experts (x_y) 0x1))"),
     zuerr::codes::kRegistrationInvalidCharacter,
     zutest::invalidCharacterContext(at(1, 94) + "," + badValue("_") + "," + pair("x", ")") + "," +
                                     pair("x", ")") + "," + pair("x", ")") + "," + pair("x", "("))},
    {"lone slash between clauses",
     "(driverRegistration ((version 1) / (namesToMatch (a))",
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 35) + "," + pair(" ", "/") + "," + pair("(", ")") + "," + pair("(", "("))},
    {"lone slash at the top",
     "/x",
     zuerr::codes::kRegistrationSyntax,
     syntaxContext(at(1, 2) + "," + pair("x", "/") + "," + pair("x", "("))},
};

TEST(MirParserErrors, Table) {
  for (const ParseErrorCase& c : kParseErrorCases) {
    Parsed parsed({c.text});
    EXPECT_EQ(parsed.status.code, c.code) << c.name;
    EXPECT_EQ(zutest::withoutLocation(parsed.status.contextText()), c.context) << c.name;
  }
}

// Records are added as they are read, not when a block is complete. The keyword Version ends the
// product list with a syntax error, yet 0x1 and 0x2 and the samplex flag remain, so a caller must
// look at the status before using the results.
TEST(MirParserErrors, KeepWhatWasAddedBeforeTheFailureAndStopAtAnEarlierError) {
  Parsed parsed({block("", "(SamplexDevices (0x1 a 0x2 b Version))")});
  EXPECT_EQ(parsed.status.code, zuerr::codes::kRegistrationSyntax);
  EXPECT_EQ(zutest::render(parsed.registrations, parsed.names),
            (std::vector<std::string>{"0x1 S [drv] - - 'a' -", "0x2 S [drv] - - 'b' -"}));
  EXPECT_TRUE(parsed.samplex);

  MirParser parser;
  Registrations registrations;
  NameTable names;
  std::vector<uint32_t> experts;
  bool s = true, d = true, a = true;
  // With an error already in the status, the parse must return before touching anything: the flags
  // are not even cleared, and no context is attached to the earlier error.
  zuerr::Status failed(-5);
  parser.parse(kExample, registrations, names, experts, s, d, a, failed);
  EXPECT_TRUE(registrations.empty());
  EXPECT_EQ(names.size(), 0u);
  EXPECT_TRUE(s && d && a);
  EXPECT_EQ(failed.context, nullptr);
}

TEST(NameTable, KeepsTheFirstFormAndIndexOrder) {
  NameTable names;
  // The literal is split because a hex escape takes every hex digit that follows, and the letter e
  // is one. The sharp s folds to ss, which is why STRASSE below gets index 0 again.
  EXPECT_EQ(names.add("Stra\xC3\x9F" "e"), 0u);
  EXPECT_EQ(names.add("b"), 1u);
  EXPECT_EQ(names.add("STRASSE"), 0u);
  // The empty text is a name like others and takes up an index of its own.
  EXPECT_EQ(names.add(""), 2u);
  EXPECT_EQ(names.add("B"), 1u);
  EXPECT_EQ(names.add("\xC3\x84"), 3u);
  EXPECT_EQ(names.add("\xC3\xA4"), 3u);
  EXPECT_EQ(names.at(0), "Stra\xC3\x9F" "e");
  EXPECT_EQ(names.size(), 4u);
  EXPECT_FALSE(names.contains(4));
}

// The two comparisons must return equal results for each ordered pair, including a text with
// itself, so swapped arguments are covered too. If they differed, names sorted by one and looked
// up by the other could be missed.
TEST(NameOrder, AgreesWithCompareNoCaseOnEveryKindOfText) {
  // The bracket and the underscore lie between the upper and lower case letters in ASCII, so their
  // place shows whether letters are folded up or down. The sharp s folds to two letters and the
  // long s (C5 BF) to a plain s, which makes texts of different byte length equal.
  const char* texts[] = {"", "a", "A", "ab", "aB", "B", "b-", "Model-100", "model-1000", "z", "[", "_",
                         "strasse", "STRA\xC3\x9F" "E", "\xC5\xBF" "amplex", "Samplex", "\xC3\x84", "\xC3\xA4x"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      EXPECT_EQ(compareNames(a, b), zuhtl::compareNoCase(a, b)) << a << " / " << b;
    }
  }
}

}  // namespace
