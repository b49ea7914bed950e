// SPDX-License-Identifier: MIT
#pragma once
// A directory or file below the root that exists but cannot be listed or
// read: raised where such a place is met, so that no reader mistakes it
// for an empty one. Shared by the library's tools and the stand-in
// services, so it depends on nothing but the standard library.
#include <cstring>
#include <stdexcept>
#include <string>

namespace zufile {

class UnreadablePlace : public std::runtime_error {
 public:
  // why: what the errno alone does not tell ("not a regular file", ...);
  // empty for the errno's own text.
  UnreadablePlace(std::string path, int error, std::string why = {})
      : std::runtime_error("cannot read " + path + ": " + (why.empty() ? std::strerror(error) : why)),
        path_(std::move(path)),
        error_(error) {}

  const std::string& path() const { return path_; }
  int error() const { return error_; }

 private:
  std::string path_;
  int error_;
};

}  // namespace zufile
