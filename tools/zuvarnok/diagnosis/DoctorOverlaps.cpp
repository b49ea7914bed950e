// SPDX-License-Identifier: MIT
// The doctor's check of registration files that say the same twice: a copy
// of a file (or a block registered again elsewhere) makes every matching
// device be listed twice, since the library makes one record per
// registration that matches.
#include <map>
#include <set>
#include <tuple>

#include "diagnosis/Doctor.h"
#include "diagnosis/RegistrationFiles.h"
#include "platform/AsciiCase.h"
#include "platform/compareNoCase.h"

namespace zucli {

namespace {

std::string lowered(std::string text) {
  for (char& c : text) c = zuhtl::asciiLower(c);
  return text;
}

}  // namespace

std::string joined(const std::set<std::string>& items) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
  return list;
}

void checkRegistrationOverlaps(Findings& findings) {
  // (name to match, product, category) -> the first file that registers it.
  std::map<std::tuple<std::string, uint32_t, std::string>, std::string> first;
  for (const RegistrationFile& file : readRegistrationFiles()) {
    struct Again {
      std::set<std::string> names, products;
    };
    std::map<std::string, Again> againByFile;  // the earlier file -> what this one registers again
    for (const RegisteredDriver& driver : file.drivers) {
      for (const std::string& name : driver.namesToMatch) {
        for (const RegisteredProduct& product : driver.products) {
          const auto key = std::make_tuple(lowered(name), product.productNumber, product.category);
          const auto [at, added] = first.emplace(key, file.path);
          if (added || at->second == file.path) continue;
          againByFile[at->second].names.insert(name);
          againByFile[at->second].products.insert(hexNumber(product.productNumber));
        }
      }
    }
    for (const auto& [earlier, again] : againByFile) {
      findings.warning(file.path,
                       "registers again what " + earlier + " registers (driver " + joined(again.names) +
                           ", products " + joined(again.products) + "), so each such device is listed twice",
                       "remove one of the two files, or the products they both register");
    }
  }
}

}  // namespace zucli
