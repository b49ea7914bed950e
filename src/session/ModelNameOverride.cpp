// SPDX-License-Identifier: MIT
#include "session/ModelNameOverride.h"

#include <array>

namespace zuvarnok {

namespace {

// Replaces the reported model name for the product numbers in a fixed table; any other number gets
// the reported name back unchanged.
struct FixedModel {
  uint32_t productNumber;
  const char* modelName;
};

constexpr std::array<FixedModel, 8> kFixedModels{{
    {0x24A0, "PCI-M210"},
    {0x2DC0, "PCI-M330"},
    {0x2DD0, "PXI-M330"},
    {0x70D6, "PXI-M350"},
    {0x710A, "PXI-M340"},
    {0x72A4, "PCIe-M210"},
    {0x7334, "USB-M210"},
    {0x7357, "PXI-M210"},
}};

}  // namespace

std::string modelNameOverride(uint32_t productNumber, const std::string& reported) {
  // The first match wins: 0x7334 gives "USB-M210" whatever was reported.
  for (const FixedModel& fixed : kFixedModels) {
    if (fixed.productNumber == productNumber) return fixed.modelName;
  }
  return reported;
}

}  // namespace zuvarnok
