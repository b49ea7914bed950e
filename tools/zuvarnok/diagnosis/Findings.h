// SPDX-License-Identifier: MIT
#pragma once
// What the doctor found: one line each, "FILE[:LINE[:COLUMN]]: LEVEL: what;
// what to do", the way compilers report, or one JSON object each (file,
// line, severity, message, hint) for scripts and fleet checks.
#include <string>
#include <vector>

namespace zucli {

// ok lines say what was checked and passed; notes, warnings and errors are
// the findings.
enum class Level { kOk, kNote, kWarning, kError };

// Where a finding is: a file or directory, and the line (and position) in
// it when the finding is about one line; 0 when it is about the whole file.
struct Place {
  Place(std::string file, unsigned line = 0, unsigned column = 0)
      : file(std::move(file)), line(line), column(column) {}
  Place(const char* file) : file(file) {}
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
};

struct Finding {
  Level level;
  Place place;
  std::string what;
  std::string todo;  // "" when there is nothing to do
};

class Findings {
 public:
  void ok(Place where, std::string what) { add(Level::kOk, std::move(where), std::move(what), ""); }
  void note(Place where, std::string what, std::string todo = "") {
    add(Level::kNote, std::move(where), std::move(what), std::move(todo));
  }
  void warning(Place where, std::string what, std::string todo) {
    add(Level::kWarning, std::move(where), std::move(what), std::move(todo));
  }
  void error(Place where, std::string what, std::string todo) {
    add(Level::kError, std::move(where), std::move(what), std::move(todo));
  }
  void add(Level level, Place where, std::string what, std::string todo) {
    all_.push_back({level, std::move(where), std::move(what), std::move(todo)});
  }

  const std::vector<Finding>& all() const { return all_; }
  // All is well: nothing above a note.
  bool allWell() const;

 private:
  std::vector<Finding> all_;
};

const char* levelName(Level level);
// "FILE:LINE:COLUMN: LEVEL: what; what to do" on one line.
std::string lineOf(const Finding& finding);

}  // namespace zucli
