#pragma once
// Where the cross-process objects keep their names:
// C:\ZU-RT\Shared Memory\slid, created on demand.
#include <string>

namespace zuslid {

// The native path of `name` in the directory, after making sure the
// directory exists (a failure to create it is left to the open that follows).
std::string sharedMemPath(const char* name);

}  // namespace zuslid
