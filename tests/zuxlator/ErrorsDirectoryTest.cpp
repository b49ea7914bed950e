// SPDX-License-Identifier: MIT
#include "zuxlator/ErrorsDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ContextText.h"
#include "support/TempRoot.h"
#include "XlatorTestSupport.h"
#include "zuerr/Status.h"

namespace {

// Looks for the description of a code in the explanation files of a directory. directoryLookup
// searches one directory, while errorsDirectoryLookup starts with the subdirectory of a language
// and goes on to the errors directory. The tests pass Windows paths, create the files below a
// temporary root and expect failures to name the native path.
constexpr const char* kErrors = "C:\\ZU-RT\\SYSTEM\\errors";

using zutest::explanationFile;

class ErrorsDirectory : public testing::Test {
 protected:
  // An empty result means either that no file describes the code or that the lookup failed; only
  // the status tells which. The status is shared, so an error stays set for later calls of the
  // same test.
  std::string lookIn(const std::string& dir, int32_t code = 5) {
    std::string description;
    zuxlator::directoryLookup(dir, code, description, status);
    return description;
  }
  std::string lookUp(uint32_t lang, int32_t code = 5) {
    std::string description;
    zuxlator::errorsDirectoryLookup(kErrors, code, lang, description, status);
    return description;
  }
  std::string failure() const { return zutest::withoutLocation(status.contextText()); }

