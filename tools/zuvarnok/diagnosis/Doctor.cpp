// SPDX-License-Identifier: MIT
#include "diagnosis/Doctor.h"

#include <cstring>
#include <iostream>
#include <optional>

#include "ExitStatus.h"
#include "Output.h"
#include "RootChoice.h"
#include "diagnosis/RootLayout.h"
#include "platform/DirectoryListing.h"
#include "platform/UnreadablePlace.h"
#include "zuerr/Exception.h"
#include "zuvarnok/zuvarnok.hpp"

namespace zucli {

// Runs the checks of an installation and prints what they find. diagnose looks at the root first
// and stops there if it is no directory; otherwise the registration, overlap, root file and
// service checks append to one Findings, whose order is the printed order. guardedCheck turns a
// check's exceptions into findings, so that later checks still run. doctorCommand prints the list
// as lines or JSON and derives the exit status from the levels.
const char* levelName(Level level) {
  switch (level) {
    case Level::kOk: return "ok";
    case Level::kNote: return "note";
    case Level::kWarning: return "warning";
    default: return "error";
  }
}

// Notes don't count against the installation, and an empty list is well.
bool Findings::allWell() const {
  for (const Finding& finding : all_) {
    if (finding.level == Level::kWarning || finding.level == Level::kError) return false;
  }
  return true;
}

std::string lineOf(const Finding& finding) {
  std::string line = finding.place.file;
  if (finding.place.line > 0) line += ":" + std::to_string(finding.place.line);
  if (finding.place.line > 0 && finding.place.column > 0) line += ":" + std::to_string(finding.place.column);
  line += std::string(": ") + levelName(finding.level) + ": " + finding.what;
  if (!finding.todo.empty()) line += "; " + finding.todo;
  return oneLine(line);
}

// Handlers are tried in order, so std::exception has to stay last: it would also take bad_alloc,
// which is passed on because making a finding needs memory too. Findings a check added before it
// threw stay in the list.
void guardedCheck(Findings& findings, const std::function<void()>& check) {
  try {
    check();
  } catch (const zufile::UnreadablePlace& place) {
    findings.error(place.path(),
                   "cannot be listed or read (" + std::string(std::strerror(place.error())) +
                       "), so every session that needs it fails naming it",
                   "make it readable for the users of the library (its owner and mode; a file or a link "
                   "loop where a directory should be), or remove it");
  } catch (const zuerr::Exception& failure) {
    // Never the raw context: the code, its name and the root to look at.
    const char* name = zuvarnok::statusName(failure.code());
    findings.error(rootDirectory(),
                   "a check stopped with status " + std::to_string(failure.code()) + (*name ? std::string(" ") + name : ""),
                   "run 'zuvarnok installed \"\"' for the whole description");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    findings.error(rootDirectory(), std::string("a check stopped: ") + failure.what(), "");
  }
}

std::vector<Finding> diagnose(const std::string& driver) {
  Findings findings;
  // Looking for the registration folder may meet a directory that cannot
  // be listed: said after the root's own line.
  Findings onTheWay;
  std::optional<std::string> problem;
  // If rootProblem throws, problem stays empty and the unreadable place waits in onTheWay, so the
  // root still gets its ok line first.
  guardedCheck(onTheWay, [&] { problem = rootProblem(); });
  // Ends here only when the root is no directory, as the other checks would have nothing to look
  // at. A root that merely lacks the registration folder goes on, and its problem is added after
  // the ok line.
  if (problem && !zusysq::isDirectory(rootDirectory())) {
    findings.error(rootDirectory(), *problem, "set ZU_RT_ROOT or --root to an existing root, or install the skeleton root");
    return findings.all();
  }
  findings.ok(rootDirectory(), "installation root, from " + rootSource());
  for (const Finding& finding : onTheWay.all()) findings.add(finding.level, finding.place, finding.what, finding.todo);
  if (problem) findings.error(rootDirectory(), *problem, "give --root or ZU_RT_ROOT the directory that holds system/");
  guardedCheck(findings, [&] { checkRegistrations(driver, findings); });
  guardedCheck(findings, [&] { checkRegistrationOverlaps(findings); });
  checkRootFiles(findings);
  guardedCheck(findings, [&] { checkServices(driver, findings); });
  return findings.all();
}

namespace {

// A line or column of 0 means no position and becomes null, as does an empty hint, so each object
// has the same six keys.
nlohmann::ordered_json jsonOf(const Finding& finding) {
  const auto numberOrNull = [](unsigned number) {
    return number > 0 ? nlohmann::ordered_json(number) : nlohmann::ordered_json();
  };
  return {{"file", finding.place.file},
          {"line", numberOrNull(finding.place.line)},
          {"column", numberOrNull(finding.place.column)},
          {"severity", levelName(finding.level)},
          {"message", finding.what},
          {"hint", finding.todo.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(finding.todo)}};
}

}  // namespace

int doctorCommand(const std::string& driver, bool json) {
  const std::vector<Finding> found = diagnose(driver);
  bool allWell = true;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Finding& finding : found) {
    // Judged before the output form is chosen, so lines and JSON give the same exit status.
    allWell = allWell && finding.level != Level::kWarning && finding.level != Level::kError;
    if (!json) {
      std::cout << lineOf(finding) << '\n';
    } else if (finding.level != Level::kOk) {
      list.push_back(jsonOf(finding));
    }
  }
  // Printed even when only ok findings were made; the list is then empty but still a JSON
  // document.
  if (json) printJson(list);
  return allWell ? kExitSuccess : kExitNo;
}

}  // namespace zucli
