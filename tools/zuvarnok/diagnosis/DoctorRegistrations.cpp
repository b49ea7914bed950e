// SPDX-License-Identifier: MIT
// The doctor's checks of the registration files and the version files they name.
#include <unistd.h>

#include <set>

#include "Output.h"
#include "diagnosis/Doctor.h"
#include "diagnosis/RegistrationFiles.h"
#include "diagnosis/RootLayout.h"
#include "platform/RegularFile.h"
#include "platform/UnreadablePlace.h"
#include "zuvarnok/zuvarnok.hpp"

namespace zucli {

namespace {

// Reads the registration files once and reports on each: unreadable, not parsable, or good with a
// short summary. Driver blocks that match the requested driver then have their version files
// checked, once per driver name. The loop also remembers whether a block matched, which decides
// the closing error about a driver that no file names. A version file whose place cannot be read
// ends the check with an exception instead of a finding.
constexpr const char* kFormat = "see docs/registration-files.md for the format";

std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

void reportFailure(const RegistrationFile& file, const ParseFailure& failure, Findings& findings) {
  const Place where(file.path, failure.line, failure.column);
  std::string what;
  // Tested first because a forbidden character is a fault in itself, whatever was expected there.
  // In the other two wordings an empty found text stands for the end of the file; found "}" with
  // expected ";" reads "'}' found where ';' was expected".
  if (failure.code == ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER) {
    what = "the character " + inQuotes(failure.found) + " is not allowed in a registration file";
  } else if (failure.expected.empty()) {
    what = (failure.found.empty() ? std::string("the end of the file") : inQuotes(failure.found)) +
           " found where a name or a number was expected";
  } else {
    what = (failure.found.empty() ? std::string("the end of the file") : inQuotes(failure.found)) + " found where " +
           inQuotes(failure.expected) + " was expected";
  }
  what += " (status " + std::to_string(failure.code) + " " + zuvarnok::statusName(failure.code) +
          "); every session fails while it is there";
  findings.error(where, what, std::string("correct the file or remove it; ") + kFormat);
}

// Products are added up per driver block, repeats included, while names go through a set and come
// out sorted and without duplicates. Two blocks with 2 and 1 products that both match "daq" give
// "registration file, 2 drivers, 3 products: daq".
std::string summary(const RegistrationFile& file) {
  size_t products = 0;
  std::set<std::string> names;
  for (const RegisteredDriver& driver : file.drivers) {
    products += driver.products.size();
    names.insert(driver.namesToMatch.begin(), driver.namesToMatch.end());
  }
  std::string text = "registration file, " + std::to_string(file.drivers.size()) +
                     (file.drivers.size() == 1 ? " driver, " : " drivers, ") + std::to_string(products) +
                     (products == 1 ? " product" : " products");
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : " ") + name;
  return list.empty() ? text : text + ": " + list;
}

void checkVersionFile(const RegisteredDriver& driver, Findings& findings) {
  // The fallback keeps front() from being called on an empty vector, which is undefined.
  const std::string names = driver.namesToMatch.empty() ? std::string("?") : driver.namesToMatch.front();
  if (!driver.driverName) {
    findings.note(registrationDirectory(), "driver " + names + " has no driverName clause, so its devices have no driver version");
    return;
  }
  const std::string path = versionFile(*driver.driverName);
  // The library's own bounded reader, which refuses FIFOs and devices.
  std::string content;
  zufile::Problem problem;
  if (!zusysq::readNativeRegularFile(path, content, problem)) {
    // A missing file is only a warning and must be sorted out before the harder failures below.
    if (zufile::meansAbsent(problem.error)) {
      findings.warning(path, "no version file for driver " + *driver.driverName + ", so its devices show the version as not set",
                       "write the driver's version into this file");
      return;
    }
    // Throwing leaves the caller's loop too, so later registration files are not reported on in
    // this run.
    if (problem.placeFault()) throw zufile::UnreadablePlace(path, problem.error);
    findings.error(path, "the version file cannot be read (" + problem.describe() + "), so its devices show the version as not set",
                   "make it a readable regular file");
    return;
  }
  // Any difference from the validated copy means that the content held invalid UTF-8.
  if (validUtf8(content) != content) {
    findings.warning(path, "the version file is not UTF-8, so JSON and Python show replacement characters",
                     "write it in UTF-8");
    return;
  }
  std::string version = content;
  // Drops trailing line ends only. "1.2\r\n" has its last other character at index 2, so erasing
  // starts at 3. If there are only line ends, npos + 1 wraps to 0 and the text becomes empty.
  version.erase(version.find_last_not_of("\r\n") + 1);
  findings.ok(path, "driver " + *driver.driverName + " version " + inQuotes(version));
}

}  // namespace

void checkRegistrations(const std::string& driver, Findings& findings) {
  const std::string directory = registrationDirectory();
  const std::vector<RegistrationFile> files = readRegistrationFiles();
  if (files.empty()) {
    findings.error(directory, "no registration files (*.mir), so every session fails with status -250275",
                   "install the registration file of a driver here");
    return;
  }
  // Driver names already handled, so that blocks sharing a version file do not repeat its finding.
  // Blocks without a driverName clause share one key.
  std::set<std::string> versionsChecked;
  bool named = false;
  for (const RegistrationFile& file : files) {
    if (!file.readable) {
      findings.error(file.path, "the registration file cannot be read (" + file.unreadable + "), so every session fails with status -250276",
                     "make it a readable file or remove it");
    } else if (file.failure) {
      reportFailure(file, *file.failure, findings);
    } else {
      findings.ok(file.path, summary(file));
    }
    // Stands outside the branches above, so blocks held by a file with a failure are visited too
    // and can count as naming the driver.
    for (const RegisteredDriver& block : file.drivers) {
      if (!namesDriver(block, driver)) continue;
      named = true;
      if (versionsChecked.insert(block.driverName.value_or("")).second) checkVersionFile(block, findings);
    }
  }
  if (!driver.empty() && !named) {
    findings.error(directory, "no registration file names driver " + inQuotes(driver) + ", so its sessions list nothing",
                   "check the name ('zuvarnok drivers' lists the names) or install its registration file");
  }
}

}  // namespace zucli
