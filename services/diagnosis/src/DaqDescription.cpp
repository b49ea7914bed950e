// SPDX-License-Identifier: MIT
// The traditional DAQ description by the configuration query library's
// own reader and parser.
#include <type_traits>

#include "DescriptionParser.h"
#include "DescriptionPath.h"
#include "FileImage.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zuvarnok::diagnosis {

namespace {

// Hands the DAQ description over as plain data in one pass: the state of the file image is copied
// first, and the content is parsed only when the file exists and was read. Each device keeps its
// header line and four settings, reduced by this template to presence, fail code and number.
template <class T>
DaqSetting settingOf(const zuicfq::Setting<T>& setting) {
  DaqSetting handed{setting.present, setting.failCode, 0};
  // Only number settings have a value to hand over; a text setting such as the model keeps 0 and
  // tells just whether it is there or fails.
  if constexpr (std::is_same_v<T, uint32_t>) handed.value = setting.value;
  return handed;
}

}  // namespace

DaqDescription readDaqDescription() {
  DaqDescription description;
  description.path = zuicfq::descriptionFilePath();
  zuicfq::FileImage image = zuicfq::readFileImage(description.path);
  description.exists = image.identity.exists;
  description.error = image.identity.error;
  description.placeFault = image.placeFault;
  description.problem = std::move(image.problem);
  // A missing or unreadable file ends here with no fault and no devices; fault is kept for a line
  // the parser refused.
  if (!description.exists || description.error != 0) return description;
  zuicfq::ParseError error;
  const auto configuration = zuicfq::parseDescription(image.content, error);
  if (!configuration) {
    description.fault = FileFault{error.line, error.message, false, 0};
    return description;
  }
  for (const zuicfq::Device& device : configuration->devices) {
    description.devices.push_back({device.line, settingOf(device.deviceNumber), settingOf(device.productType),
                                   settingOf(device.model), settingOf(device.selected)});
  }
  return description;
}

}  // namespace zuvarnok::diagnosis
