#include "diagnosis/RootLayout.h"

#include <cstdlib>

#include "platform/StandardPaths.h"

namespace zucli {

namespace {

// Target paths in the case the skeleton root has, so a missing directory is
// shown as it should be made; an existing one resolves in any case.
constexpr const char* kSystem = "C:\\ZU-RT\\system";

std::string system(const std::string& below) { return zusysq::nativePath(kSystem + below); }

}  // namespace

std::string rootDirectory() { return zusysq::rootDirectory(); }

bool rootFromEnvironment() {
  const char* root = std::getenv("ZU_RT_ROOT");
  return root != nullptr && *root != '\0';
}

std::string registrationDirectory() { return system("\\shared\\zuVarnok"); }
std::string versionFile(const std::string& driverName) {
  return system("\\shared\\zuVarnok\\version\\" + driverName + ".txt");
}
std::string errorsDirectory() { return system("\\errors"); }
std::string deviceDescriptionDirectory() { return system("\\zusysapi\\devices"); }
std::string traditionalDaqFile() { return system("\\zuicfq32\\devices.ini"); }
std::string deviceCacheDirectory() {
  return zusysq::nativePath(std::string(zusysq::kCommonAppDataDir) + "\\Shared Memory\\slid");
}

}  // namespace zucli
