#include "session/DriverVersionFile.h"

#include <cstdio>

#include "platform/RegularFile.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"

namespace zuvarnok {

void readDriverVersion(const char* driverName, zuhtl::BasicString& out, zuerr::Status& status) {
  if (status.isError()) return;
  // The whole path: a cut one would name another driver's file.
  zuhtl::BasicString path;
  zusysq::zuShared32Dir(path, status);
  path.append("\\shared\\zuVarnok\\version\\", status);
  path.append(driverName, status);
  path.append(".txt", status);
  out.assign("", status);
  if (status.isError()) return;
  const zusysq::FilePtr file = zusysq::openRegularFile(path.view());
  if (!file) {
    zuerr::setCode(status, zuerr::codes::kDriverVersionFileMissing);
    return;
  }
  char chunk[256];
  while (const size_t read = std::fread(chunk, 1, sizeof chunk, file.get())) {
    out.append(std::string_view(chunk, read), status);
  }
}

}  // namespace zuvarnok
