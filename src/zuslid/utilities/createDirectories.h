// SPDX-License-Identifier: MIT
#pragma once
// Creates a directory and its missing parents, from the first missing
// parent down. The last failure, if nothing could be created, goes into
// the status.
#include "zuerr/Status.h"

namespace zuslid {

// path: a target path ("C:\ZU-RT\...") or a native one.
void createDirectories(const char* path, zuerr::Status& status);

}  // namespace zuslid
