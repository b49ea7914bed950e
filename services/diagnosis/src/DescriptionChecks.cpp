// SPDX-License-Identifier: MIT
// The description files by the service's own listing, reader and parser,
// and the product and name it lists each device with.
#include "FileFaults.h"
#include "ServicePaths.h"
#include "WideText.h"
#include "descriptions/DescriptionFiles.h"
#include "descriptions/DeviceDescription.h"
#include "descriptions/LibraryKeys.h"

namespace zuvarnok::diagnosis {

std::optional<DescriptionDirectory> checkDescriptionFiles(const std::string& root) {
  const auto directory = zusys::resolveBelow(root, zusys::kDevicesDirectory);
  if (!directory) return std::nullopt;
  DescriptionDirectory checked{directory->string(), {}};
  const zusys::DescriptionListing listing = zusys::listDescriptionDirectory(*directory);
  for (const zusys::DescriptionFile& file : listing.files) {
    DescriptionFileCheck& check = checked.files.emplace_back();
    const std::filesystem::path path = listing.pathOf(file);
    check.path = path.string();
    check.regular = file.regular;
    check.gone = file.gone;
    if (!file.regular) continue;
    // By its entry in the folder the listing holds open, with the status the
    // listing took, as the service reads it: the path is not walked again.
    const zufile::FileAt at{listing.directory.descriptor(), file.name.c_str(), file.looked ? &file.info : nullptr,
                            !file.looked};
    auto parsed = zusys::parseFile<zusys::DeviceDescription>(path, zusys::parseDeviceDescription, &at);
    if (const auto* fault = std::get_if<zusys::FileFault>(&parsed)) {
      check.fault = faultOf(*fault);
      continue;
    }
    const auto& device = std::get<zusys::DeviceDescription>(parsed);
    check.product = zusys::listedProduct(device);
    if (!check.product) continue;
    if (const auto name = zusys::listedName(device)) check.name = zusys::utf16ToUtf8(name->c_str());
  }
  return checked;
}

}  // namespace zuvarnok::diagnosis
