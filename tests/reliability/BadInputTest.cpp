// SPDX-License-Identifier: MIT
// One table of bad input, each case through the exported functions: the
// code it gives, a description (or, for a file a service skips, its line on
// standard error) that names the cause, and a good session right after
// in the same process once the input is repaired.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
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

// Where the library finds its services: beside itself as built, or in a
// folder of its own with one of them missing or replaced by a library
// without its entry points.
enum class Services { kBuilt, kNoSystemService, kSystemServiceIncomplete, kNoQueryLibrary, kQueryLibraryIncomplete };

struct BadInput {
  const char* name;
  bool installed;  // which kind of session the case opens
  std::function<void(const Root&)> make;
  ViStatus code;
  ViInt32 count = 0;                   // when the code is 0
  std::vector<std::string> describes;  // in the description, or on standard error when the code is 0
  Services services = Services::kBuilt;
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

// Another process keeping the device numbering open, so that a block
// planted under it is not simply made afresh; it stops when the case is
// repaired.
class Holder {
 public:
  void start() {
    int ready[2];
    int stop[2];
    if (::pipe(ready) != 0 || ::pipe(stop) != 0) std::abort();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(stop[1]);
      ViSession handle = 0;
      ViInt32 count = 0;
      const char held = zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &held, 1);
      char byte;
      while (::read(stop[0], &byte, 1) > 0) {
      }
      std::_Exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    stop_ = stop[1];
    char held = 'n';
    if (::read(ready[0], &held, 1) != 1 || held != 'y') std::abort();
    ::close(ready[0]);
  }
  void end() {
    if (pid_ <= 0) return;
    ::close(stop_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int stop_ = -1;
};

Holder holder;

std::filesystem::path blockFile(const Root& root) { return root.path() / "Shared Memory/slid/zuVarnok_DevMgmtSharedMem"; }

// The installation held by another process, then its block changed.
void heldBlock(const Root& root, const std::function<void(int file)>& change) {
  writeEverySource(root);
  holder.start();
  const int file = ::open(blockFile(root).c_str(), O_WRONLY);
  if (file < 0) std::abort();
  change(file);
  ::close(file);
}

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
     ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE, 0, {"dmm.mir", "System Reason: larger than 16 MiB"}},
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
    {"DeviceCacheBlockOfTheWrongSize", true,
     [](const Root& root) { heldBlock(root, [](int file) { [[maybe_unused]] int cut = ::ftruncate(file, 4096); }); },
     -52008, 0, {"zuVarnok_DevMgmtSharedMem"}},
    {"DeviceCacheBlockOfAnotherVersion", true,
     [](const Root& root) {
       heldBlock(root, [](int file) {
         const unsigned char version[4] = {2, 0, 0, 0};
         [[maybe_unused]] const ssize_t put = ::pwrite(file, version, sizeof version, 4);
       });
     },
     ZUVARNOK_ERROR_SOFTWARE_FAULT, 0, {"version 2, expected 1", "zuVarnok_DevMgmtSharedMem"}},
    {"MissingSystemConfigurationService", true, writeEverySource, ZUVARNOK_ERROR_SOFTWARE_FAULT, 0,
     {"libzusysapi.so", "cannot open shared object file"}, Services::kNoSystemService},
    {"IncompleteSystemConfigurationService", true, writeEverySource, ZUVARNOK_ERROR_SOFTWARE_FAULT, 0,
     {"zusysInstantiateFramework3"}, Services::kSystemServiceIncomplete},
    // The query library is optional: without it, or without its entry
    // points, the traditional DAQ device is not listed and nothing fails.
    {"MissingQueryLibrary", true, writeEverySource, 0, 2, {}, Services::kNoQueryLibrary},
    {"IncompleteQueryLibrary", true, writeEverySource, 0, 2, {}, Services::kQueryLibraryIncomplete},
};

// A case with its services arranged in a folder of their own: what the
// installation probe gave before and after the folder was repaired (the
// missing or replaced library put in place).
struct ProbeResult {
  ViStatus first = 0;
  ViInt32 firstCount = 0;
  std::string text;
  ViStatus second = 0;
  ViInt32 secondCount = 0;
};

