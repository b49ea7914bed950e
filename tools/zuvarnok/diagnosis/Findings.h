#pragma once
// What the doctor found: one line each, "WHERE: LEVEL: what; what to do",
// the way compilers report (a registration file's line and position follow
// its path as PATH:LINE:COLUMN).
#include <string>
#include <vector>

namespace zucli {

enum class Level { kOk, kNote, kWarning, kError };

struct Finding {
  Level level;
  std::string where;
  std::string what;
  std::string todo;  // "" when there is nothing to do
};

class Findings {
 public:
  void ok(std::string where, std::string what) { add(Level::kOk, std::move(where), std::move(what), ""); }
  void note(std::string where, std::string what, std::string todo = "") {
    add(Level::kNote, std::move(where), std::move(what), std::move(todo));
  }
  void warning(std::string where, std::string what, std::string todo) {
    add(Level::kWarning, std::move(where), std::move(what), std::move(todo));
  }
  void error(std::string where, std::string what, std::string todo) {
    add(Level::kError, std::move(where), std::move(what), std::move(todo));
  }
  void add(Level level, std::string where, std::string what, std::string todo) {
    all_.push_back({level, std::move(where), std::move(what), std::move(todo)});
  }

  const std::vector<Finding>& all() const { return all_; }
  // All is well: nothing above a note.
  bool allWell() const;

 private:
  std::vector<Finding> all_;
};

std::string lineOf(const Finding& finding);

}  // namespace zucli
