#include "zuslid/utilities/SharedMemDirectory.h"

#include "platform/StandardPaths.h"
#include "zuslid/utilities/createDirectories.h"

namespace zuslid {

std::string sharedMemPath(const char* name) {
  zuerr::Status ignored;
  std::string directory;
  zusysq::commonAppDataDir(directory, ignored);
  directory += "\\Shared Memory\\slid";
  createDirectories(directory.c_str(), ignored);
  return zusysq::nativePath(directory + "\\" + name);
}

}  // namespace zuslid
