// SPDX-License-Identifier: MIT
// The doctor's checks of the files the services read and the explanation
// texts.
#include "diagnosis/Doctor.h"
#include "diagnosis/RootLayout.h"
#include "platform/DirectoryListing.h"

namespace zucli {

namespace {

// Runs six file checks in turn, each under its own guardedCheck and all reporting into one
// Findings. The list of named simulated devices is the only result handed from one check to
// another: the description check fills it and the hardware settings check reads it, so these two
// must keep their order.
void checkExplanationTexts(Findings& findings) {
  const std::string english = errorsDirectory() + "/English";
  const bool present = zusysq::isDirectory(english) &&
                       !zusysq::listDirectory(english, "*.txt").empty();
  if (!present) {
    findings.warning(english, "no explanation texts, so most failures are described as 'Error description not found'",
                     "install the skeleton root's system/errors directory");
  } else {
    findings.ok(english, "explanation texts");
  }
}

}  // namespace

void checkRootFiles(Findings& findings) {
  std::vector<NamedDevice> simulated;
  // If checkDescriptionFiles throws, the assignment does not happen and simulated stays empty.
  guardedCheck(findings, [&] { simulated = checkDescriptionFiles(findings); });
  guardedCheck(findings, [&] { checkTraditionalDaqDevices(findings); });
  guardedCheck(findings, [&] { checkHardwareSettings(simulated, findings); });
  guardedCheck(findings, [&] { checkExplanationTexts(findings); });
  guardedCheck(findings, [&] { checkDeviceCache(findings); });
  guardedCheck(findings, [&] { checkDeviceNumbering(findings); });
}

}  // namespace zucli
