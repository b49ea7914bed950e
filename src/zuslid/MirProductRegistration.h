// SPDX-License-Identifier: MIT
#pragma once
// Every driver registration file of the shared registration directory,
// read when the store is made and kept for the store's life.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectoryListing.h"
#include "platform/SafeFile.h"
#include "zuerr/Status.h"
#include "zuslid/NameTable.h"
#include "zuslid/RegistrationFiles.h"
#include "zuslid/Registrations.h"

namespace zuslid {

class DirSearcherInterface;
class MirParser;

class MirProductRegistration {
 public:
  // Reads every "*.mir" file; throws zuerr::Exception with the first
  // failure (no files, an unreadable file, a parse error).
  MirProductRegistration();
  explicit MirProductRegistration(DirSearcherInterface& searcher);
  // Keeps records only of the blocks whose names to match include
  // driverName (all for ""): a session asks for its one driver only, and
  // most records of a large file are another driver's. Everything else
  // (names, experts, the kinds of section) is as with every record.
  explicit MirProductRegistration(std::string_view driverName);

  // Records of productNumber whose names to match include driverName (one
  // per matching name); with "" only the first record of the category.
  bool findRegistrations(uint32_t productNumber, const char* driverName, RegistrationCategory category,
                         std::vector<RegistrationRecord>& out, zuerr::Status& status) const;
  // A driver name looked up once for many findRegistrations over entries.
  struct DriverMatch {
    bool firstOfCategory;  // the name was ""
    uint32_t name;         // NameTable::kAbsent: no record can name it
  };
  DriverMatch matchFor(const char* driverName) const;
  // findRegistrations for one entry of getRegistrations().
  bool findRegistrations(const Registrations::Entry& entry, DriverMatch driver, RegistrationCategory category,
                         std::vector<RegistrationRecord>& out) const;
  // "N/A" for kNoName, an index the table does not hold, or an earlier
  // error; valid as long as the store.
  std::string_view getName(uint32_t index, zuerr::Status& status) const;
  // The expert names joined by commas.
  void getExpertNames(std::string& out, zuerr::Status& status) const;
  // Null on an earlier error.
  const Registrations* getRegistrations(zuerr::Status& status) const;
  bool hasSamplexDevices(zuerr::Status& status) const;
  bool hasTraditionalDAQDevices(zuerr::Status& status) const;
  bool hasSystemAPIDevices(zuerr::Status& status) const;

  // No record was left out for another driver: findRegistrations for this
  // store's driver finds a record of every product that has one.
  bool keptEveryRecord() const { return keptEveryRecord_; }
  // The files read, for telling later whether they are still those.
  const RegistrationFiles& filesRead() const { return filesRead_; }

  // The target path of the registration directory, without a trailing separator.
  static std::string registrationDirectory();

 private:
  void load(DirSearcherInterface& searcher, std::string_view driverName);
  void loadFile(const zufile::Descriptor& folder, const std::string& nativeDirectory,
                const zusysq::DirectoryEntry& listed, MirParser& parser, zuerr::Status& status);

  Registrations registrations_;
  NameTable names_;
  std::vector<uint32_t> experts_;
  bool hasSamplex_ = false;
  bool hasTraditionalDAQ_ = false;
  bool hasSystemAPI_ = false;
  bool keptEveryRecord_ = true;
  RegistrationFiles filesRead_;
  mutable std::string expertsText_;
};

}  // namespace zuslid
