// SPDX-License-Identifier: MIT
#include "zuxlator/Json1Formatter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ContextText.h"
#include "zuerr/ContextWriter.h"
#include "support/TempRoot.h"
#include "XlatorTestSupport.h"

namespace {

// Both arguments are pasted in as raw JSON, and more must bring its own leading comma.
// scripted("{}", ",\"nested_error\":5") puts nested_error between the translator and an empty
// json1 object.
std::string scripted(const std::string& json1, const std::string& more = "") {
  return "{\"translator\":\"mxlator_zuVarnok\"" + more + ",\"json1\":" + json1 + "}";
}

// The key is put in quotes here but the value is not, so a string value must carry its own quotes.
// item("A", "3") therefore makes a number, which ValueNotAString relies on.
std::string item(const std::string& key, const std::string& value, const std::string& type = "usage") {
  return "{\"type\":\"" + type + "\",\"key\":\"" + key + "\",\"value\":" + value + "}";
}

struct FormatCase {
  const char* name;
  std::string context;
  // A sum of 1 for the static text, 2 for dynamic items, 4 for debug items and 8 for nested
  // errors. So 11 is everything but debug, and 15 is all four.
  unsigned flags;
  // Compared for failures too. A bad nested_error leaves what was written before it, such as
  // "static -1" and a blank line, while a bad dynamic item leaves the output empty.
  std::string text;
  int32_t code;         // of the result
  // Ignored when code is 0.
  std::string failure;  // "zuxlator_debug" members, for a failure
};

class RawText : public testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    root.write("SYSTEM/errors/English/en.txt", zutest::explanationFile(-1, "from the explanation file"));
    session = zuxlator::Session::create(&result);
  }
  void TearDown() override { zuxlator::Session::destroy(session); }

  zutest::TempRoot root;
  zutest::StandInScripted standIn;
  zuerr::Status result;
  zuxlator::Session* session = nullptr;
};

TEST_P(RawText, Layout) {
  const FormatCase& c = GetParam();
  const zuerr::Status status = zutest::statusWith(-1, c.context);
  zuhtl::BasicString out;
  // The status that create() filled is passed on, and an error already in it would turn this call
  // into a no-op, as the RawTextEntry test shows.
  zuxlator::json1::translateErrStatusToRawText(session, status, 0, c.flags, &out, result);
  EXPECT_EQ(std::string(out.view()), c.text);
  EXPECT_EQ(result.code, c.code);
  if (c.code != 0) {
    // File and line are cut out before comparing; FailureLocationTest.cpp checks them.
    EXPECT_EQ(zutest::withoutLocation(result.contextText()),
              "{\"error_constant\":\"zuapalerr_invalidParameter\",\"zuxlator_debug\":{" + c.failure + "}}");
  }
}

// Two dynamic items and one debug item, so flags 11 and 15 give different texts for the same
// context.
const std::string kExample = scripted("{\"dynamic\":[" + item("Property", "\"0x00000013\"") + "," +
                                      item("Max Index", "\"3\"") + "],\"debug\":[" + item("File", "\"x.cpp\"") +
                                      "]}");
// A complete error with its own code, translator and json1 part, used as the value of
// nested_error.
const std::string kNested = "{\"code\":-250206,\"translator\":\"mxlator_zuVarnok\",\"json1\":{\"dynamic\":[" +
                            item("K", "\"v\"") + "],\"debug\":[" + item("D", "\"d\"") + "]}}";
const std::string kBy = "\"translator\":\"mxlator_zuVarnok\"";
// The good item ahead of the 7 shows that a late failure discards the items before it as well. The
// failure text quotes the json1 object from this array to its end, hence the extra closing brace
// in the expected value.
const std::string kBadArray = "[" + item("A", "\"x\"") + ",7]";

