// SPDX-License-Identifier: MIT
#include "zuxlator/JsonScanner.h"

#include <gtest/gtest.h>

#include <string>

namespace json = zuxlator::json;

namespace {

struct ScanCase {
  const char* text;
  int type;
  // Counted in bytes, so a two-byte UTF-8 letter in quotes gives 4. Invalid cases hold 0, which is
  // not compared because there is no end pointer.
  size_t consumed;  // characters up to the end of the value
};

class ScanValue : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanValue, TypeAndExtent) {
  const ScanCase& c = GetParam();
  json::ValueInfo info;
  // The value must start at the first character, so " 1" is invalid. What follows the value is not
  // looked at: "true," ends after 4 and "-12.5e+3x" after 8.
  const char* end = json::scanValue(c.text, info);
  EXPECT_EQ(info.type, c.type) << c.text;
  if (c.type == json::kInvalid) {
    EXPECT_EQ(end, nullptr) << c.text;
  } else {
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
  }
}

// A lone "-" and "1." count as numbers here, while "1e" does not. Containers are checked
// throughout, so a trailing comma, a missing colon or a key that is no string makes the whole
// value invalid. In strings, a raw control character such as a tab and an unknown escape do the
// same.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanValue,
    testing::Values(ScanCase{"null", json::kNull, 4}, ScanCase{"true,", json::kBoolean, 4},
                    ScanCase{"false", json::kBoolean, 5}, ScanCase{"-", json::kNumber, 1},
                    ScanCase{"1.", json::kNumber, 2}, ScanCase{"-12.5e+3x", json::kNumber, 8},
                    ScanCase{"\"a\\u00e9\\n\"", json::kString, 11},
                    ScanCase{"\"\xC3\xA9\"", json::kString, 4},
                    ScanCase{"{ \"a\" : [1, {\"b\":null}] }", json::kObject, 25},
                    ScanCase{"[]", json::kArray, 2}, ScanCase{"{}", json::kObject, 2},
                    ScanCase{"{\"a\":1,}", json::kInvalid, 0}, ScanCase{"[1,]", json::kInvalid, 0},
                    ScanCase{"\"a\tb\"", json::kInvalid, 0}, ScanCase{"\"\\x\"", json::kInvalid, 0},
                    ScanCase{"\"\\u12g4\"", json::kInvalid, 0}, ScanCase{"\"open", json::kInvalid, 0},
                    ScanCase{"{\"a\" 1}", json::kInvalid, 0}, ScanCase{"[1 2]", json::kInvalid, 0},
                    ScanCase{"{1:2}", json::kInvalid, 0}, ScanCase{"True", json::kInvalid, 0},
                    ScanCase{"1e", json::kInvalid, 0}, ScanCase{" 1", json::kInvalid, 0},
                    ScanCase{"", json::kInvalid, 0}));

TEST(JsonScanner, ValueInformation) {
  json::ValueInfo info;
  json::scanValue("\"a\\\"b\"", info);
  // The extent leaves out the quotes and counts the escape undecoded: a, backslash, quote, b.
  EXPECT_EQ(info.extent, 4u);
  EXPECT_EQ(std::string(info.start, info.extent), "a\\\"b");
  json::scanValue("12.5", info);
  // For numbers the flag tells a fraction from a plain integer; for booleans it is the value
  // itself.
  EXPECT_EQ(info.flag, 1);
  json::scanValue("125", info);
  EXPECT_EQ(info.flag, 0);
  json::scanValue("false", info);
  EXPECT_EQ(info.flag, 0);
  json::scanValue("true", info);
  EXPECT_EQ(info.flag, 1);
  // A null text is accepted and reported as invalid, with kNoText as the extent.
  EXPECT_EQ(json::valueType(nullptr, info), nullptr);
  EXPECT_EQ(info.type, json::kInvalid);
  EXPECT_EQ(info.extent, static_cast<size_t>(json::kNoText));
  // Unlike scanValue, valueType skips leading white space.
  EXPECT_NE(json::valueType(" \t\r\n[ ]", info), nullptr);
  EXPECT_EQ(info.type, json::kArray);
}

TEST(JsonScanner, DeepNestingIsRejectedNotOverflowed) {
  // The brackets are never closed, so null would be right at a small depth too. What the size adds
  // is that the scan has to return instead of running out of stack.
  std::string deep(100000, '[');
  json::ValueInfo info;
  EXPECT_EQ(json::scanValue(deep.c_str(), info), nullptr);
  // A depth of 100 must still be accepted, which bounds how low a nesting limit may be set.
  std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_NE(json::scanValue(fine.c_str(), info), nullptr);
}

TEST(JsonScanner, FindMemberSearchesTopLevelOnly) {
  EXPECT_EQ(json::findMember("{\"a\":{\"translator\":\"x\"}}", "translator"), nullptr);
  const char* twice = "{\"translator\":\"x\",\"translator\":\"y\"}";
  // The first of two equal keys wins, and the result points at its value: one brace, twelve
  // characters of quoted key and a colon make 14.
  EXPECT_EQ(json::findMember(twice, "translator"), twice + 14);
  // The key is spelled with an escaped r, so keys have to be decoded before they are compared.
  const char* spaced = " { \"k\" : 5 , \"t\\u0072\" :  true }";
  const char* found = json::findMember(spaced, "tr");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found, 4), "true");
  EXPECT_EQ(json::findMember("{\"a\":1,\"b\"}", "c"), nullptr);
  EXPECT_EQ(json::findMember("[\"a\"]", "a"), nullptr);
  EXPECT_EQ(json::findMember("{}", ""), nullptr);
  // Invalid text before the member hides it; after it does not matter.
  EXPECT_EQ(json::findMember("{\"a\":tru,\"b\":1}", "b"), nullptr);
  // The search stops at its match, so the bad value behind it is not reached.
  EXPECT_NE(json::findMember("{\"b\":1,\"a\":tru}", "b"), nullptr);
}

