// SPDX-License-Identifier: MIT
#include "platform/compareNoCase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using zuhtl::compareNoCase;

// Heap copies of exact size, so AddressSanitizer reports any read past the
// terminator or past the end pointer.
std::unique_ptr<char[]> terminatedCopy(const std::string& s) {
    auto buf = std::make_unique<char[]>(s.size() + 1);
    std::memcpy(buf.get(), s.c_str(), s.size() + 1);
    return buf;
}

std::unique_ptr<char[]> unterminatedCopy(const std::string& s) {
    auto buf = std::make_unique<char[]>(s.size());
    std::memcpy(buf.get(), s.data(), s.size());
    return buf;
}

struct Case {
    const char* name;
    std::string a;
    std::string b;
    int32_t expected;
};

// Every case runs through both variants and in both orders.
void checkCase(const Case& c) {
    SCOPED_TRACE(c.name);
    const auto ta = terminatedCopy(c.a);
    const auto tb = terminatedCopy(c.b);
    EXPECT_EQ(compareNoCase(ta.get(), tb.get()), c.expected);
    EXPECT_EQ(compareNoCase(tb.get(), ta.get()), -c.expected);

    const auto ua = unterminatedCopy(c.a);
    const auto ub = unterminatedCopy(c.b);
    const char* aEnd = ua.get() + c.a.size();
    const char* bEnd = ub.get() + c.b.size();
    EXPECT_EQ(compareNoCase(ua.get(), aEnd, ub.get(), bEnd), c.expected);
    EXPECT_EQ(compareNoCase(ub.get(), bEnd, ua.get(), aEnd), -c.expected);
    // Hash indexes rely on it: texts equal after folding hash alike.
    if (c.expected == 0) {
        EXPECT_EQ(zuhtl::hashNoCase(ua.get(), aEnd), zuhtl::hashNoCase(ub.get(), bEnd));
    }
}

