// SPDX-License-Identifier: MIT
// Cases a new user meets on Linux, each through the exported functions:
// configuration currency, version files, code pages, odd file names and
// the paths shown in error texts. Each case runs in a process of its own,
// since the first failure of a process stays the one described.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/ExtendedErrorInfo.h"
#include "support/TempRoot.h"
#include "sysapi/InstalledSession.h"
#include "sysapi/SysApiRoot.h"
#include "tdaq/DaqRoot.h"
#include "zuVarnok.h"

namespace {

using zutest::becomesNotCurrent;
using zutest::InstalledSession;
using zutest::pxiDevice;

constexpr const char* kRegistrationDir = "system/shared/zuVarnok/";
constexpr const char* kEnglishErrors = "system/Errors/English/";
// Fails every session: the underscore is no character of the format.
constexpr const char* kInvalidCharacter = "(driverRegistration x_y)\n";

using zutest::extendedErrorInfo;

ViStatus openSupported(const char* driver, ViInt32& count) {
  ViSession handle = 0;
  count = -1;
  const ViStatus status = zuVarnok_OpenSupportedDevicesSession(driver, &handle, &count);
  if (status == 0) zuVarnok_CloseInstalledDevicesSession(handle);
  return status;
}

std::string explanationFile(int code, const std::string& description) {
  return "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"" + std::to_string(code) + "\">\n" +
         description + "\n</zuerror>\n</zudocument>\n";
}

std::string supportedRegistration(const std::string& driver, const std::string& product) {
  return "(driverRegistration ((version 1) (namesToMatch (" + driver + ")) (products ((SamplexDevices (" +
         product + " Model))))))\n";
}

// Opened, then a device added within milliseconds: mostly in the second
// the session's view was taken.
void aChangeInTheOpeningSecondIsReported() {
  zutest::SysApiRoot root;
  root.device("dmm1", pxiDevice());
  for (int round = 1; round <= 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    InstalledSession older;
    ASSERT_EQ(older.status, 0);
    ASSERT_EQ(older.count, round);
    EXPECT_TRUE(older.isCurrent());
    root.deviceAtOnce("dmm" + std::to_string(round + 1), pxiDevice());
    ASSERT_TRUE(becomesNotCurrent(older));

    // The change was notified before this view: it is current.
    InstalledSession newer;
    ASSERT_EQ(newer.status, 0);
    EXPECT_EQ(newer.count, round + 1);
    EXPECT_TRUE(newer.isCurrent());
    EXPECT_FALSE(older.isCurrent());
  }
}

void anOlderTraditionalDaqSessionStaysNotCurrent() {
  zutest::TempRoot root;
  tdaqtest::writeRegistration(root, "0x24C");
  tdaqtest::writeDaqDevices(root, tdaqtest::daqDevice(1, 0x24C));
  InstalledSession older(tdaqtest::kDriver);
  ASSERT_EQ(older.status, 0);
  ASSERT_EQ(older.count, 1);
  EXPECT_TRUE(older.isCurrent());

  tdaqtest::writeDaqDevices(root, tdaqtest::daqDevice(1, 0x24C) + tdaqtest::daqDevice(2, 0x24C));
  EXPECT_FALSE(older.isCurrent());
  InstalledSession newer(tdaqtest::kDriver);
  ASSERT_EQ(newer.status, 0);
  EXPECT_EQ(newer.count, 2);
  EXPECT_TRUE(newer.isCurrent());
  EXPECT_FALSE(older.isCurrent());
  InstalledSession newest(tdaqtest::kDriver);
  EXPECT_TRUE(newest.isCurrent());
  EXPECT_TRUE(newer.isCurrent());
}

// 40 characters of the target path come before the name, so a name of 60
// passes the 99 characters a cut path would keep.
void aLongDriverNameReadsItsOwnVersionFile() {
  zutest::SysApiRoot root(false);
  const std::string name = "long-driver-name-" + std::string(43, 'n');
  root.registration("long", "(driverRegistration ((version 1) (namesToMatch (dmm)) (driverName " + name +
                                ") (products ((SamplexDevices (0x1A1 Model-100))))))\n");
  root.write("system/shared/zuVarnok/version/" + name + ".txt", "own 2.0");
  root.write("system/shared/zuVarnok/version/" + name.substr(0, 59), "cut 1.0");
  root.device("dmm1", pxiDevice());
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DRIVER_VERSION), "own 2.0");
}

// glibc's CP1252 lacks the five bytes the target maps to U+0081 ... U+009D.
void theFiveUndefinedCp1252BytesComeBackAsThemselves() {
  zutest::TempRoot root;
  root.write(std::string(kRegistrationDir) + "bad.mir", kInvalidCharacter);
  ViInt32 count = 0;
  ASSERT_EQ(openSupported("x", count), ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER);
  for (const char byte : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    const std::string description = std::string("byte ") + byte + " and \xE9";
    root.write(std::string(kEnglishErrors) + "codes.txt",
               explanationFile(ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER, description));
    const std::string text = extendedErrorInfo();
    EXPECT_EQ(text.rfind(description + "\n\n", 0), 0u) << std::hex << (static_cast<int>(byte) & 0xFF) << ": " << text;
  }
}

