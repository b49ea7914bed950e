// SPDX-License-Identifier: MIT
// A fresh root per test and short ways to walk the library's handles.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "zuicfq32.h"

// The description file below a test's root.
class DescriptionFile {
 public:
  explicit DescriptionFile(const zutest::TempRoot& root) : root_(root) {}
  std::filesystem::path path() const;
  // In place, keeping the inode.
  void write(const std::string& text) const;
  // A new file renamed over the old one.
  void replace(const std::string& text) const;

 private:
  const zutest::TempRoot& root_;
};

class Zuicfq32Test : public ::testing::Test {
 protected:
  // The configuration of the description file, which must open.
  CfqHandle open();
  std::vector<CfqHandle> devices(CfqHandle configuration);
  // The object of each device, in file order, of a file that must open.
  std::vector<CfqHandle> deviceObjects();
  CfqHandle object(CfqHandle device);
  uint32_t u32(CfqHandle handle, uint32_t attribute);
  std::string model(CfqHandle device);

  zutest::TempRoot root;
  DescriptionFile description{root};
};
