// SPDX-License-Identifier: MIT
#include "zuxlator/ExplanationFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/SafeFile.h"
#include "support/ContextText.h"
#include "support/OddFiles.h"
#include "support/TempRoot.h"
#include "zuerr/Status.h"

namespace {

// Reads explanation files with parseFile, which streams a file and returns the text of the first
// definition of the wanted code. Each table row writes one file and compares either the
// description or the failure's debug object. Separate tests cover files that can't be opened, a
// file above the size limit for files read whole, long lines inside definitions that are passed
// over, and a status that already holds an error.
constexpr const char* kHead = "<?xml version=\"1.0\">\n<zudocument>\n";

// description is a bare pointer, so longer texts must live in constants that outlast the rows, as
// kLongLine and kManyLines do.
struct FileCase {
  const char* name;
  std::string content;
  int32_t code;
  const char* description;
  const char* failure;  // the "zuxlator_debug" object, or null for success
};

std::string withHead(const std::string& body) { return kHead + body; }

class ParseFile : public testing::TestWithParam<FileCase> {};

TEST_P(ParseFile, DescriptionOrFailure) {
  const FileCase& c = GetParam();
  zutest::TempRoot root;
  root.write("SYSTEM/errors/x.txt", c.content);
  // Starting with "stale" proves that parseFile empties the description when it finds nothing.
  std::string description = "stale";
  zuerr::Status status;
  zuxlator::parseFile("C:\\ZU-RT\\SYSTEM\\errors\\x.txt", c.code, description, status);
  // A code that isn't in the file is no failure: such rows expect code 0 and an empty description.
  if (c.failure == nullptr) {
    EXPECT_EQ(status.code, 0) << status.contextText();
    EXPECT_EQ(description, c.description);
  } else {
    EXPECT_EQ(status.code, -52006);
    EXPECT_EQ(zutest::withoutLocation(status.contextText()),
              std::string("{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":") +
                  c.failure + "}");
  }
}

// Exactly one piece long. In LongLineReadInPieces the "</zuerror>" behind it therefore starts a
// piece of its own and ends the definition, although it is in the middle of a line.
const std::string kLongLine(1023, 'x');

// Many CR LF line ends at every offset, so some fall across the blocks the
// file is read in; a lone CR stays a character; a CR LF right at the 1023rd
// character of a piece is its line end.
struct ManyLines {
  std::string content = "<?xml version=\"1.0\">\r\n<zudocument>\r\n<zuerror code=\"3\">\r\n";
  std::string description;
  ManyLines() {
    for (int i = 0; i < 3000; ++i) {
      // The dashes vary from 0 to 36, so line ends don't fall at regular distances. The 3000 lines
      // add up to about 86,000 bytes.
      const std::string line = "line " + std::string(static_cast<size_t>(i % 37), '-') + std::to_string(i);
      content += line + "\r\n";
      description += line + "\n";
    }
    // After 1022 characters the CR is the 1023rd, so the LF belonging to it lies just beyond the
    // piece. The pair must still read as one line end.
    content += "a\rb\r\n" + std::string(1022, 'y') + "\r\nlast\r\n</zuerror>\r\n";
    description += "a\rb\n" + std::string(1022, 'y') + "\nlast";
  }
};
const ManyLines kManyLines;

// Codes follow C's prefixes: "0x1F" is 31 and "010" is 8. Line breaks at the end of a description
// are dropped, so "line one\nline two\n\n" loses both, but a text made only of breaks keeps them.
// In the failures, sscanf is 0 when "abc" matches no number and -1 when the input ends before one.
// A definition still open at the end of the file is an error even if its code, 9, is not the one
// wanted. The row with a NUL gives its length, 5, because a plain literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFile,
    testing::Values(
        FileCase{"UpperCaseHeaderWithEncoding",
                 "<?XML VERSION=\"1.0\" encoding=\"windows-1252\"?>\n<ZUDOCUMENT>\n"
                 "<ZUERROR CODE=\"-250206\">\nThe driver\n</ZUERROR>\n",
                 -250206, "The driver", nullptr},
        FileCase{"BlankFirstLineIgnored", "\n<zudocument>\n<zuerror code=\"5\">\nx\n</zuerror>\n", 5, "", nullptr},
        FileCase{"WrongSecondLineIgnored", "<?xml version=\"1.0\">\n<zudoc>\n<zuerror code=\"5\">\nx\n</zuerror>\n",
                 5, "", nullptr},
        FileCase{"FirstDefinitionWins",
                 withHead("<zuerror code=\"7\">\nfirst\n</zuerror>\n<zuerror code=\"7\">\nsecond\n</zuerror>\n"), 7,
                 "first", nullptr},
        FileCase{"HexadecimalCode", withHead("<zuerror code=\"0x1F\">\nthirty-one\n</zuerror>\n"), 31,
                 "thirty-one", nullptr},
        FileCase{"OctalCode", withHead("<zuerror code=\"010\">\neight\n</zuerror>\n"), 8, "eight", nullptr},
        FileCase{"TwoLinesJoined", withHead("<zuerror code=\"-1\">\nline one\nline two\n\n</zuerror>\n"), -1,
                 "line one\nline two", nullptr},
        FileCase{"CrLfReadsAsLf",
                 "<?xml version=\"1.0\">\r\n<zudocument>\r\n<zuerror code=\"-1\">\r\na\r\nb\r\n</zuerror>\r\n", -1,
                 "a\nb", nullptr},
        FileCase{"OnlyLineBreaksKept", withHead("<zuerror code=\"3\">\n\n\n</zuerror>\n"), 3, "\n\n", nullptr},
        FileCase{"OtherCodeNotFound", withHead("<zuerror code=\"3\">\nthree\n</zuerror>\n"), 4, "", nullptr},
        FileCase{"CommentHidesDefinition",
                 withHead("<zucomment>\n<zuerror code=\"3\">\nhidden\n</zuerror>\n</zucomment>\n"
                          "<zuerror code=\"4\">\nfour\n</zuerror>\n"),
                 3, "", nullptr},
        FileCase{"EndOfDocumentStopsReading",
                 withHead("</zudocument>\n<zuerror code=\"3\">\nafter\n</zuerror>\n"), 3, "", nullptr},
        FileCase{"EndWithoutEndOfDocument", withHead("free text\n<unknown>\n"), 3, "", nullptr},
        FileCase{"LongLineReadInPieces",
                 withHead("<zuerror code=\"3\">\n" + kLongLine + "</zuerror> rest\n"), 3, kLongLine.c_str(),
                 nullptr},
        FileCase{"CrLfAcrossReadBlocks", kManyLines.content, 3, kManyLines.description.c_str(), nullptr},
        FileCase{"CodeNotANumber", withHead("<zuerror code=\"abc\">\nx\n</zuerror>\n"), 3, "",
                 "{\"debug\":\"Could not successfully read the status data!\",\"sscanf\":0}"},
        FileCase{"NothingAfterOpening", withHead("<zuerror code=\"\n"), 3, "",
                 "{\"debug\":\"Could not successfully read the status data!\",\"sscanf\":-1}"},
        FileCase{"EndOfFileInsideOtherDefinition", withHead("<zuerror code=\"9\">\nnine\n"), 3, "",
                 "{\"debug\":\"Bad explanation file. Could not find the end of the status code definition !\"}"},
        FileCase{"LineStartingWithNul", withHead(std::string("\0bad\n", 5)), 3, "",
                 "{\"debug\":\"Bad explanation file. Unidentified section heading !\"}"}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(ParseFile, MissingFileNamesThePath) {
  zutest::TempRoot root;
  std::string description;
  zuerr::Status status;
  zuxlator::parseFile("C:\\ZU-RT\\SYSTEM\\errors\\none.txt", 1, description, status);
  EXPECT_EQ(status.code, -52006);
  EXPECT_EQ(zutest::withoutLocation(status.contextText()),
            "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":\"Could not open "
            "status explanations file\",\"path\":\"" +
                (root / "SYSTEM/errors/none.txt").string() + "\"}}");
}

// Named like an explanation file: refused at once, never waited on.
TEST(ParseFile, WhatIsNoRegularFileCannotBeOpened) {
  zutest::TempRoot root;
  // Opening a FIFO for reading normally blocks until a writer comes, so an ordinary open would
  // hang this test.
  zutest::makeFifo(root / "SYSTEM/errors/fifo.txt");
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"fifo", "not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string description;
    zuerr::Status status;
    zuxlator::parseFile(std::string("C:\\ZU-RT\\SYSTEM\\errors\\") + c.name + ".txt", 1, description, status);
    EXPECT_EQ(status.code, -52006);
    // Unlike a missing file, this one also reports a "reason".
    EXPECT_EQ(zutest::withoutLocation(status.contextText()),
              "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":"
              "\"Could not open status explanations file\",\"path\":\"" +
                  (root / "SYSTEM/errors").string() + "/" + c.name + ".txt\",\"reason\":\"" + c.reason + "\"}}");
  }
}

// Explanation files are streamed, so one larger than the bound of the files
// read whole is still searched to its end.
TEST(ParseFile, ALargeFileIsSearchedToItsEnd) {
  zutest::TempRoot root;
  std::string text = kHead;
  // The filler is made of comments, so nothing can match before the definition at the end. Its
  // lines of 1000 characters stay below the length at which lines are cut.
  const std::string filler = "<zucomment>\n" + std::string(1000, 'c') + "\n</zucomment>\n";
  while (text.size() <= zufile::kConfigurationFileLimit) text += filler;
  text += "<zuerror code=\"9\">\nfound at the end\n</zuerror>\n";
  root.write("SYSTEM/errors/large.txt", text);
  std::string description;
  zuerr::Status status;
  zuxlator::parseFile("C:\\ZU-RT\\SYSTEM\\errors\\large.txt", 9, description, status);
  EXPECT_EQ(status.code, 0) << status.contextText();
  EXPECT_EQ(description, "found at the end");
}

// Definitions passed over are cut into pieces as the wanted one is: the
// piece after the 1023rd character of a long line is a line start of its
// own, and here ends the definition passed over. Each block puts that long
// line at another offset of the blocks the file is read in, after lines
// of every length, some with '<' inside.
TEST(ParseFile, PassingOverADefinitionCutsLongLinesIntoPiecesToo) {
  zutest::TempRoot root;
  std::string text = "<?xml version=\"1.0\">\r\n<zudocument>\r\n";
  constexpr int kBlocks = 60;
  for (int k = 0; k < kBlocks; ++k) {
    text += "<zuerror code=\"" + std::to_string(2000 + k) + "\">\r\n";
    // The number of lines grows from 40 in the first block to 453 in the last, which moves each
    // long line to a different offset.
    for (int i = 0; i < 40 + k * 7; ++i) {
      text += std::string(static_cast<size_t>((i * 13 + k) % 61), 'a') + (i % 5 == 0 ? " a<b " : "") + "\r\n";
    }
    const std::string code = std::to_string(1000 + k);
    // For k = 0 the definition of 2000 ends behind the 1023 z's, and 1000 then gives "right 1000".
    // If the line weren't cut there, the opening of 1000 would be swallowed as text of 2000, the
    // next "</zuerror>" would end 2000, and the lookup would arrive at "wrong".
    text += std::string(1023, 'z') + "</zuerror>\r\n<zuerror code=\"" + code + "\">\r\nright " + code +
            "\r\n</zuerror>\r\n</zuerror>\r\n<zuerror code=\"" + code + "\">\r\nwrong\r\n</zuerror>\r\n";
  }
  root.write("SYSTEM/errors/pieces.txt", text);
  // In a shorter text the long lines might no longer meet the edges of read blocks, and the test
  // would pass without checking them.
  ASSERT_GT(text.size(), 3u * 65536);
  for (int k = 0; k < kBlocks; ++k) {
    std::string description;
    zuerr::Status status;
    // Each call starts at the top of the file, so code 1000 + k is reached only after all the
    // definitions of the k blocks before it have been passed over.
    zuxlator::parseFile("C:\\ZU-RT\\SYSTEM\\errors\\pieces.txt", 1000 + k, description, status);
    EXPECT_EQ(status.code, 0) << status.contextText();
    EXPECT_EQ(description, "right " + std::to_string(1000 + k));
  }
}

TEST(ParseFile, EarlierErrorIsKept) {
  zutest::TempRoot root;
  std::string description = "stale";
  zuerr::Status status(-1);
  zuxlator::parseFile("C:\\ZU-RT\\SYSTEM\\errors\\none.txt", 1, description, status);
  EXPECT_EQ(status.code, -1);
  // No context was attached, so the missing file left no trace in the status.
  EXPECT_EQ(status.context, nullptr);
  // The description is emptied even when an earlier error keeps the file from being read.
  EXPECT_EQ(description, "");
}

}  // namespace