TEST(CompareNoCase, FoldsAndOrders) {
    const Case cases[] = {
        {"identical", "zuDMM", "zuDMM", 0},
        {"ASCII case", "Driver-X", "dRIVER-x", 0},
        {"A-umlaut capital vs small", "\xC3\x84", "\xC3\xA4", 0},
        {"sharp s expands to ss", "strasse", "stra\xC3\x9F" "e", 0},
        {"sharp s vs st", "\xC3\x9F", "st", -1},
        {"sharp s vs single s", "\xC3\x9F", "s", 1},
        {"ligature fi", "\xEF\xAC\x81", "fi", 0},
        {"ligature ffi, three code points", "\xEF\xAC\x83x", "FFIX", 0},
        {"dotted capital I", "\xC4\xB0", "i\xCC\x87", 0},
        {"Greek capital not folded", "\xCE\x91", "\xCE\xB1", -1},
        {"micro sign folds to mu", "\xC2\xB5", "\xCE\xBC", 0},
        {"Greek capital mu not folded", "\xCE\x9C", "\xC2\xB5", -1},
        {"empty vs empty", "", "", 0},
        {"empty first", "", "a", -1},
        {"prefix first", "abc", "ABCd", -1},
        {"B after a", "B", "a", 1},
        {"B... after a...", "Bank", "apple", 1},
        {"folded value, not bytes", "\xC3\x84", "\xC3\xA0", 1},
        {"last of Latin range", "\xC8\xB2", "\xC8\xB3", 0},
        {"past Latin range", "\xC9\x86", "\xC9\x87", -1},
        {"Latin Extended Additional", "\xE1\xB8\x80", "\xE1\xB8\x81", 0},
        {"long s with dot folds", "\xE1\xBA\x9B", "\xE1\xB9\xA1", 0},
        {"past Extended Additional range", "\xE1\xBA\xA0", "\xE1\xBA\xA1", -1},
        {"capital sharp s not folded", "\xE1\xBA\x9E", "ss", 1},
        {"Roman numeral", "\xE2\x85\xA0", "\xE2\x85\xB0", 0},
        {"circled letter", "\xE2\x92\xB6", "\xE2\x93\x90", 0},
        {"fullwidth letter", "\xEF\xBC\xA1", "\xEF\xBD\x81", 0},
        {"four-byte character", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF", 1},
        {"stray continuation byte is its own value", "\xB5", "\xCE\xBC", 0},
        {"byte 0xF8 is its own value", "\xF8", "\xC3\xB8", 0},
        {"over-long form decodes", "\xC1\x81", "a", 0},
        {"continuation bytes not checked", "\xC3" "A", "\xC3\xA1", 0},
    };
    for (const Case& c : cases) checkCase(c);
}

// ASCII compares and hashes eight bytes at a time: texts equal after folding
// must still hash alike when a character of several bytes, or one folding
// to several code points, moves the rest against the words.
TEST(CompareNoCase, LongTextsAcrossWords) {
    const Case cases[] = {
        {"ASCII over several words", "Registration-Driver-Name-X", "REGISTRATION-driver-name-x", 0},
        {"long s after seven bytes", "abcdefg\xC5\xBF" "tuvwxyz", "ABCDEFGSTUVWXYZ", 0},
        {"ligature across the eighth byte", "1234567\xEF\xAC\x81" "le-and-more", "1234567FILE-AND-MORE", 0},
        {"non-ASCII first, then words of ASCII", "\xC3\x84" "bcdefghijklmnop", "\xC3\xA4" "BCDEFGHIJKLMNOP", 0},
        {"sharp s in the second word", "abcdefghstra\xC3\x9F" "e", "ABCDEFGHSTRASSE", 0},
        {"Roman numeral at a word's end", "abcdefg\xE2\x85\xA0", "ABCDEFG\xE2\x85\xB0", 0},
        {"difference in the second word", "abcdefghij", "ABCDEFGHIK", -1},
        {"letters before and after Z's neighbours", "@AZ[`az{", "@az[`AZ{", 0},
        {"bracket after Z is no letter", "ABCDEFG[", "abcdefg{", -1},
        {"longer by one after a whole word", "abcdefgh", "ABCDEFGHI", -1},
    };
    for (const Case& c : cases) checkCase(c);
}

// A cut-off character decodes from the bytes present, the missing ones as if
// their low six bits were 0.
TEST(CompareNoCase, TruncatedSequenceAtEnd) {
    const Case cases[] = {
        {"two-byte cut after lead", "a\xC3", "a\xC3\x80", 0},
        {"cut character after its prefix", "a\xC3", "a", 1},
        {"three-byte cut after two", "\xE2\x82", "\xE2\x82\x80", 0},
        {"three-byte cut after lead", "x\xE2", "x\xE2\x80\x80", 0},
        {"four-byte cut after two", "\xF0\x9F", "\xF0\x9F\x80\x80", 0},
        {"four-byte cut after lead", "\xF0", "\xF0\x80\x80\x80", 0},
        {"both cut", "\xF0\x9F\x98", "\xE2", 1},
    };
    for (const Case& c : cases) checkCase(c);
}

TEST(CompareNoCase, TerminatorEndsACutOffCharacter) {
    // Bytes after the terminator must not join the character.
    const char a[] = "\xE2\0\x82\x80";
    EXPECT_EQ(compareNoCase(a, "\xE2\x80\x80"), 0);
    EXPECT_EQ(compareNoCase(a, "\xE2\x80\x82"), -1);
}

TEST(CompareNoCase, BoundedVariantTakesZeroBytesAsText) {
    const char a[] = "\xE2\0\x82";
    const char b[] = "\xE2\x80\x82";
    EXPECT_EQ(compareNoCase(a, a + 3, b, b + 3), 0);

    const char c[] = "a\0b";
    const char d[] = "A\0B";
    EXPECT_EQ(compareNoCase(c, c + 3, d, d + 3), 0);
    EXPECT_EQ(compareNoCase(c, c + 2, d, d + 3), -1);

    // Bytes past the end pointer are not part of the text.
    const char e[] = "abcDEF";
    EXPECT_EQ(compareNoCase(e, e + 3, d, d + 1), 1);
    EXPECT_EQ(compareNoCase(e, e + 1, d, d + 1), 0);
}

}  // namespace
