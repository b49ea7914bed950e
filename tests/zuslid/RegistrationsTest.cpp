// SPDX-License-Identifier: MIT
// The containers a parse fills, at sizes where their indexes grow and
// sort: names interned once whatever their case, records in ascending
// product number and, within one number, in the order they were added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuslid/NameTable.h"
#include "zuslid/Registrations.h"

namespace {

using namespace zuslid;

RegistrationRecord recordNamed(uint32_t productName) {
  RegistrationRecord record;
  record.productName = productName;
  return record;
}

TEST(NameTable, ManyNamesKeepTheirIndicesThroughEveryGrowth) {
  NameTable names;
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(names.add("Model-" + std::to_string(i) + "-x"), i);
  for (uint32_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(names.add("MODEL-" + std::to_string(i) + "-X"), i);
    ASSERT_EQ(names.at(i), "Model-" + std::to_string(i) + "-x");
  }
  // Folding beyond ASCII reaches the same entries.
  EXPECT_EQ(names.add("Stra\xC3\x9F" "e"), 5000u);
  EXPECT_EQ(names.add("STRASSE"), 5000u);
  EXPECT_EQ(names.add("\xEF\xAC\x81"), 5001u);
  EXPECT_EQ(names.add("FI"), 5001u);
  EXPECT_EQ(names.size(), 5002u);
}

TEST(Registrations, AscendingNumbersWithRecordsInTheOrderAdded) {
  Registrations registrations;
  EXPECT_TRUE(registrations.empty());
  EXPECT_EQ(registrations.begin(), registrations.end());
  // Numbers that differ in every byte, each given three records apart.
  const std::vector<uint32_t> numbers = {0xFFFFFFFF, 0x1, 0x01000000, 0x1A1, 0x00010000, 0x0, 0x100, 0xFF00FF00};
  uint32_t added = 0;
  for (int round = 0; round < 3; ++round) {
    for (const uint32_t number : numbers) registrations.add(number, recordNamed(added++));
  }
  std::vector<uint32_t> seen;
  for (const auto& [number, records] : registrations) {
    seen.push_back(number);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_LT(records[0].productName, records[1].productName);
    EXPECT_LT(records[1].productName, records[2].productName);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x0, 0x1, 0x100, 0x1A1, 0x00010000, 0x01000000, 0xFF00FF00, 0xFFFFFFFF}));

  // Records added after a read go after the earlier ones of their number.
  registrations.add(0x1A1, recordNamed(100));
  registrations.add(0x2, recordNamed(101));
  const Registrations::Entry* found = registrations.find(0x1A1);
  ASSERT_NE(found, registrations.end());
  ASSERT_EQ(found->second.size(), 4u);
  EXPECT_EQ(found->second[3].productName, 100u);
  EXPECT_EQ(registrations.find(0x2)->second[0].productName, 101u);
  EXPECT_EQ(registrations.find(0x3), registrations.end());
  EXPECT_EQ(registrations.size(), 9u);
}

}  // namespace
