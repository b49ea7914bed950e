#include "diagnosis/Doctor.h"

#include <iostream>

#include "ExitStatus.h"
#include "Output.h"
#include "diagnosis/RootLayout.h"
#include "zuslid/DirSearcher.h"

namespace zucli {

namespace {

const char* levelName(Level level) {
  switch (level) {
    case Level::kOk: return "ok";
    case Level::kNote: return "note";
    case Level::kWarning: return "warning";
    default: return "error";
  }
}

}  // namespace

bool Findings::allWell() const {
  for (const Finding& finding : all_) {
    if (finding.level == Level::kWarning || finding.level == Level::kError) return false;
  }
  return true;
}

std::string lineOf(const Finding& finding) {
  std::string line = finding.where + ": " + levelName(finding.level) + ": " + finding.what;
  if (!finding.todo.empty()) line += "; " + finding.todo;
  return oneLine(line);
}

int doctorCommand(const std::string& driver) {
  Findings findings;
  const std::string root = rootDirectory();
  const char* source = rootFromEnvironment() ? "from ZU_RT_ROOT" : "the built-in default";
  if (!zuslid::DirSearcher::isDirectory(root)) {
    findings.error(root, std::string("the installation root (") + source + ") is not a directory",
                   "set ZU_RT_ROOT to an existing root, or install the skeleton root");
  } else {
    findings.ok(root, std::string("installation root, ") + source);
    checkRegistrations(driver, findings);
    checkRootFiles(findings);
    checkServices(driver, findings);
  }
  for (const Finding& finding : findings.all()) std::cout << lineOf(finding) << '\n';
  return findings.allWell() ? kExitSuccess : kExitNo;
}

}  // namespace zucli
