// The doctor's checks of the files the services read, the explanation texts
// and the device cache's directory.
#include <unistd.h>

#include <cstring>

#include "diagnosis/Doctor.h"
#include "diagnosis/RootLayout.h"
#include "zuslid/DirSearcher.h"
#include "zuslid/utilities/SharedMemDirectory.h"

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

// Where the library will keep this user's device numbers, found as it
// finds it (which makes the directories, as the first session would).
void checkDeviceCache(Findings& findings) {
  const std::string shared = deviceCacheDirectory();
  zuslid::PlaceProblem problem;
  const zuslid::SharedMemPlace* place = zuslid::sharedMemPlace(problem);
  if (place == nullptr) {
    std::string what = "no usable device cache directory (";
    what += problem.error != 0 ? std::strerror(problem.error) : problem.reason;
    if (problem.error != 0 && !problem.reason.empty()) what += "; " + problem.reason;
    what += "), so installed-devices sessions fail";
    findings.error(problem.path, what, "give this user write access to " + shared +
                                           " (through the group that owns it) or a private runtime directory");
  } else if (place->path != shared) {
    findings.note(place->path,
                  "device numbers of this user alone: the shared directory " + shared + " cannot be used",
                  "to share them, let a group of the users own it (mode 2770) and add this user to the group");
  } else {
    findings.ok(shared, place->groupShared ? "device cache directory, shared by its group"
                                           : "device cache directory, writable");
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
