// SPDX-License-Identifier: MIT
// The hardware expert keeps its scan while nothing it read can have
// changed, so the sessions and resource names of a process that asks again
// come from it. Whatever changes on the test bed, they are what a fresh
// process lists: the lister, in a process of its own, is the oracle.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hardware/HardwareRoot.h"
#include "hardware/ListerInBed.h"
#include "support/ExtendedErrorInfo.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using nlohmann::json;
using zutest::InstalledSession;
using zutest::MockHardware;
using zutest::MockPci;
using zutest::MockUsb;

constexpr const char* kCardPath = "pci0000:00/0000:00:1c.0/0000:04:00.0";
constexpr const char* kBoxPath = "pci0000:00/0000:00:14.0/usb1/1-2";

// Text and numbers as the lister's JSON writes them: null when unknown.
json known(const std::string& text) { return text.empty() ? json() : json(text); }
json known(ViInt32 number) { return number == -1 ? json() : json(number); }

// Every device as the lister's JSON writes it: name, serial number, model,
// slot and resource name.
json inThisProcess() {
  json devices = json::array();
  const InstalledSession session;
  EXPECT_EQ(session.status, 0) << zutest::extendedErrorInfo();
  for (ViInt32 i = 0; i < session.count; ++i) {
    const std::string name = session.text(i, ZUVARNOK_ATTR_DEVICE_NAME);
    char resource[256] = {};
    const bool named = zuVarnok_GetVISAResourceName("dmm", name.c_str(), sizeof resource, resource) == 0;
    devices.push_back({{"name", name},
                       {"serial_number", known(session.text(i, ZUVARNOK_ATTR_SERIAL_NUMBER))},
                       {"model", known(session.text(i, ZUVARNOK_ATTR_MODEL_NAME))},
                       {"slot", known(session.number(i, ZUVARNOK_ATTR_SLOT))},
                       {"resource", named ? json(resource) : json()}});
  }
  return devices;
}

struct Change {
  const char* what;
  std::function<void(MockHardware&, const std::string& card, const std::string& box)> make;
};

class KeptScan : public ::testing::TestWithParam<Change> {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    card = hardware.add(MockPci{kCardPath, 0x1C2D, 0x7357, 0x1C2D, 0x1A2B, "PXIe card"});
    box = hardware.add(MockUsb{kBoxPath, 0x2C3D, 0x1B01, "SN0001", "Box"});
    hardware.addUsbInterface(kBoxPath, "1-2:1.0");
    // The first open makes the device cache's folder in the root; a scan
    // is kept only once the bed's folders are older than a clock tick.
    { const InstalledSession first; }
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }

  json fresh() const {
    const zutest::ListerRun run =
        zutest::runListerInBed({"installed", "-J", "-o", "name,serial,model,slot,resource", "dmm"}, root.path());
    EXPECT_EQ(run.status, 0) << run.output;
    return json::parse(run.output).at("devices");
  }

  zutest::HardwareRoot root;
  MockHardware hardware;
  std::string card;
  std::string box;
};

TEST_P(KeptScan, AnswersAfterAChangeAreThoseOfAFreshProcess) {
  const json before = inThisProcess();
  ASSERT_EQ(before, inThisProcess()) << "asked again, from the kept scan";
  ASSERT_EQ(before, fresh());

  GetParam().make(hardware, card, box);
  const json after = inThisProcess();
  EXPECT_NE(after, before) << "the change shows in a fresh process, or this case tests nothing";
  EXPECT_EQ(after, fresh()) << GetParam().what;
}

const Change kChanges[] = {
    // The bed may give the new entry the inode of the one removed.
    {"BoardReplacedWithItsEvent",
     [](MockHardware& hardware, const std::string&, const std::string& box) {
       hardware.remove(box);
       hardware.add(MockUsb{kBoxPath, 0x2C3D, 0x1B01, "SN0002", "Box"});
     }},
    {"BoardReplacedWithoutEvent",
     [](MockHardware& hardware, const std::string&, const std::string& box) {
       hardware.removeWithoutEvent(box);
       hardware.addWithoutEvent(MockUsb{kBoxPath, 0x2C3D, 0x1B01});
     }},
    // Interfaces send no event the monitor hears.
    {"UsbTmcInterfaceAfterItsDevice",
     [](MockHardware& hardware, const std::string&, const std::string&) {
       hardware.addUsbInterface(kBoxPath, "1-2:1.1", 0xfe, 0x03);
     }},
    {"CardGoneWithoutEvent",
     [](MockHardware& hardware, const std::string& card, const std::string&) { hardware.removeWithoutEvent(card); }},
    {"PhysicalSlotCame",
     [](MockHardware& hardware, const std::string&, const std::string&) {
       hardware.addPhysicalSlot("4", "0000:04:00");
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, KeptScan, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
