// SPDX-License-Identifier: MIT
#include "Failure.h"

#include <iostream>

#include "ExitStatus.h"
#include "RootChoice.h"
#include "platform/UnreadablePlace.h"

namespace zucli {

namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string advice;

}  // namespace

void adviseOnFailure(std::string text) { advice = std::move(text); }

DescriptionParts splitDescription(const std::string& description) {
  // The translator ends the explanation with a blank line, then the debug lines.
  const size_t debug = description.find("\nComponent: ");
  if (debug == std::string::npos) return {trimmed(description), ""};
  return {trimmed(description.substr(0, debug)), trimmed(description.substr(debug + 1))};
}

int reportFailure(const zuvarnok::Error& failure, bool debug) {
  std::cout.flush();
  try {
    if (const auto problem = rootProblem()) std::cerr << "zuvarnok: " << *problem << "\n";
  } catch (const zufile::UnreadablePlace&) {
    // The failure's description names that place itself.
  }
  std::cerr << "zuvarnok: " << failure.operation() << " failed with status " << failure.code();
  if (*failure.name() != '\0') std::cerr << " (" << failure.name() << ")";
  std::cerr << '\n';
  const DescriptionParts parts = splitDescription(failure.description());
  if (!parts.explanation.empty()) std::cerr << parts.explanation << '\n';
  // Without an explanation the debug block is all there is to tell.
  const bool explained = !parts.explanation.empty() && parts.explanation != "Error description not found";
  if ((debug || !explained) && !parts.debug.empty()) std::cerr << '\n' << parts.debug << '\n';
  if (!advice.empty()) std::cerr << advice << '\n';
  std::cerr << "Run 'zuvarnok doctor' to check " << rootPhrase() << (debug || !explained || parts.debug.empty() ? "" : ", or add --debug for where the failure arose") << ".\n";
  return kExitLibrary;
}

}  // namespace zucli
