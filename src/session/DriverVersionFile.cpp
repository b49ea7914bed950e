#include "session/DriverVersionFile.h"

#include <cstdio>

#include "platform/RegularFile.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"

namespace zuvarnok {

void readDriverVersion(const char* driverName, zuhtl::BasicString& out, zuerr::Status& status) {
  if (status.isError()) return;
  zuhtl::BasicString directory;
  zusysq::zuShared32Dir(directory, status);
  directory.append("\\shared\\zuVarnok\\version\\", status);
  char path[100];
  std::snprintf(path, sizeof path, "%s%s%s", directory.c_str(), driverName, ".txt");
  out.assign("", status);
  if (status.isError()) return;
  const zusysq::FilePtr file = zusysq::openRegularFile(path);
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