// Sections are separated by a blank line, and items within one go on lines of their own. Each
// nesting level indents by three spaces, including blank lines inside the nested text. In
// NestedArrayAndDeeper, -2 and -4 are elements of the array and get three spaces, while -3 sits
// inside -2 and gets six. The blank lines that set nested errors apart there carry no indent.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawText,
    testing::Values(
        FormatCase{"TheExample", kExample, 11, "static -1\n\nProperty: 0x00000013\nMax Index: 3", 0, ""},
        FormatCase{"WithDebugItems", kExample, 15, "static -1\n\nProperty: 0x00000013\nMax Index: 3\n\nFile: x.cpp", 0,
                   ""},
        FormatCase{"StaticOnly", kExample, 1, "static -1", 0, ""},
        FormatCase{"NoContextUsesTheDefaultTranslator", "", 11, "from the explanation file", 0, ""},
        FormatCase{"EmptyTranslatorUsesTheDefault", "{\"translator\":\"\"}", 15, "from the explanation file", 0, ""},
        FormatCase{"ValuesJoined", scripted("{\"dynamic\":[" + item("Pair", "[\"a\",\"b\"]") + "]}"), 11,
                   "static -1\n\nPair: a, b", 0, ""},
        FormatCase{"EmptyItemIsALineFeed",
                   scripted("{\"dynamic\":[" + item("A", "\"x\"") + ",{\"type\":\"empty\"}," + item("B", "\"y\"") +
                            "]}"),
                   11, "static -1\n\nA: x\n\nB: y", 0, ""},
        FormatCase{"ElaborationFollowsWithoutABreak",
                   scripted("{\"dynamic\":[" + item("A", "\"x\"") + ",{\"type\":\"elaboration\",\"value\":\" more\"}]}"),
                   11, "static -1\n\nA: x more", 0, ""},
        FormatCase{"HeaderHasNoKey", scripted("{\"dynamic\":[{\"type\":\"header\",\"value\":\"Details\"}]}"), 11,
                   "static -1\n\nDetails", 0, ""},
        FormatCase{"EscapesDecoded", scripted("{\"dynamic\":[" + item("K\\u00e9y", "\"\\\"q\\\" \\u00e9\"") + "]}"),
                   11, "static -1\n\nK\xC3\xA9y: \"q\" \xC3\xA9", 0, ""},
        FormatCase{"DynamicEmptyObject", scripted("{\"dynamic\":{}}"), 11, "static -1", 0, ""},
        FormatCase{"NestedObjectIndented", scripted("{\"dynamic\":[" + item("A", "\"x\"") + "]}",
                                                    ",\"nested_error\":" + kNested),
                   11, "static -1\n\nA: x\n\n   static -250206\n   \n   K: v", 0, ""},
        FormatCase{"NestedWithDebug", scripted("{}", ",\"nested_error\":" + kNested), 15,
                   "static -1\n\n   static -250206\n   \n   K: v\n   \n   D: d", 0, ""},
        FormatCase{"NestedArrayAndDeeper",
                   scripted("{}", ",\"nested_error\":[{\"code\":-2," + kBy + ",\"nested_error\":{\"code\":-3," + kBy +
                                          "}},{\"code\":-4," + kBy + "}]"),
                   11, "static -1\n\n   static -2\n\n      static -3\n\n   static -4", 0, ""},
        FormatCase{"NestedIgnoredWithoutFlag8", scripted("{}", ",\"nested_error\":" + kNested), 3, "static -1", 0,
                   ""},
        FormatCase{"NestedNumber", scripted("{}", ",\"nested_error\":5"), 11, "static -1\n\n", -52005,
                   "\"translateErrStatusToFormattedText\":\"nested_error contains invalid json type\",\"json\":" +
                       zuerr::ContextWriter::quote(scripted("{}", ",\"nested_error\":5")) + ",\"jsonz_type\":3"},
        FormatCase{"NestedArrayWithAString", scripted("{}", ",\"nested_error\":[{\"code\":-2," + kBy + "},\"x\"]"), 11,
                   "static -1\n\n   static -2\n\n", -52005,
                   "\"translateErrStatusToFormattedText\":\"nested_error contains invalid json type on one of the "
                   "element\",\"json\":" +
                       zuerr::ContextWriter::quote(scripted("{}", ",\"nested_error\":[{\"code\":-2," + kBy + "},\"x\"]")) +
                       ",\"invalid json_type\":4"},
        FormatCase{"ValueNotAString", scripted("{\"dynamic\":[" + item("A", "3") + "]}"), 11, "", -52005,
                   "\"formatDynamicReportItems\":\"json1 dynamic object invalid. value can only be string\","
                   "\"value type\":3"},
        FormatCase{"ItemNotAnObject", scripted("{\"dynamic\":" + kBadArray + "}"), 11, "", -52005,
                   "\"formatDynamicReportItems\":\"json1 dynamic object invalid. each array item must be an "
                   "object\",\"json1DynamicObjectBegin\":" +
                       zuerr::ContextWriter::quote(kBadArray + "}")}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(RawTextEntry, CodeZeroOrEarlierErrorWritesNothing) {
  zutest::TempRoot root;
  zuerr::Status result;
  zuxlator::Session* session = zuxlator::Session::create(&result);
  zuhtl::BasicString out;
  // The context names a translator, so it is the zero code that keeps the output empty.
  const zuerr::Status success = zutest::statusWith(0, "{\"translator\":\"zuxlator_default\"}");
  zuxlator::json1::translateErrStatusToRawText(session, success, 0, 15, &out, result);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(result.code, 0);
  // A result that already holds an error must come back unchanged, with no text written.
  zuerr::Status failed(-9);
  zuxlator::json1::translateErrStatusToRawText(session, zutest::statusWith(-1, ""), 0, 15, &out, failed);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(failed.code, -9);
  zuxlator::Session::destroy(session);
}

// Carriage returns and line feeds go in whatever mix they appear, but a break between other
// characters stays: "ab\ncd" keeps its middle one. Text made of breaks alone becomes empty.
TEST(RawTextEntry, TrimsLineBreaksAtBothEnds) {
  zuerr::Status result;
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"\r\n\nab\ncd\r\n\n", "ab\ncd"}, {"\n\r\n", ""}, {"x", "x"}, {"", ""}};
  for (const auto& c : cases) {
    zuhtl::BasicString text(c.in, result);
    zuxlator::json1::trimLineBreaks(text, result);
    EXPECT_EQ(std::string(text.view()), c.out);
  }
}

}  // namespace
