// SPDX-License-Identifier: MIT
#include "session/DriverVersionFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/FileStatus.h"
#include "platform/RegularFile.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok {

namespace {

// Version files read before, each with the status of the version read:
// while a file's status stands, and had settled when it was read (so that
// a write within one tick of the file clock would show), its text is
// taken again at one look instead of an open and a read. Drivers are few.
struct KeptVersion {
  std::string path;
  zufile::FileVersion status;
  std::string text;
};
constexpr size_t kKeptVersions = 16;

std::mutex keptLock;
std::vector<KeptVersion> keptVersions;

bool keptText(const std::string& path, std::string& text) {
  zufile::FileVersion status;
  {
    const std::lock_guard lock(keptLock);
    const auto kept = std::find_if(keptVersions.begin(), keptVersions.end(),
                                   [&](const KeptVersion& version) { return version.path == path; });
    if (kept == keptVersions.end()) return false;
    status = kept->status;
    text = kept->text;
  }
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && zufile::FileVersion::of(now) == status;
}

void keep(const std::string& path, const struct stat& status, const std::string& text) {
  if (!zufile::settled(status)) return;
  KeptVersion version{path, zufile::FileVersion::of(status), text};
  const std::lock_guard lock(keptLock);
  std::erase_if(keptVersions, [&](const KeptVersion& kept) { return kept.path == path; });
  if (keptVersions.size() == kKeptVersions) keptVersions.erase(keptVersions.begin());
  keptVersions.push_back(std::move(version));
}

bool readVersionText(const std::string& path, std::string& text, zufile::Problem& problem) {
  if (keptText(path, text)) return true;
  text.clear();
  struct stat status {};
  if (!zufile::readRegularFile(path.c_str(), zufile::kConfigurationFileLimit, text, problem, &status)) return false;
  keep(path, status, text);
  return true;
}

}  // namespace

void readDriverVersion(const char* driverName, zuhtl::BasicString& out, zuerr::Status& status) {
  if (status.isError()) return;
  // The whole path: a cut one would name another driver's file.
  zuhtl::BasicString path;
  zusysq::zuShared32Dir(path, status);
  path.append(zusysq::kVersionSubdirectory, status);
  path.append("\\", status);
  path.append(driverName, status);
  path.append(".txt", status);
  out.assign("", status);
  if (status.isError()) return;
  std::string text;
  zufile::Problem problem;
  const std::string nativePath = zusysq::nativePath(path.view());
  if (!readVersionText(nativePath, text, problem)) {
    if (problem.placeFault()) {
      // There but unreadable: a version "N/A" would be a wrong answer.
      zuerr::Failure(zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound", {__FILE__, 28})
          .usage("kUsageTypeFilePath", nativePath)
          .errnoError(problem.error)
          .recordInto(status);
      return;
    }
    zuerr::setCode(status, zuerr::codes::kDriverVersionFileMissing);
    return;
  }
  out.append(text, status);
}

}  // namespace zuvarnok
