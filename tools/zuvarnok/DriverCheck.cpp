// SPDX-License-Identifier: MIT
#include "DriverCheck.h"

#include <vector>

#include "RootChoice.h"
#include "Suggest.h"
#include "diagnosis/RegistrationFiles.h"
#include "platform/UnreadablePlace.h"

namespace zucli {

// Collects the names of every block it passes, so that didYouMean can choose among all of them
// once the search ends without a match.
std::optional<std::string> unknownDriverMessage(const std::string& driver) {
  std::vector<std::string> names;
  try {
    if (driver.empty() || rootProblem()) return std::nullopt;
    for (const RegistrationFile& file : readRegistrationFiles()) {
      // A broken file might be the one that names the driver, so its absence cannot be claimed.
      if (!file.readable || file.failure) return std::nullopt;
      for (const RegisteredDriver& block : file.drivers) {
        if (namesDriver(block, driver)) return std::nullopt;
        names.insert(names.end(), block.namesToMatch.begin(), block.namesToMatch.end());
      }
    }
  } catch (const zufile::UnreadablePlace&) {
    return std::nullopt;  // the session's own failure names the place, with what to do
  }
  // Reached also when there are no registration files; names is then empty.
  return "no registration file in " + rootPhrase() + " names the driver '" + driver + "'" +
         didYouMean(driver, names) + "\n'zuvarnok drivers' lists the registered drivers.";
}

void requireKnownDriver(const std::string& driver) {
  // Returns normally for a known driver and for each case that unknownDriverMessage leaves
  // undecided.
  if (const auto message = unknownDriverMessage(driver)) throw UnknownName(*message);
}

}  // namespace zucli