ProbeResult runProbe(Services services) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "zu-installation-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  const fs::path program = fs::path(folder) / "reliability_installation_probe";
  fs::copy_file(ZU_INSTALLATION_PROBE, program);
  // A new file each time: a library mapped by the probe is never written.
  const auto place = [&](const char* library, const char* as) {
    fs::remove(fs::path(folder) / as);
    fs::copy_file(library, fs::path(folder) / as);
  };
  const bool systemService = services == Services::kNoSystemService || services == Services::kSystemServiceIncomplete;
  place(systemService ? ZU_CFQ_LIBRARY : ZU_SYSAPI_LIBRARY, systemService ? "libzuicfq32.so" : "libzusysapi.so");
  // A library, but not the service it is named after.
  if (services == Services::kSystemServiceIncomplete) place(ZU_CFQ_LIBRARY, "libzusysapi.so");
  if (services == Services::kQueryLibraryIncomplete) place(ZU_SYSAPI_LIBRARY, "libzuicfq32.so");

  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(in[1]);
    ::close(out[0]);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  const auto readUntil = [&](const std::string& mark) {
    while (output.find(mark) == std::string::npos) {
      const ssize_t got = ::read(out[0], buffer, sizeof buffer);
      if (got <= 0) return;
      output.append(buffer, static_cast<size_t>(got));
    }
  };
  readUntil("\nend\n");
  if (systemService) {
    place(ZU_SYSAPI_LIBRARY, "libzusysapi.so");
  } else {
    place(ZU_CFQ_LIBRARY, "libzuicfq32.so");
  }
  [[maybe_unused]] const ssize_t told = ::write(in[1], "r", 1);
  ::close(in[1]);
  readUntil("\nend\n");
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(got));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  fs::remove_all(folder);

  ProbeResult result;
  int at = 0;
  std::sscanf(output.c_str(), "%d %d\n%n", &result.first, &result.firstCount, &at);
  const size_t end = output.find("\nend\n");
  result.text = output.substr(static_cast<size_t>(at), end == std::string::npos ? std::string::npos : end - at);
  if (end != std::string::npos) std::sscanf(output.c_str() + end + 5, "%d %d", &result.second, &result.secondCount);
  return result;
}

class BadInputMatrix : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputMatrix, GivesItsCodeNamesTheCauseAndLeavesTheLibraryWorking) {
  const BadInput& c = GetParam();
  Root root;
  use(root);
  c.make(root);
  if (c.services != Services::kBuilt) {
    const ProbeResult probe = runProbe(c.services);
    EXPECT_EQ(probe.first, c.code) << probe.text;
    if (c.code == 0) {
      EXPECT_EQ(probe.firstCount, c.count);
    }
    for (const std::string& cause : c.describes) {
      EXPECT_NE(probe.text.find(cause), std::string::npos) << cause << " in " << probe.text;
    }
    // The same process, its service put in place: a missing system
    // configuration service is looked for again and found; a library loaded
    // once stays loaded, so one without the entry points fails the same way
    // again; the optional query library is not tried again.
    const bool loadedOnce = c.services == Services::kSystemServiceIncomplete;
    EXPECT_EQ(probe.second, loadedOnce ? c.code : 0);
    EXPECT_EQ(probe.secondCount, loadedOnce ? 0 : c.code == 0 ? c.count : 3);
  } else {
    ViSession handle = 0;
    ViInt32 count = -1;
    StandardError captured;
    const ViStatus status = c.installed ? zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count)
                                        : zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &count);
    const std::string logged = captured.take();
    ASSERT_EQ(status, c.code) << errorText() << logged;
    if (status == 0) {
      EXPECT_EQ(count, c.count);
      for (const std::string& cause : c.describes) {
        EXPECT_NE(logged.find(cause), std::string::npos) << cause << " in " << logged;
      }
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
      for (const std::string& cause : c.describes) {
        EXPECT_NE(text.find(cause), std::string::npos) << cause << " in " << text;
      }
    }
  }
  // Repaired, this process lists everything.
  holder.end();
  std::filesystem::remove_all(root.path() / "system");
  writeEverySource(root);
  ViSession handle = 0;
  ViInt32 count = -1;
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
