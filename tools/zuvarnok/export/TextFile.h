// SPDX-License-Identifier: MIT
#pragma once
// A file that readers see whole or not at all: written beside its place,
// synced, then renamed over it (node_exporter's textfile collector reads
// only names ending in ".prom", so the temporary one is passed over).
#include <string>

namespace zucli {

// Replaces DIR/NAME with `content`, mode 0644. Throws std::system_error
// naming the step and the file; the old file then stays as it was.
void replaceFileAtomically(const std::string& directory, const std::string& name, const std::string& content);

}  // namespace zucli
