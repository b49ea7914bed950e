// SPDX-License-Identifier: MIT
#include "zuxlator/RecentAnswers.h"

#include <cstring>

namespace zuxlator {

// Gives a past answer again while its recorded inputs still hold. find copies the match under the
// lock, checks the files without it, and locks again only to drop a stale answer; keep adds at the
// front and drops the oldest beyond kKept, so a search meets the latest first.
bool RecentAnswers::find(unsigned flags, const zuerr::Status& status, std::string& text) {
  std::shared_ptr<const TranslationInputs> inputs;
  std::string given;
  {
    std::lock_guard guard(mutex_);
    for (const Answer& answer : answers_) {
      if (answer.flags != flags || answer.code != status.code ||
          std::strcmp(answer.context.c_str(), status.contextText()) != 0) {
        continue;
      }
      inputs = answer.inputs;
      given = answer.text;
      break;
    }
  }
  // Files are looked at outside the lock.
  if (!inputs) return false;
  if (inputs->unchanged()) {
    text = std::move(given);
    return true;
  }
  std::lock_guard guard(mutex_);
  // Matching by the inputs' identity spares a newer answer that another thread kept for the same
  // status meanwhile.
  answers_.remove_if([&](const Answer& answer) { return answer.inputs == inputs; });
  return false;
}

void RecentAnswers::keep(unsigned flags, const zuerr::Status& status, const std::string& text,
                         std::shared_ptr<const TranslationInputs> inputs) {
  Answer answer{flags, status.code, status.contextText(), text, std::move(inputs)};
  std::lock_guard guard(mutex_);
  answers_.push_front(std::move(answer));
  if (answers_.size() > kKept) answers_.pop_back();
}

}  // namespace zuxlator
