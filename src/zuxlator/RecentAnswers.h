// SPDX-License-Identifier: MIT
#pragma once
// Descriptions given lately, each with what it was made from: a request
// for the same status with the same flags gets the same text again while
// nothing it was made from has changed (zuxlator::TranslationInputs).
// The process keeps one, the runtime's (runtime/Runtime.h).
// Threads: find and keep may run at once on any threads (one mutex).
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "zuerr/Status.h"
#include "zuxlator/TranslationInputs.h"

namespace zuxlator {

class RecentAnswers {
 public:
  // The text given for the status and flags, if it may be given again.
  bool find(unsigned flags, const zuerr::Status& status, std::string& text);
  void keep(unsigned flags, const zuerr::Status& status, const std::string& text,
            std::shared_ptr<const TranslationInputs> inputs);

  // The process's answers.
  static RecentAnswers& process();

 private:
  struct Answer {
    unsigned flags;
    int32_t code;
    std::string context;
    std::string text;
    std::shared_ptr<const TranslationInputs> inputs;
  };
  static constexpr size_t kKept = 4;

  std::mutex mutex_;
  std::list<Answer> answers_;  // latest first
};

}  // namespace zuxlator
