// One table of bad input, each case through the exported functions: the
// code it gives, a description (or, for a file a service skips, its line on
// standard error) that names the cause, and a good session right after
// in the same process once the input is repaired.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ReliabilityRoots.h"
#include "zuVarnok.h"

namespace {

using namespace reliability;

constexpr const char* kRegistrationFile = "system/shared/zuVarnok/dmm.mir";

// A valid registration file for the supported open's driver "dmm".
const std::string kGoodRegistration = kRegistration;

std::string explanationFile(const std::string& body) {
  return "<?xml version=\"1.0\">\n<zudocument>\n" + body + "</zudocument>\n";
}

struct BadInput {
  const char* name;
  bool installed;  // which kind of session the case opens
  std::function<void(const Root&)> make;
  ViStatus code;
  ViInt32 count = 0;                   // when the code is 0
  std::vector<std::string> describes;  // in the description, or on standard error when the code is 0
};

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

// What a call writes to standard error while it runs.
class StandardError {
 public:
  StandardError() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const std::string pattern = (std::filesystem::temp_directory_path() / "zu-stderr-XXXXXX").string();
    path_ = pattern;
    const int fd = ::mkstemp(path_.data());
    ::dup2(fd, 2);
    ::close(fd);
  }
  std::string take() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    std::string text;
    if (std::FILE* file = std::fopen(path_.c_str(), "rb")) {
      char buffer[4096];
      for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
      std::fclose(file);
    }
    std::filesystem::remove(path_);
    return text;
  }

 private:
  int saved_ = -1;
  std::string path_;
};

std::string errorText() {
  std::vector<char> buffer(256 * 1024);
  zuVarnok_GetExtendedErrorInfo(static_cast<ViInt32>(buffer.size()), buffer.data());
  return buffer.data();
}

void writeRegistrationText(const Root& root, const std::string& text) { root.write(kRegistrationFile, text); }

// Every source of devices, with the registration text given.
void everySourceWith(const Root& root, const std::string& registration) {
  writeEverySource(root);
  writeRegistrationText(root, registration);
}

// A registration whose parse fails, and explanation files that should
// describe that failure.
void brokenWithExplanation(const Root& root, const std::string& explanation) {
  everySourceWith(root, "(driverRegistration ((version 1) (namesToMatch (dmm))\n (specificDriver");
  root.write("system/Errors/English/registration.txt", explanation);
}

