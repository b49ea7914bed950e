// SPDX-License-Identifier: MIT
// `zuvarnok doctor` over mocked hardware: each fault of the hardware
// settings against this machine's devices and the registrations, with the
// finding it must give (file, line, severity, words), and a bed where
// everything matches without any.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hardware/HardwareRoot.h"
#include "hardware/ListerInBed.h"
#include "support/MockHardware.h"

namespace {

using zutest::MockPci;
using zutest::MockUsb;

// Runs the doctor command over mocked PCI and USB devices and compares its findings with the
// faults planted in the settings. For a fault, a Case changes a fresh root and mock,
// runListerInBed runs the command, and findingsOf turns its output into records to search. The
// other two tests go the opposite way: matching settings must give nothing worse than a note, and
// the doctor's claim that no session lists a device must agree with what the installed command
// lists.
constexpr uint32_t kBridge = 0x060400;
// Most cards are added below this port. Its address, 0000:00:1c.0, is also the bridge that the
// chassis settings name for slot 2 where the slot is meant to match.
constexpr const char* kRootPort = "pci0000:00/0000:00:1c.0";

// One line of the doctor's output taken apart. line stays empty when the finding concerns a file
// as a whole, as with the vendor lists in hardware.ini.
struct Finding {
  std::string file;
  std::optional<unsigned> line;
  std::string severity;
  std::string text;  // the whole line
};

// "FILE[:LINE[:COLUMN]]: SEVERITY: ..." lines, the file being below root.
std::vector<Finding> findingsOf(const std::string& output, const std::string& root) {
  std::vector<Finding> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match at the start alone, so this skips output that does not begin
    // with a path below root, such as the summary.
    if (line.rfind(root, 0) != 0) continue;
    for (const char* severity : {"note", "warning", "error"}) {
      const std::string marker = std::string(": ") + severity + ": ";
      const size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      std::string place = line.substr(0, at);
      std::optional<unsigned> number;
      // What follows the last colon counts as a line number only if it is digits to the end.
      // "aliases.ini:2" gives the file and 2, while a place without a colon keeps its whole text
      // and no number.
      if (const size_t colon = place.rfind(':'); colon != std::string::npos &&
                                                  place.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        number = static_cast<unsigned>(std::stoul(place.substr(colon + 1)));
        place.erase(colon);
      }
      found.push_back({place, number, severity, line});
      // One finding for a line: without the break, message text that contained another severity's
      // marker would add a second.
      break;
    }
  }
  return found;
}

