// SPDX-License-Identifier: MIT
#include "session/DriverVersionFile.h"

#include <cstdio>

#include "platform/RegularFile.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok {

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
  if (!zusysq::readNativeRegularFile(nativePath, text, problem)) {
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
