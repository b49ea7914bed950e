// SPDX-License-Identifier: MIT
#include "api/ListerInterface.h"

#include <map>
#include <tuple>

#include "platform/BasicString.h"
#include "zuerr/Failure.h"
#include "zuslid/CfqMgr.h"
#include "zuslid/DeviceBlock.h"
#include "zuslid/DeviceNumberingFile.h"
#include "zuslid/MirParser.h"
#include "zuslid/SysApiEntry.h"
#include "zuxlator/TranslateStatus.h"

namespace zuvarnok::inside {

namespace {

// Fills the function table behind zuVarnokInternal_ListerInterface and gives out its address. Four
// adapters run the library's own parser, translator, service loaders and numbering inspection and
// copy what they find into plain structs, while the place inspection is entered directly. Failures
// come back as data: a code and context from parseRegistration, an empty optional from
// describeStatus and inspectDeviceNumbering, a reason text from bindService.
constexpr unsigned kStaticOnly = 1;

const char* categoryName(zuslid::RegistrationCategory category) {
  switch (category) {
    case zuslid::kSamplexDevices: return "Samplex";
    case zuslid::kTraditionalDAQDevices: return "TraditionalDAQ";
    default: return "SystemAPI";
  }
}

// Regroups the records, which arrive by product, into blocks: two records with the same name
// indexes in the same order, specific driver, IVI class and driver name become one driver with two
// products. blockOf maps such a key to a position in drivers, not to an address, because
// emplace_back may move the elements. Drivers keep the order in which their keys first turn up.
std::vector<RegisteredDriver> blocksOf(const zuslid::Registrations& registrations, const zuslid::NameTable& names) {
  // An index that the name table lacks becomes an empty string instead of an exception from at().
  const auto name = [&](uint32_t index) { return names.contains(index) ? names.at(index) : std::string(); };
  using Key = std::tuple<std::vector<uint32_t>, uint32_t, uint32_t, uint32_t>;
  std::map<Key, size_t> blockOf;
  std::vector<RegisteredDriver> drivers;
  for (const auto& [product, records] : registrations) {
    for (const zuslid::RegistrationRecord& record : records) {
      const Key key{std::vector<uint32_t>(record.namesToMatch.begin(), record.namesToMatch.end()),
                    record.specificDriver, record.iviClass, record.driverName};
      auto [at, added] = blockOf.emplace(key, drivers.size());
      if (added) {
        RegisteredDriver& driver = drivers.emplace_back();
        for (const uint32_t index : record.namesToMatch) driver.namesToMatch.push_back(name(index));
        driver.specificDriver = name(record.specificDriver);
        driver.iviClass = name(record.iviClass);
        // kNoName leaves the optional empty; an index without a text gives an empty string
        // instead, so the two cases stay apart.
        if (record.driverName != zuslid::kNoName) driver.driverName = name(record.driverName);
      }
      drivers[at->second].products.push_back({product, name(record.productName), categoryName(record.category)});
    }
  }
  return drivers;
}

ParsedRegistration parseRegistration(const std::string& text) {
  zuslid::MirParser parser;
  zuslid::Registrations registrations;
  zuslid::NameTable names;
  std::vector<uint32_t> experts;
  bool samplex = false, daq = false, systemApi = false;
  zuerr::Status status;
  // The call needs the experts and the three flags as outputs; they are dropped here.
  parser.parse(text.c_str(), registrations, names, experts, samplex, daq, systemApi, status);
  ParsedRegistration parsed;
  if (status.isError()) {
    parsed.failureCode = status.code;
    parsed.failureContext = status.contextText();
  } else {
    parsed.drivers = blocksOf(registrations, names);
  }
  return parsed;
}

std::optional<std::string> describeStatus(int32_t code, unsigned language) {
  // A status as the library raises it: its code and its translator.
  zuerr::Failure failure(code, "explain", {"zuvarnok", 0});
  zuhtl::BasicString text;
  zuerr::Status result;
  zuxlator::translateStatus(failure.status(), language, kStaticOnly, &text, result);
  if (result.isError()) return std::nullopt;
  return std::string(text.view());
}

ServiceState bindService(Service service) {
  std::shared_ptr<const zuslid::ServiceBinding> binding;
  if (service == Service::kSystemConfiguration) {
    binding = zuslid::sysApiLoader().bind().binding;
  } else {
    zuslid::CfqMgr& manager = zuslid::CfqMgr::process();
    zuerr::Status ignored;  // as the device factory, which discards it
    manager.loadCfq(ignored);
    binding = manager.binding();
  }
  ServiceState state;
  state.file = binding->file;
  // A service that is present but lacks entry points still counts as loaded, and missing then
  // names them.
  state.loaded = binding->state != zuslid::ServiceBinding::State::kNotLoadable;
  if (!state.loaded) state.loaderReason = binding->reason;
  state.missingEntryPoints = binding->missing;
  return state;
}

std::optional<DeviceNumbering> inspectDeviceNumbering(const std::string& placeDirectory) {
  const std::string file = placeDirectory + "/" + zuslid::deviceblock::kFileName;
  const auto state = zuslid::inspectNumberingFile(file);
  if (!state) return std::nullopt;
  return DeviceNumbering{file, state->held, state->identities, zuslid::deviceblock::kSlotCount};
}

// Filled by position, so the order must follow the members of ListerInterface. It has static
// storage, so its address stays valid for the callers of the export.
constexpr ListerInterface kInterface{&parseRegistration, &zuslid::inspectSharedMemPlace, &describeStatus,
                                     &bindService, &inspectDeviceNumbering};

}  // namespace

}  // namespace zuvarnok::inside

const zuvarnok::inside::ListerInterface* zuVarnokInternal_ListerInterface() { return &zuvarnok::inside::kInterface; }