// One fault and the finding it must give. breaking gets a root and a mock that no other case has
// touched, and the words must occur together in a single finding, not spread over several.
struct Case {
  const char* what;
  std::function<void(zutest::HardwareRoot&, zutest::MockHardware&)> breaking;
  const char* file;  // below system/zusysapi
  std::optional<unsigned> line;
  std::vector<const char*> words;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid for the caller's loop.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"a PCI function of a configured vendor whose product no registration names",
       [](auto&, auto& hardware) { hardware.add(MockPci{std::string(kRootPort) + "/0000:04:00.0", 0x1C2D, 0x7777}); },
       "hardware.ini", std::nullopt, {"0000:04:00.0", "product number 0x7777", "pci_vendors"}},
      {"a USB device of a configured vendor whose product no registration names",
       [](auto&, auto& hardware) { hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B02, "S1"}); },
       "hardware.ini", std::nullopt, {"USB device 1-2", "product number 0x1B02", "usb_vendors"}},
      {"a registered product on a card whose vendor is not configured",
       [](auto&, auto& hardware) {
         // The registered product and the missing vendor both come from the subsystem ids,
         // 3E4F:1A2C. The card's own ids, 1D2E:9050, do not appear in the expected words.
         hardware.add(MockPci{std::string(kRootPort) + "/0000:04:00.0", 0x1D2E, 0x9050, 0x3E4F, 0x1A2C});
       },
       "hardware.ini", std::nullopt, {"0000:04:00.0", "0x1A2C", "add 3e4f to pci_vendors"}},
      {"a registered USB product of a vendor that is not configured",
       [](auto&, auto& hardware) { hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-3", 0x3E4F, 0x1B01, "S2"}); },
       "hardware.ini", std::nullopt, {"USB device 1-3", "0x1B01", "add 3e4f to usb_vendors"}},
      {"a chassis slot behind a bridge this machine does not have",
       [](auto& root, auto&) { root.chassis("# slots\nchassis1_slot2 = bridge 0000:00:1d.0\n"); }, "chassis.ini", 2u,
       {"chassis1_slot2", "bridge this machine does not have"}},
      {"a chassis slot on a bus this machine does not have",
       [](auto& root, auto&) { root.chassis("chassis1_slot2 = bus 9 device 0\n"); }, "chassis.ini", 1u,
       {"chassis1_slot2", "bus 9"}},
      {"an alias of a PCI address this machine does not have",
       [](auto& root, auto&) { root.aliases("\nGone = pci 0000:0a:00.0\n"); }, "aliases.ini", 2u,
       {"'Gone'", "pci 0000:0a:00.0", "does not have"}},
      {"an alias of a USB serial number no device here has",
       [](auto& root, auto& hardware) {
         // The serial number differs from the alias's in its last digit, E against F, while vendor
         // and product are equal. The alias must therefore be matched by serial number too.
         hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "01A1C0DE"});
         root.aliases("Scope = usb 2c3d:1b01 01A1C0DF\n");
       },
       "aliases.ini", 1u, {"'Scope'", "usb 2c3d:1b01 01A1C0DF", "does not have"}},
      {"an alias of a device whose vendor is not configured",
       [](auto& root, auto& hardware) {
         // The card is present, so the finding must blame the vendor that is not configured and
         // not say that the machine lacks the device.
         hardware.add(MockPci{std::string(kRootPort) + "/0000:05:00.0", 0x3E4F, 0x5555});
         root.aliases("Other = pci 0000:05:00.0\n");
       },
       "aliases.ini", 1u, {"'Other'", "0000:05:00.0 (3e4f:5555)", "not configure"}},
      // The card in slot 2 is PXI1Slot2 by default; the alias of the other
      // card takes that name first.
      {"an alias equal to another device's default name",
       [](auto& root, auto& hardware) {
         // The bridge has to exist for slot 2 to resolve to the card below it. Without it the card
         // would have no default name PXI1Slot2 to clash with.
         hardware.add(MockPci{kRootPort, 0x8086, 0xA110, 0, 0, "", kBridge});
         hardware.add(MockPci{std::string(kRootPort) + "/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
         hardware.add(MockPci{"pci0000:00/0000:00:1d.0/0000:06:00.0", 0x1C2D, 0x1A2C});
         root.chassis("chassis1_slot2 = bridge 0000:00:1c.0\n");
         root.aliases("Other = pci 0000:06:00.1\nPXI1Slot2 = pci 0000:06:00.0\n");
       },
       "aliases.ini", 2u, {"'PXI1Slot2' of pci 0000:06:00.0", "PCI function 0000:04:00.0", "'PXI1Slot2_2'"}},
      {"an alias that is the name of a description file's device",
       [](auto& root, auto& hardware) {
         hardware.add(MockPci{std::string(kRootPort) + "/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
         // The described device gets product 0x1A2C and the card has 0x1A2B, so the two have just
         // the name in common.
         root.device("simulated", zutest::with(zutest::pxiDevice(), {{"product_id", "0x1A2C"}}));
         root.aliases("DMM1 = pci 0000:04:00.0\n");
       },
       "aliases.ini", 1u, {"0000:04:00.0", "'DMM1'", "simulated", "find only one"}},
  };
  return all;
}

TEST(DoctorHardware, EachFaultGivesItsFinding) {
  ZU_REQUIRE_UMOCKDEV();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    // Root and mock are made anew for each case, so the settings and devices of one fault cannot
    // cause or hide the finding of the next.
    zutest::HardwareRoot root;
    zutest::MockHardware hardware;
    c.breaking(root, hardware);
    const zutest::ListerRun run = zutest::runListerInBed({"doctor"}, root.path());
    // Warnings alone are enough to make the command end with status 1.
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string file = (root.path() / "system/zusysapi" / c.file).string();
    bool given = false;
    for (const Finding& finding : findingsOf(run.output, root.path().string())) {
      // The lines are compared as optionals, so a case without a line rejects a finding that has
      // one, and the reverse. Findings that differ are passed over, because one fault may bring
      // others with it.
      if (finding.file != file || finding.line != c.line || finding.severity != "warning") continue;
      bool all = true;
      // A word that is missing clears the flag for this finding. given then keeps a match from an
      // earlier finding even if later ones fail.
      for (const char* word : c.words) all = all && finding.text.find(word) != std::string::npos;
      given = given || all;
    }
    EXPECT_TRUE(given) << run.output;
  }
}

// A chassis slot that is empty, an alias of a device that is here, a
// registered product of a configured vendor and a host bridge of another
// vendor are no faults.
TEST(DoctorHardware, HardwareThatMatchesItsSettingsHasNoFinding) {
  ZU_REQUIRE_UMOCKDEV();
  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
  hardware.add(MockPci{"pci0000:00/0000:00:00.0", 0x8086, 0x0D57, 0x8086, 0x7270});
  hardware.add(MockPci{kRootPort, 0x8086, 0xA110, 0, 0, "", kBridge});
  // This bridge has nothing below it, which makes slot 3 of the chassis settings an empty slot
  // behind a bridge that exists.
  hardware.add(MockPci{"pci0000:00/0000:00:1d.0", 0x8086, 0xA118, 0, 0, "", kBridge});
  hardware.add(MockPci{std::string(kRootPort) + "/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "01A1C0DE"});
  root.chassis("chassis1_slot2 = bridge 0000:00:1c.0\nchassis1_slot3 = bridge 0000:00:1d.0\n");
  root.aliases("DMM = pci 0000:04:00.0\nScope = usb 2c3d:1b01 01A1C0DE\n");
  const zutest::ListerRun run = zutest::runListerInBed({"doctor", "dmm"}, root.path());
  // The prefix is the settings directory, so findings about files elsewhere below root are not
  // judged here.
  for (const Finding& finding : findingsOf(run.output, (root.path() / "system/zusysapi").string()))
    EXPECT_EQ(finding.severity, "note") << finding.text;
  // Guards against an empty pass: a run that found no hardware would have no warnings either. The
  // two devices are the card and the USB instrument; the bridges do not count.
  EXPECT_NE(run.output.find("lists 2 devices"), std::string::npos) << run.output;
}

// Whatever a registration's experts clause names, and in whichever section
// it lists the product, the doctor says the device is not listed only when
// the library does not list it: the library asks every expert the service
// offers, and matches a found device's product in the SystemAPI records,
// then in the Samplex ones.
TEST(DoctorHardware, ARegisteredDeviceIsNamedUnlistedOnlyWhenNoSessionListsIt) {
  ZU_REQUIRE_UMOCKDEV();
  // products is the clause put into the registration, and listed says whether a session should
  // then show the card, whose product is 0x1A2B.
  struct Registration {
    const char* what;
    const char* products;
    bool listed;
  };
  const Registration registrations[] = {
      {"experts of the hardware", "(SystemAPIDevices (experts (zu-hardware) 0x1A2B Card))", true},
      {"no experts clause", "(SystemAPIDevices (0x1A2B Card))", true},
      {"an empty experts clause", "(SystemAPIDevices (experts () 0x1A2B Card))", true},
      {"experts of its own", "(SystemAPIDevices (experts (exampleExpert zu-other) 0x1A2B Card))", true},
      {"a Samplex section", "(SamplexDevices (0x1A2B Card))", true},
      {"another product", "(SystemAPIDevices (experts (zu-hardware) 0x1A2C Card))", false},
      {"a traditional DAQ section", "(TraditionalDAQDevices (0x1A2B Card))", false},
  };
  for (const Registration& registration : registrations) {
    SCOPED_TRACE(registration.what);
    zutest::HardwareRoot root;
    // The text around the clause is the same in every round, so a different result can come from
    // the products clause alone.
    root.registration("dmm", std::string("(driverRegistration ((version 1) (namesToMatch (dmm)) (driverName dmm)"
                                         " (products (") +
                                 registration.products + "))))\n");
    zutest::MockHardware hardware;
    hardware.add(MockPci{std::string(kRootPort) + "/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
    // The listing runs first and sets the truth the doctor is held to. It exits with 0 even when
    // nothing is listed, so the emptiness of the output is what answers the question.
    const zutest::ListerRun listing = zutest::runListerInBed({"installed", "dmm", "-n", "-o", "name"}, root.path());
    EXPECT_EQ(listing.status, 0) << listing.output;
    EXPECT_EQ(!listing.output.empty(), registration.listed) << listing.output;
    const zutest::ListerRun doctor = zutest::runListerInBed({"doctor"}, root.path());
    // The address and the phrase must stand in the same finding. Its file, line and severity are
    // left open, since the test is about the claim itself.
    bool saidUnlisted = false;
    for (const Finding& finding : findingsOf(doctor.output, root.path().string()))
      saidUnlisted = saidUnlisted || (finding.text.find("0000:04:00.0") != std::string::npos &&
                                      finding.text.find("no session lists it") != std::string::npos);
    // Checks both directions: silence about a card that no session lists fails just as a false
    // claim about a listed one does.
    EXPECT_EQ(saidUnlisted, !registration.listed) << doctor.output;
  }
}

}  // namespace
