// SPDX-License-Identifier: MIT
#pragma once
// Registration containers rendered as short texts, so parse results can be
// compared in tables.
#include <cstdio>
#include <string>
#include <vector>

#include "zuslid/NameTable.h"
#include "zuslid/Registrations.h"

namespace zutest {

inline std::string nameOf(const zuslid::NameTable& names, uint32_t index) {
  return index == zuslid::kNoName ? "-" : names.at(index);
}

// One line per record: "0x1A1 S [a b] specific ivi model driver".
inline std::vector<std::string> render(const zuslid::Registrations& registrations,
                                       const zuslid::NameTable& names) {
  static const char kCategory[] = "SAD";
  std::vector<std::string> lines;
  for (const auto& [number, records] : registrations) {
    for (const zuslid::RegistrationRecord& record : records) {
      char head[32];
      std::snprintf(head, sizeof head, "0x%X %c [", number, kCategory[record.category]);
      std::string line = head;
      for (size_t i = 0; i < record.namesToMatch.size(); ++i) {
        if (i > 0) line += " ";
        line += names.at(record.namesToMatch[i]);
      }
      line += "] " + nameOf(names, record.specificDriver) + " " + nameOf(names, record.iviClass) + " '" +
              nameOf(names, record.productName) + "' " + nameOf(names, record.driverName);
      lines.push_back(line);
    }
  }
  return lines;
}

inline std::string renderExperts(const std::vector<uint32_t>& experts, const zuslid::NameTable& names) {
  std::string text;
  for (const uint32_t index : experts) text += (text.empty() ? "" : ",") + names.at(index);
  return text;
}

}  // namespace zutest
