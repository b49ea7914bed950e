// SPDX-License-Identifier: MIT
#include "zuslid/MirProductRegistration.h"

#include <string>

#include "platform/DirectoryListing.h"
#include "platform/SafeFile.h"
#include "platform/StandardPaths.h"
#include "platform/compareNoCase.h"
#include "zuerr/CheckedStatus.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/DirSearcher.h"
#include "zuslid/MirParser.h"

namespace zuslid {

namespace {

// Names the file by the path a user of this machine can look up.
void reportUnreadable(const std::string& nativePath, const zufile::Problem& problem, zuerr::Status& status) {
  const bool taken = !status.isError();
  zuerr::Failure failure(zuerr::codes::kRegistrationFileUnreadable, "-250276", {__FILE__, 21});
  if (taken) {
    failure.usage("kUsageTypeBadValue", nativePath);
    // What the file is (a FIFO, a directory, a giant, one that kept
    // changing), not the errno that stands for it; else the system's reason.
    if (problem.notRegular || problem.tooLarge || problem.changing) {
      failure.usage("kUsageTypeSystemReason", problem.describe());
    } else {
      failure.errnoError(problem.error);
    }
  }
  failure.recordInto(status);
}

}  // namespace

MirProductRegistration::MirProductRegistration() : MirProductRegistration(std::string_view()) {}

MirProductRegistration::MirProductRegistration(DirSearcherInterface& searcher) { load(searcher, {}); }

MirProductRegistration::MirProductRegistration(std::string_view driverName) {
  DirSearcher searcher;
  load(searcher, driverName);
}

std::string MirProductRegistration::registrationDirectory() {
  std::string directory;
  zusysq::zuShared32Dir(directory, zuerr::CheckedStatus());
  return directory + zusysq::kRegistrationSubdirectory;
}

void MirProductRegistration::load(DirSearcherInterface& searcher, std::string_view driverName) {
  MirParser parser;
  parser.keepOnlyDriver(driverName);
  // Mapped once for the listing and the files: below the root a component
  // not in its exact case ("SYSTEM") costs a listing of its parent.
  const std::string nativeDirectory = zusysq::nativePath(registrationDirectory());
  filesRead_ = RegistrationFiles(nativeDirectory);
  std::vector<zusysq::DirectoryEntry> files;
  // Each file by its real name in the listed directory, so a '\\' in a
  // name neither misses the file nor reaches outside the directory; by its
  // entry in the directory the listing opened, so its path is not walked
  // for each.
  zufile::Descriptor folder;
  searcher.searchNative(nativeDirectory + "/", "*.mir", files, folder, zuerr::CheckedStatus());
  if (files.empty()) {
    zuerr::Failure(zuerr::codes::kNoRegistrationFiles, "-250275", {__FILE__, 52}).raise();
  }
  for (const zusysq::DirectoryEntry& file : files) {
    loadFile(folder, nativeDirectory, file, parser, zuerr::CheckedStatus());
  }
  keptEveryRecord_ = parser.keptEveryBlock();
}

void MirProductRegistration::loadFile(const zufile::Descriptor& folder, const std::string& nativeDirectory,
                                      const zusysq::DirectoryEntry& listed, MirParser& parser,
                                      zuerr::Status& status) {
  if (status.isError()) return;
  std::string text;
  zufile::Problem problem;
  struct stat read {};
  // A file the listing says is regular is read without a look before (the
  // read still tells any other kind, and a file changed meanwhile, apart).
  const zufile::FileAt file{folder.get(), listed.name.c_str(), nullptr, listed.isRegular};
  if (!zufile::readRegularFile(file, zufile::kConfigurationFileLimit, text, problem, &read)) {
    reportUnreadable(zusysq::entryPath(nativeDirectory, listed.name), problem, status);
    return;
  }
  filesRead_.add(listed.name, read);
  // Room for the names of a file whose lines each hold a product and its
  // model name, so that they go in without the table growing as they come.
  names_.reserve(text.size() / 48, text.size() / 4);
  bool samplex = false;
  bool traditionalDAQ = false;
  bool systemAPI = false;
  // A byte 0 inside the file ends the text, as it does for the C runtime.
  parser.parse(text.c_str(), registrations_, names_, experts_, samplex, traditionalDAQ, systemAPI, status);
  hasSamplex_ = hasSamplex_ || samplex;
  hasTraditionalDAQ_ = hasTraditionalDAQ_ || traditionalDAQ;
  hasSystemAPI_ = hasSystemAPI_ || systemAPI;
}

bool MirProductRegistration::findRegistrations(uint32_t productNumber, const char* driverName,
                                               RegistrationCategory category,
                                               std::vector<RegistrationRecord>& out,
                                               zuerr::Status& status) const {
  if (status.isError()) return false;
  out.clear();
  const Registrations::Entry* found = registrations_.find(productNumber);
  if (found == registrations_.end()) return false;
  return findRegistrations(*found, matchFor(driverName), category, out);
}

MirProductRegistration::DriverMatch MirProductRegistration::matchFor(const char* driverName) const {
  if (driverName == nullptr || *driverName == '\0') return {true, NameTable::kAbsent};
  // The table keeps one entry per name equal but for case, so one index
  // stands for every spelling compareNoCase takes as this name.
  return {false, names_.find(driverName)};
}

bool MirProductRegistration::findRegistrations(const Registrations::Entry& entry, DriverMatch driver,
                                               RegistrationCategory category,
                                               std::vector<RegistrationRecord>& out) const {
  out.clear();
  if (!driver.firstOfCategory && driver.name == NameTable::kAbsent) return false;
  bool any = false;
  for (const RegistrationRecord& record : entry.second) {
    if (category != kAnyCategory && category != record.category) continue;
    if (driver.firstOfCategory) {
      out.push_back(record);
      return true;
    }
    for (const uint32_t name : record.namesToMatch) {
      if (name != driver.name) continue;
      out.push_back(record);
      any = true;
    }
  }
  return any;
}

std::string_view MirProductRegistration::getName(uint32_t index, zuerr::Status& status) const {
  if (status.isError() || !names_.contains(index)) return "N/A";
  return names_.view(index);
}

void MirProductRegistration::getExpertNames(std::string& out, zuerr::Status& status) const {
  if (status.isError()) return;
  if (expertsText_.empty()) {
    for (const uint32_t index : experts_) {
      if (!expertsText_.empty()) expertsText_ += ",";
      expertsText_ += names_.view(index);
    }
  }
  out = expertsText_;
}

const Registrations* MirProductRegistration::getRegistrations(zuerr::Status& status) const {
  return status.isError() ? nullptr : &registrations_;
}

bool MirProductRegistration::hasSamplexDevices(zuerr::Status& status) const {
  return !status.isError() && hasSamplex_;
}

bool MirProductRegistration::hasTraditionalDAQDevices(zuerr::Status& status) const {
  return !status.isError() && hasTraditionalDAQ_;
}

bool MirProductRegistration::hasSystemAPIDevices(zuerr::Status& status) const {
  return !status.isError() && hasSystemAPI_;
}

}  // namespace zuslid