TEST(JsonScanner, GetStringIsRaw) {
  size_t length = 99;
  const char* end = nullptr;
  const char* text = " \"a\\tb\" ,";
  const char* raw = json::getString(text, "dflt", &length, &end);
  EXPECT_EQ(std::string(raw, length), "a\\tb");
  // One past the closing quote: a space, two quotes and the four raw characters make 7.
  EXPECT_EQ(end, text + 7);
  // For a value that is no string, the default comes back with its own length, and the end pointer
  // is set to null.
  EXPECT_STREQ(json::getString("12", "dflt", &length, &end), "dflt");
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(end, nullptr);
  // A null default gives length 0, and the end argument may be left out.
  EXPECT_EQ(json::getString("12", nullptr, &length, nullptr), nullptr);
  EXPECT_EQ(length, 0u);
}

struct IntCase {
  const char* text;
  int32_t value;
  bool found;
};

class GetInt : public testing::TestWithParam<IntCase> {};

TEST_P(GetInt, Converts) {
  const IntCase& c = GetParam();
  // A non-null marker that is not dereferenced; getInt has to overwrite it with null when it finds
  // no number.
  const char* found = reinterpret_cast<const char*>(1);
  EXPECT_EQ(json::getInt(c.text, -7, &found), c.value) << c.text;
  EXPECT_EQ(found != nullptr, c.found) << c.text;
}

// Text without fraction or exponent is read as an integer with C prefixes, so "010" is 8, and it
// stops at the nearest limit when too large. Other numbers are cut toward zero, -3.9e1 giving -39,
// and become INT32_MIN when out of range. That is why 2147483647.5 gives INT32_MIN but
// 2147483647.0 gives INT32_MAX. A lone "-" scans as a number but has no value, so the default is
// returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetInt,
    testing::Values(IntCase{"12.7", 12, true}, IntCase{"-3.9e1", -39, true}, IntCase{"010", 8, true},
                    IntCase{"-250206", -250206, true}, IntCase{"\"12\"", -7, false},
                    IntCase{"-", -7, false}, IntCase{"null", -7, false}, IntCase{"1.", 1, true},
                    IntCase{"5e10", INT32_MIN, true}, IntCase{"99999999999", INT32_MAX, true},
                    IntCase{"-99999999999", INT32_MIN, true}, IntCase{"-0.5", 0, true}, IntCase{"2147483647.5", INT32_MIN, true},
                    IntCase{"-2147483648.0", INT32_MIN, true}, IntCase{"2147483647.0", INT32_MAX, true}));

TEST(JsonScanner, WalksArrays) {
  const char* text = " [ 1 , \"two\" ,[3] ]";
  std::string seen;
  for (const char* e = json::firstElement(text); e != nullptr;) {
    json::ValueInfo info;
    const char* end = json::scanValue(e, info);
    ASSERT_NE(end, nullptr);
    seen += std::to_string(info.type);
    // nextElement takes the end of the previous value, not its start, so each element must be
    // scanned before moving on.
    e = json::nextElement(end);
  }
  // The type numbers of a number, a string and an array, in that order.
  EXPECT_EQ(seen, "345");
  EXPECT_EQ(json::firstElement("[]"), nullptr);
  EXPECT_EQ(json::firstElement("[ ]"), nullptr);
  EXPECT_EQ(json::firstElement("{}"), nullptr);
  EXPECT_EQ(json::nextElement(" ]"), nullptr);
}

TEST(JsonScanner, ContainerEnd) {
  const char* text = "{\"a\":\"}\",\"b\":[1,{}]} tail";
  // The result is the closing bracket itself, not the place after it. The brace inside the string
  // "}" is not counted.
  EXPECT_EQ(json::containerEnd(text), text + 19);
  EXPECT_EQ(json::containerEnd(text + 13), text + 18);
  EXPECT_EQ(json::containerEnd(" {}"), nullptr);
  // The contents are checked on the way, so a member without a value gives null although the
  // brackets match.
  EXPECT_EQ(json::containerEnd("{\"a\":}"), nullptr);
  EXPECT_EQ(json::containerEnd("\"x\""), nullptr);
}

struct DecodeCase {
  const char* raw;
  const char* decoded;
};

class DecodeString : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeString, Decodes) {
  const DecodeCase& c = GetParam();
  const std::string raw = c.raw;
  // Decoding does not lengthen the text, so the raw size plus one for the NUL is enough. Filling
  // with X makes sure the terminator was written by the call.
  std::string out(raw.size() + 1, 'X');
  char* end = json::decodeString(raw.data(), raw.size(), out.data());
  EXPECT_EQ(*end, '\0');
  EXPECT_EQ(std::string(out.data(), end), c.decoded) << c.raw;
}

// The pair d83d, de00 joins into U+1F600, four bytes in UTF-8. Half a pair, a wrong partner or an
// escape cut short ends the decoding, and the text before it is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeString,
    testing::Values(DecodeCase{"plain", "plain"},
                    DecodeCase{"\\\"\\\\\\/\\b\\f\\n\\r\\t", "\"\\/\b\f\n\r\t"},
                    DecodeCase{"\\u0041\\u00e9\\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
                    DecodeCase{"\\ud83d\\ude00!", "\xF0\x9F\x98\x80!"},
                    DecodeCase{"a\\udc00b", "a"}, DecodeCase{"a\\ud83dxb", "a"},
                    DecodeCase{"a\\ud83d\\u0041", "a"}, DecodeCase{"cut\\u00", "cut"},
                    DecodeCase{"cut\\", "cut"}));

}  // namespace
