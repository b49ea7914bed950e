// SPDX-License-Identifier: MIT
#pragma once
// Things found under a file's name where a reader expects a small regular
// file: a FIFO (a plain open for reading would wait on it for ever) and a
// file larger than any configuration file may be.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zutest {

// One byte past the 16 MiB a configuration file may hold.
inline constexpr uintmax_t kPastTheFileBound = (uintmax_t{16} << 20) + 1;

inline void makeFifo(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo failed: " + path.string());
}

// Sparse, so it costs no disk space.
inline void makeLargeFile(const std::filesystem::path& path, uintmax_t size = kPastTheFileBound) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << "x";
  std::filesystem::resize_file(path, size);
}

}  // namespace zutest
