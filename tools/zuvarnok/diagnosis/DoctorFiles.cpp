// The doctor's checks of the files the services read and the explanation
// texts.
#include <unistd.h>

#include "diagnosis/Doctor.h"
#include "diagnosis/RootLayout.h"
#include "zuslid/DirSearcher.h"

namespace zucli {

namespace {

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

void checkDescriptionFiles(Findings& findings) {
  const std::string directory = deviceDescriptionDirectory();
  if (!zuslid::DirSearcher::isDirectory(directory)) {
    findings.note(directory, "no description directory, so no simulated devices");
    return;
  }
  size_t good = 0;
  for (const zuslid::DirSearcher::Entry& entry : zuslid::DirSearcher::list(directory, "*.ini")) {
    const std::string path = directory + "/" + entry.name;
    if (!entry.isRegular || !readable(path)) {
      findings.error(path, "the description file is not a readable regular file", "make it readable or remove it");
    } else {
      ++good;
    }
  }
  findings.ok(directory, std::to_string(good) + (good == 1 ? " description file" : " description files"));
}

void checkTraditionalDaqFile(Findings& findings) {
  const std::string path = traditionalDaqFile();
  if (::access(path.c_str(), F_OK) != 0) {
    findings.note(path, "no file, so no traditional data-acquisition devices");
  } else if (!zuslid::DirSearcher::isRegularFile(path) || !readable(path)) {
    findings.error(path, "the traditional DAQ description is not a readable regular file", "make it readable");
  } else {
    findings.ok(path, "traditional DAQ description file");
  }
}

void checkExplanationTexts(Findings& findings) {
  const std::string english = errorsDirectory() + "/English";
  const bool present = zuslid::DirSearcher::isDirectory(english) &&
                       !zuslid::DirSearcher::list(english, "*.txt").empty();
  if (!present) {
    findings.warning(english, "no explanation texts, so most failures are described as 'Error description not found'",
                     "install the skeleton root's system/errors directory");
  } else {
    findings.ok(english, "explanation texts");
  }
}

}  // namespace

void checkRootFiles(Findings& findings) {
  checkDescriptionFiles(findings);
  checkTraditionalDaqFile(findings);
  checkHardwareSettings(findings);
  checkExplanationTexts(findings);
  checkDeviceCache(findings);
}

}  // namespace zucli
