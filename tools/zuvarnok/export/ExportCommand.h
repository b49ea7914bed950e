// SPDX-License-Identifier: MIT
#pragma once
// export: the station's inventory for Prometheus, once to standard output
// or a textfile, or kept current in the textfile.
#include <optional>
#include <string>
#include <vector>

namespace zucli {

struct ExportOptions {
  std::vector<std::string> drivers;  // empty: every driver a registration names
  std::optional<std::string> textfile;  // directory; the file is zuvarnok.prom there
  bool watch = false;
  double interval = 60;     // seconds: at least this often, so the timestamp shows life
  double minInterval = 1;   // seconds: at most this often
  std::optional<unsigned> count;  // watching: stop after this many writes
};

inline constexpr const char* kTextfileName = "zuvarnok.prom";

int exportCommand(const ExportOptions& options);

}  // namespace zucli
