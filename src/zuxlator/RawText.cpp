// SPDX-License-Identifier: MIT
// The raw-text parameter set of the json1 formatter, the one this library
// uses.
#include <string>
#include <string_view>

#include "zuxlator/Json1Formatter.h"

namespace zuxlator::json1 {

namespace {

// Each nested level is indented by three spaces per depth and every level
// ends in a blank line.
class RawTextFormatter : public NestedFormatter {
 public:
  // Trimming comes first, so the text ends in exactly one blank line whatever breaks it arrived
  // with. At level 1, "\na\nb\n" is trimmed to "a\nb", indented to "   a\n   b" and then given
  // "\n\n".
  void format(unsigned level, zuhtl::BasicString& text, zuerr::Status& result) override {
    trimLineBreaks(text, result);
    if (level > 0 && !result.isError()) {
      std::string indent;
      for (unsigned i = 0; i < level; ++i) indent += "   ";
      std::string indented = indent;
      const std::string_view body = text.view();
      for (size_t i = 0; i < body.size(); ++i) {
        indented.push_back(body[i]);
        if (body[i] == '\n' && i > 0) indented += indent;
      }
      text.assign(indented, result);
    }
    text.append("\n\n", result);
  }
};

const ItemStyle kNoStyle{};
const ItemStyle kDefaultStyle{"\n", nullptr, nullptr, ": ", nullptr, nullptr, nullptr, nullptr, ", "};
const ItemStyleEntry kRawTextStyles[] = {{"elaboration", kNoStyle}, {nullptr, kDefaultStyle}};
const SectionLabels kRawTextLabels{nullptr, "\n", nullptr, "\n", nullptr, nullptr};

}  // namespace

// Strips any mix of \r and \n from both ends; spaces and inner breaks stay, so "\r\n a\nb\n\n"
// becomes " a\nb".
void trimLineBreaks(zuhtl::BasicString& text, zuerr::Status& result) {
  if (result.isError()) return;
  std::string_view body = text.view();
  const size_t last = body.find_last_not_of("\r\n");
  // Text that is empty or all line breaks ends here, so the search for the first other character
  // below cannot fail and hand npos to remove_prefix.
  if (last == std::string_view::npos) {
    text.clear();
    return;
  }
  body = body.substr(0, last + 1);
  body.remove_prefix(body.find_first_not_of("\r\n"));
  // body is a view of text itself, so it is copied before text is overwritten. An equal size means
  // that nothing was trimmed.
  if (body.size() != text.size()) text.assign(std::string(body), result);
}

void translateErrStatusToRawText(Session* session, const zuerr::Status& status, unsigned langAde,
                                 unsigned flags, zuhtl::BasicString* out, zuerr::Status& result) {
  if (status.code == 0 || result.isError()) return;
  RawTextFormatter formatter;
  translateErrStatusToFormattedText(session, kRawTextLabels, kRawTextStyles, formatter, 0, status.code,
                                    status.context, langAde, flags, *out, result);
  // Drops the blank line that the last level ended in. It trims the whole of out, including what
  // the caller already had there.
  trimLineBreaks(*out, result);
}

}  // namespace zuxlator::json1
