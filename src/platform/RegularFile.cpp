// SPDX-License-Identifier: MIT
#include "platform/RegularFile.h"

#include "platform/StandardPaths.h"

namespace zusysq {

// Both readers end in one size-bounded read; target paths are mapped to native ones first.
bool readRegularFile(std::string_view targetPath, std::string& out, zufile::Problem& problem) {
  // nativePath raises, leaving problem unset, when a folder it must search cannot be listed.
  return readNativeRegularFile(nativePath(targetPath), out, problem);
}

bool readNativeRegularFile(const std::string& nativePath, std::string& out, zufile::Problem& problem) {
  // Appends to out, and on failure cuts it back to its earlier length.
  return zufile::readRegularFile(nativePath.c_str(), zufile::kConfigurationFileLimit, out, problem);
}

}  // namespace zusysq