void aLatin1ByteInARegistrationTokenKeepsTheDescription() {
  zutest::TempRoot root;
  root.write(std::string(kRegistrationDir) + "bad.mir",
             "(driverRegistration ((version 1) (nam\xE9sTo (x)) (products ())))\n");
  ViInt32 count = 0;
  ASSERT_EQ(openSupported("x", count), ZUVARNOK_ERROR_REGISTRATION_SYNTAX);
  const std::string text = extendedErrorInfo();
  EXPECT_NE(text.find("\nLine Number: 1\nPosition in Line: 35\nBad Value: nam?sTo\n"
                      "Possible Keywords: namesToMatch\n"),
            std::string::npos)
      << text;
}

void fileNamesWithABackslashAreReadAsThemselves() {
  zutest::TempRoot root;
  // A registration file each, and a decoy where a\b.mir would resolve.
  root.write(std::string(kRegistrationDir) + "a\\b.mir", supportedRegistration("inside", "0x1"));
  root.write(std::string(kRegistrationDir) + "x\\..\\..\\y.mir", supportedRegistration("inside", "0x2"));
  root.makeDirectory(std::string(kRegistrationDir) + "x");
  root.write("system/shared/y.mir", supportedRegistration("outside", "0x3"));
  ViInt32 count = 0;
  EXPECT_EQ(openSupported("inside", count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(openSupported("outside", count), 0);
  EXPECT_EQ(count, 0);

  // An explanation file beside the one that describes the code, and a
  // decoy where its name would resolve.
  const int code = ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER;
  root.write(std::string(kEnglishErrors) + "a\\b.txt", explanationFile(1, "another code"));
  root.write(std::string(kEnglishErrors) + "a/b.txt", explanationFile(code, "the decoy"));
  root.write(std::string(kEnglishErrors) + "good.txt", explanationFile(code, "described here"));
  root.write(std::string(kRegistrationDir) + "bad.mir", kInvalidCharacter);
  ASSERT_EQ(openSupported("inside", count), code);
  const std::string text = extendedErrorInfo();
  EXPECT_EQ(text.rfind("described here\n\n", 0), 0u) << text;
}

void aByteOrderMarkStartingARegistrationFileIsSkipped() {
  zutest::TempRoot root;
  const std::string bom = "\xEF\xBB\xBF";
  root.write(std::string(kRegistrationDir) + "bom.mir", bom + supportedRegistration("marked", "0x1"));
  ViInt32 count = 0;
  EXPECT_EQ(openSupported("marked", count), 0);
  EXPECT_EQ(count, 1);

  // Positions count as if the mark were not there.
  root.write(std::string(kRegistrationDir) + "bom.mir", bom + kInvalidCharacter);
  ASSERT_EQ(openSupported("marked", count), ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER);
  const std::string text = extendedErrorInfo();
  EXPECT_NE(text.find("\nLine Number: 1\nPosition in Line: 21\nBad Value: _"), std::string::npos) << text;
}

void anUnreadableRegistrationFileIsNamedByItsNativePath() {
  zutest::TempRoot root;
  root.write(std::string(kRegistrationDir) + "good.mir", supportedRegistration("dmm", "0x1"));
  root.makeDirectory(std::string(kRegistrationDir) + "sub.mir");
  ViInt32 count = 0;
  ASSERT_EQ(openSupported("dmm", count), ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE);
  const std::string native = (root.path() / kRegistrationDir / "sub.mir").string();
  const std::string text = extendedErrorInfo();
  // The reason is what the file is, not the EINVAL that stands for it.
  EXPECT_EQ(text.substr(text.find("\nBad Value: ")), "\nBad Value: " + native + "\nSystem Reason: not a regular file")
      << text;
}

struct Case {
  const char* name;
  void (*run)();
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"AChangeInTheOpeningSecondIsReported", aChangeInTheOpeningSecondIsReported},
    {"AnOlderTraditionalDaqSessionStaysNotCurrent", anOlderTraditionalDaqSessionStaysNotCurrent},
    {"ALongDriverNameReadsItsOwnVersionFile", aLongDriverNameReadsItsOwnVersionFile},
    {"TheFiveUndefinedCp1252BytesComeBackAsThemselves", theFiveUndefinedCp1252BytesComeBackAsThemselves},
    {"ALatin1ByteInARegistrationTokenKeepsTheDescription", aLatin1ByteInARegistrationTokenKeepsTheDescription},
    {"FileNamesWithABackslashAreReadAsThemselves", fileNamesWithABackslashAreReadAsThemselves},
    {"AByteOrderMarkStartingARegistrationFileIsSkipped", aByteOrderMarkStartingARegistrationFileIsSkipped},
    {"AnUnreadableRegistrationFileIsNamedByItsNativePath", anUnreadableRegistrationFileIsNamedByItsNativePath},
};

class NewUser : public ::testing::TestWithParam<Case> {};

TEST_P(NewUser, GetsASoundResult) { GetParam().run(); }

INSTANTIATE_TEST_SUITE_P(Cases, NewUser, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