const BadInput kCases[] = {
    {"NoRegistrationDirectory", false, [](const Root&) {}, ZUVARNOK_ERROR_NO_REGISTRATION_FILES, 0,
     {"No driver registration files were found"}},
    {"EmptyRegistrationDirectory", false,
     [](const Root& root) { std::filesystem::create_directories(root.path() / "system/shared/zuVarnok"); },
     ZUVARNOK_ERROR_NO_REGISTRATION_FILES, 0, {"No driver registration files were found"}},
    {"DanglingLinkNamedLikeARegistrationFile", false,
     [](const Root& root) {
       writeRegistrationText(root, kGoodRegistration);
       std::filesystem::create_symlink(root.path() / "nowhere", root.path() / "system/shared/zuVarnok/zz.mir");
     },
     ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE, 0, {"unable to open a registration file", "zz.mir", "No such file or directory"}},
    {"TruncatedRegistrationFile", false,
     [](const Root& root) { writeRegistrationText(root, "(driverRegistration ((version 1)\n (namesToMatch (dmm"); },
     ZUVARNOK_ERROR_REGISTRATION_SYNTAX, 0, {"Line Number: 2"}},
    {"BinaryRegistrationFile", false,
     [](const Root& root) { writeRegistrationText(root, std::string("\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe", 11)); },
     ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER, 0, {"Line Number: 1"}},
    {"TenMebibyteRegistrationFile", false,
     [](const Root& root) {
       std::string text;
       const std::string comment = "// " + std::string(60, 'x') + "\n";
       while (text.size() < (size_t{10} << 20)) text += comment;
       writeRegistrationText(root, text + "(driverRegistration ((version 1) (namesToMatch (dmm))\n ?");
     },
     ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER, 0, {"Line Number: 163842"}},
    {"RegistrationFileBeyondTheBound", false,
     [](const Root& root) { writeRegistrationText(root, kGoodRegistration + std::string(size_t{17} << 20, ' ')); },
     ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE, 0, {"dmm.mir", "File too large"}},
    {"NulByteInsideARegistrationFile", false,
     [](const Root& root) {
       std::string text = kGoodRegistration;
       text.insert(text.find("(products"), 1, '\0');
       writeRegistrationText(root, text);
     },
     ZUVARNOK_ERROR_REGISTRATION_SYNTAX, 0, {"Line Number: 1"}},
    {"DeeplyNestedParentheses", false,
     [](const Root& root) { writeRegistrationText(root, std::string(1000000, '(') + std::string(1000000, ')')); },
     ZUVARNOK_ERROR_REGISTRATION_SYNTAX, 0, {"Line Number: 1"}},
    // Bytes from 0x80 up are name characters: the name that is not UTF-8
    // stands where a product number belongs, and its description shows it.
    {"InvalidUtf8InAName", false,
     [](const Root& root) {
       writeRegistrationText(root, "(driverRegistration ((version 1) (namesToMatch (dmm\xff\xfe))\n"
                                   "(products ((SamplexDevices (Model\xc3z 0x1A1))))))\n");
     },
     ZUVARNOK_ERROR_REGISTRATION_SYNTAX, 0, {"Line Number: 2", "Bad Value: Model?z"}},
    {"MalformedSystemDescriptionFile", true,
     [](const Root& root) {
       writeEverySource(root);
       root.write("system/zusysapi/devices/bad.ini", "expert = samplex\nproduct_id = many\n");
     },
     0, 3, {"bad.ini:2"}},
    {"SystemDescriptionFileWithANulByte", true,
     [](const Root& root) {
       writeEverySource(root);
       root.write("system/zusysapi/devices/bad.ini", std::string("expert = samplex\nname = a\0b\n", 27));
     },
     0, 3, {"bad.ini:2", "NUL"}},
    {"MalformedDaqDescriptionFile", true,
     [](const Root& root) {
       writeEverySource(root);
       root.write("system/zuicfq32/devices.ini", "[device]\ndevice_number = 1\nslot = three\n");
     },
     0, 2, {"devices.ini:3", "three"}},
    {"ExplanationFileWithANulLine", false,
     [](const Root& root) {
       brokenWithExplanation(root, explanationFile(std::string("\0\n", 2) +
                                                   "<zuerror code=\"-1074097855\">\nExplained.\n</zuerror>\n"));
     },
     ZUVARNOK_ERROR_REGISTRATION_SYNTAX, 0, {"Line Number: 2"}},
    {"ExplanationFileWithoutItsEndTags", false,
     [](const Root& root) {
       brokenWithExplanation(root, "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"-1074097855\">\nExplained.\n");
     },
     ZUVARNOK_ERROR_REGISTRATION_SYNTAX, 0, {"Line Number: 2"}},
};

class BadInputMatrix : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputMatrix, GivesItsCodeNamesTheCauseAndLeavesTheLibraryWorking) {
  const BadInput& c = GetParam();
  Root root;
  use(root);
  c.make(root);
  ViSession handle = 0;
  ViInt32 count = -1;
  StandardError captured;
  const ViStatus status = c.installed ? zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count)
                                      : zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &count);
  const std::string logged = captured.take();
  ASSERT_EQ(status, c.code) << errorText() << logged;
  if (status == 0) {
    EXPECT_EQ(count, c.count);
    for (const std::string& cause : c.describes) EXPECT_NE(logged.find(cause), std::string::npos) << cause << " in " << logged;
    EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(handle), 0);
  } else {
    EXPECT_FALSE(errorText().empty());
    // With the debug lines, as the _Wirebench open gives them.
    std::vector<char> buffer(256 * 1024);
    const ViStatus again = c.installed
                               ? zuVarnok_OpenInstalledDevicesSession_Wirebench(
                                     "dmm", &handle, &count, static_cast<ViInt32>(buffer.size()), buffer.data())
                               : zuVarnok_OpenSupportedDevicesSession_Wirebench(
                                     "dmm", &handle, &count, static_cast<ViInt32>(buffer.size()), buffer.data());
    EXPECT_EQ(again, c.code);
    const std::string text = buffer.data();
    for (const std::string& cause : c.describes) EXPECT_NE(text.find(cause), std::string::npos) << cause << " in " << text;
  }

  // Repaired, the same process lists everything.
  std::filesystem::remove_all(root.path() / "system");
  writeEverySource(root);
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count), 0) << errorText();
  EXPECT_EQ(count, 3);
  char name[64] = {};
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(handle, 1, ZUVARNOK_ATTR_DEVICE_NAME, sizeof name, name), 0);
  EXPECT_STREQ(name, "DMM1");
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputMatrix, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