  zutest::TempRoot root;
  zuerr::Status status;
};

TEST_F(ErrorsDirectory, SearchesRegularTxtAndErrFilesInSortedOrder) {
  root.write("SYSTEM/errors/a.TXT", explanationFile(5, "upper-case extension"));
  root.write("SYSTEM/errors/b.txt.bak", explanationFile(5, "backup"));
  root.makeDirectory("SYSTEM/errors/c.txt");
  root.write("SYSTEM/errors/D.err", explanationFile(5, "from D.err"));
  root.write("SYSTEM/errors/e.txt", explanationFile(5, "from e.txt"));
  root.write("SYSTEM/errors/noext", explanationFile(5, "no extension"));
  EXPECT_EQ(lookIn(kErrors), "from D.err");
  EXPECT_EQ(status.code, 0);
  // No file describes code 6, so the search can't end early. Code 0 shows that c.txt, a directory
  // with a matching extension, did not stop it.
  EXPECT_EQ(lookIn(kErrors, 6), "");
  EXPECT_EQ(status.code, 0);
}

// On Linux a backslash is part of a name: the entry is read as itself,
// never as a path below its directory.
TEST_F(ErrorsDirectory, AnEntryWithABackslashIsReadAsItself) {
  root.write("SYSTEM/errors/a\\b.txt", explanationFile(5, "itself"));
  root.write("SYSTEM/errors/a/b.txt", explanationFile(5, "elsewhere"));
  EXPECT_EQ(lookIn(kErrors), "itself");
  EXPECT_EQ(status.code, 0);
}

TEST_F(ErrorsDirectory, DirectoryNameIgnoresCase) {
  root.write("SYSTEM/Errors/x.txt", explanationFile(5, "found"));
  EXPECT_EQ(lookIn("c:\\zu-rt\\system\\errors"), "found");
}

TEST_F(ErrorsDirectory, FailureInOneFileStopsTheLookup) {
  // The code "abc" is not a number, which makes a.txt fail. b.txt sorts after it and holds the
  // answer, yet the error comes first and ends the search.
  root.write("SYSTEM/errors/a.txt", "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"abc\">\n");
  root.write("SYSTEM/errors/b.txt", explanationFile(5, "never reached"));
  EXPECT_EQ(lookIn(kErrors), "");
  EXPECT_EQ(status.code, -52006);
}

struct ListingCase {
  const char* name;
  std::string dir;
  std::string failure;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ListingFailure : public ErrorsDirectory, public testing::WithParamInterface<ListingCase> {};

// The failure names the native directory: "<root>" stands for the root.
TEST_P(ListingFailure, ReportsErrno) {
  lookIn(GetParam().dir);
  EXPECT_EQ(status.code, -52006);
  std::string expected = GetParam().failure;
  if (const size_t at = expected.find("<root>"); at != std::string::npos) {
    // 6 is the length of "<root>". The row with an empty directory has no such mark, since its
    // reported path is empty too.
    expected.replace(at, 6, root.path().string());
  }
  EXPECT_EQ(failure(), expected);
}

// A single component of 4090 characters is far beyond the 255 that Linux file systems commonly
// allow, hence errno 36.
const std::string kLongDir = std::string(kErrors) + "\\" + std::string(4090, 'd');

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingFailure,
    testing::Values(
        ListingCase{"Missing", "C:\\ZU-RT\\SYSTEM\\none",
                    "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"internal_error\":{\"api\":\"errno\","
                    "\"code\":2,\"string\":\"No such file or directory\"},\"zuxlator_debug\":{\"debug\":\"open dir "
                    "failed\",\"path\":\"<root>/SYSTEM/none\"}}"},
        ListingCase{"Empty", "",
                    "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"internal_error\":{\"api\":\"errno\","
                    "\"code\":22,\"string\":\"Invalid argument\"},\"zuxlator_debug\":{\"debug\":\"open dir "
                    "failed\",\"path\":\"\"}}"},
        ListingCase{"TooLong", kLongDir,
                    ("{\"error_constant\":\"zuapalerr_resourceNotFound\",\"internal_error\":{\"api\":\"errno\","
                     "\"code\":36,\"string\":\"File name too long\"},\"zuxlator_debug\":{\"debug\":\"open dir "
                     "failed\",\"path\":\"" +
                     std::string("<root>/SYSTEM/errors/") + std::string(4090, 'd') + "\"}}")}),
    [](const testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

TEST_F(ErrorsDirectory, FullNameTooLongStopsTheLookup) {
  // A directory whose target path fits, holding an entry whose full name
  // does not; the file is made relative to the directory, as its native
  // path is longer than the system allows.
  std::string relative = "SYSTEM/errors";
  std::string dir = kErrors;
  // Sixteen components of 240 characters, each with a separator, make 3856; with the 22 of kErrors
  // the directory comes to 3878. The separator and the 224 characters of the file name raise that
  // to 4103, past Linux's path limit of 4096.
  for (int i = 0; i < 16; ++i) {
    const std::string component(240, static_cast<char>('a' + i));
    relative += "/" + component;
    dir += "\\" + component;
  }
  const std::filesystem::path deep = root.makeDirectory(relative);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(deep);
  // The stream is a temporary, so the file is written and closed at the end of this statement.
  std::ofstream(std::string(220, 'n') + ".txt") << explanationFile(5, "long");
  // The current directory belongs to the whole process, so it is put back before the lookup and
  // before the root goes away.
  std::filesystem::current_path(before);

  lookIn(dir);
  EXPECT_EQ(status.code, -52006);
  EXPECT_NE(failure().find("\"internal_error\":{\"api\":\"errno\",\"code\":36,"), std::string::npos);
  // This text sets the failure on an entry apart from "open dir failed", which a directory that
  // can't be listed reports.
  EXPECT_NE(failure().find("\"zuxlator_debug\":{\"zuxlator\":\"get file info failed\",\"path\":"),
            std::string::npos);
}

TEST_F(ErrorsDirectory, LanguageDirectoryFirstThenTheErrorsDirectory) {
  root.write("SYSTEM/errors/French/fr.txt", explanationFile(5, "en français"));
  root.write("SYSTEM/errors/base.txt", explanationFile(6, "six from the base"));
  EXPECT_EQ(lookUp(1), "en français");
  // French exists but doesn't describe code 6, so the lookup goes on to the errors directory.
  EXPECT_EQ(lookUp(1, 6), "six from the base");
  EXPECT_EQ(status.code, 0);
}

TEST_F(ErrorsDirectory, MissingLanguageDirectoryFailsWithoutTheBase) {
  // The base could answer code 5. It isn't asked, because a missing language directory is an error
  // and not just an empty result.
  root.write("SYSTEM/errors/base.txt", explanationFile(5, "base"));
  EXPECT_EQ(lookUp(2), "");
  EXPECT_EQ(status.code, -52006);
  EXPECT_NE(failure().find("\"code\":2,"), std::string::npos);
  const std::string native = (root / "SYSTEM/errors/German").string();
  EXPECT_NE(failure().find("\"path\":\"" + native + "\""), std::string::npos) << failure();
}

TEST_F(ErrorsDirectory, LanguageNames) {
  const char* expected[] = {"English", "French", "German", "Japanese", "Korean", "ChineseS"};
  for (uint32_t lang = 0; lang < 6; ++lang) {
    EXPECT_EQ(zuxlator::languageDirectoryName(lang, status), expected[lang]);
  }
  EXPECT_EQ(status.code, 0);
  // Language 6 is the first one past the names. It is refused as a bad parameter, -52005, and not
  // as a resource that was not found.
  EXPECT_EQ(lookUp(6), "");
  EXPECT_EQ(status.code, -52005);
  EXPECT_EQ(failure(),
            "{\"error_constant\":\"zuapalerr_invalidParameter\",\"zuxlator_debug\":{\"wberrorsparser\":"
            "\"invalid language\",\"lang\":6}}");
}

}  // namespace
