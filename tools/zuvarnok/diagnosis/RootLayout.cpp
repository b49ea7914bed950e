// SPDX-License-Identifier: MIT
#include "diagnosis/RootLayout.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/StandardPaths.h"
#include "platform/UnreadablePlace.h"
#include "zuerr/Exception.h"

namespace zucli {

namespace {

// nativePath's failure for a directory it cannot list names the directory
// and the errno in its context; the doctor reports such a place as one.
// toMake: the path of a directory sessions make, where a file in the way
// is for the place's own check to name.
std::string nativePathOrPlace(const std::string& targetPath, bool toMake = false) {
  try {
    return toMake ? zusysq::nativePathToMake(targetPath) : zusysq::nativePath(targetPath);
  } catch (const zuerr::Exception& failure) {
    const nlohmann::json context = nlohmann::json::parse(failure.contextText(), nullptr, false);
    const auto debug = context.is_object() ? context.find("zusysq_debug") : context.end();
    const auto error = context.is_object() ? context.find("internal_error") : context.end();
    if (debug == context.end() || error == context.end() || !debug->is_object() || !error->is_object()) throw;
    const std::string path = debug->value("path", "");
    const int code = error->value("code", 0);
    if (path.empty() || code == 0) throw;
    throw zufile::UnreadablePlace(path, code);
  }
}

// Target paths in the case the skeleton root has, so a missing directory is
// shown as it should be made; an existing one resolves in any case.
constexpr const char* kSystem = "C:\\ZU-RT\\system";

std::string system(const std::string& below) { return nativePathOrPlace(kSystem + below); }

}  // namespace

std::string rootDirectory() { return zusysq::rootDirectory(); }

bool rootFromEnvironment() {
  const char* root = std::getenv("ZU_RT_ROOT");
  return root != nullptr && *root != '\0';
}

std::string registrationDirectory() { return system(zusysq::kRegistrationSubdirectory); }
std::string versionFile(const std::string& driverName) {
  return system(std::string(zusysq::kVersionSubdirectory) + "\\" + driverName + ".txt");
}
std::string errorsDirectory() { return system(zusysq::kErrorsSubdirectory); }
std::string deviceDescriptionDirectory() { return system(zusysq::kSysApiDevicesSubdirectory); }
std::string traditionalDaqFile() { return system(zusysq::kCfqDescriptionSubpath); }
std::string deviceCacheDirectory() { return nativePathOrPlace(zusysq::kDeviceCacheDirectory, true); }

}  // namespace zucli
