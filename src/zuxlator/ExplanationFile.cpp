// SPDX-License-Identifier: MIT
#include "zuxlator/ExplanationFile.h"

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/AsciiCase.h"
#include "platform/SafeFile.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuxlator/TranslationInputs.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

constexpr const char* kParserFile = "zuxlator\\wbErrorsParser";
// Lines are read into a buffer of this size, so longer lines come in pieces.
constexpr size_t kLineBuffer = 1024;

// Reads the pieces a 1024-byte fgets returns on a text-mode stream, where
// CR LF reads as LF. The stream is read in large blocks into a buffer of
// its own. A piece that lies whole in the buffer is handed out where it
// lies (its CR LF turned into LF there); only a piece that crosses the end
// of the buffer, or ends no line, is put together in a string. A piece is
// valid until the next call.
class PieceReader {
 public:
  explicit PieceReader(std::FILE* file) : file_(file) {}

  bool next(std::string_view& piece) {
    if (at_ < filled_) {
      char* start = buffer_ + at_;
      const size_t n = std::min(kLineBuffer - 1, filled_ - at_);
      const auto* lineFeed = static_cast<char*>(std::memchr(start, '\n', n));
      if (lineFeed != nullptr) {
        piece = takeLine(static_cast<size_t>(lineFeed - buffer_));
        return true;
      }
    }
    const bool read = assemble(assembled_);
    piece = assembled_;
    return read;
  }

  // The next piece that starts with '<' or NUL, the only pieces that can
  // open or close a section. Whole lines in the buffer (shorter than a
  // piece, so each one piece whatever CRs it holds) are found by their
  // line feeds, 32 bytes compared at a time, and only their first bytes
  // looked at; anything else (a long line, a line crossing the end of the
  // buffer) is read piece by piece.
  bool nextMarked(std::string_view& piece) {
    for (;;) {
      if (wholeMarkedLine(piece)) return true;
      if (!next(piece)) return false;
      if (isMarked(piece[0])) return true;
    }
  }

 private:
  static bool isMarked(char first) { return first == '<' || first == '\0'; }

  // The whole line from at_ to the line feed at lineFeed as one piece: a
  // CR before its LF reads as LF, any other CR as itself.
  std::string_view takeLine(size_t lineFeed) {
    char* start = buffer_ + at_;
    size_t length = lineFeed - at_ + 1;
    at_ = lineFeed + 1;
    if (length >= 2 && start[length - 2] == '\r') start[--length - 1] = '\n';
    return {start, length};
  }

  // From at_, a piece start: passes over the whole lines in the buffer
  // that are not marked, and takes the first marked one as the piece.
  // False, with at_ at the first line it cannot tell, when there is none.
  bool wholeMarkedLine(std::string_view& piece) {
    size_t lineStart = at_;
#if defined(__SSE2__)
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const auto lineFeedsAt = [&](size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer_ + at));
      return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeeds)));
    };
    for (size_t pos = lineStart; pos + 32 <= filled_; pos += 32) {
      for (uint32_t mask = lineFeedsAt(pos) | lineFeedsAt(pos + 16) << 16; mask != 0; mask &= mask - 1) {
        const size_t lineFeed = pos + static_cast<size_t>(__builtin_ctz(mask));
        if (lineFeed - lineStart >= kLineBuffer - 1) break;
        if (isMarked(buffer_[lineStart])) {
          at_ = lineStart;
          piece = takeLine(lineFeed);
          return true;
        }
        lineStart = lineFeed + 1;
      }
      if (pos + 32 - lineStart >= kLineBuffer - 1) break;  // a long line
    }
#endif
    at_ = lineStart;
    return false;
  }

  bool assemble(std::string& piece) {
    piece.clear();
    while (piece.size() < kLineBuffer - 1) {
      if (at_ == filled_ && !refill()) break;
      const char* start = buffer_ + at_;
      const size_t n = std::min(kLineBuffer - 1 - piece.size(), filled_ - at_);
      const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', n));
      const size_t before = lineFeed != nullptr ? static_cast<size_t>(lineFeed - start) : n;
      const auto* carriageReturn = static_cast<const char*>(std::memchr(start, '\r', before));
      const size_t run = carriageReturn != nullptr ? static_cast<size_t>(carriageReturn - start) : before;
      piece.append(start, run);
      at_ += run;
      if (run == n) continue;
      // At a line end: LF, or CR, which with an LF after it reads as LF.
      char ch = buffer_[at_++];
      if (ch == '\r' && peek() == '\n') {
        ++at_;
        ch = '\n';
      }
      piece.push_back(ch);
      if (ch == '\n') break;
    }
    return !piece.empty();
  }

  // The next byte without taking it, or EOF.
  int peek() {
    if (at_ == filled_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[at_]);
  }
  bool refill() {
    filled_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    at_ = 0;
    return filled_ > 0;
  }

  std::FILE* file_;
  char buffer_[65536];
  size_t filled_ = 0;
  size_t at_ = 0;
  std::string assembled_;
};

// A tag at the start of a line, compared without regard to ASCII case: a
// byte of the line with 0x20 set where the tag has a letter must equal the
// tag's lower-case byte (only a letter's two cases give it), all bytes at
// once rather than one by one.
template <size_t N>
class Tag {
 public:
  constexpr explicit Tag(const char (&text)[N + 1]) {
    for (size_t i = 0; i < N; ++i) {
      const char c = zuhtl::asciiLower(text[i]);
      lower_[i] = c;
      fold_[i] = c >= 'a' && c <= 'z' ? 0x20 : 0;
    }
  }
  static constexpr size_t size() { return N; }
  bool starts(std::string_view line) const {
    if (line.size() < N) return false;
    if constexpr (N >= 8) {
      // Eight bytes at a time, the last eight overlapping the ones before.
      uint64_t differs = 0;
      for (size_t i = 0; i + 8 < N; i += 8) differs |= differsAt(line.data(), i);
      return (differs | differsAt(line.data(), N - 8)) == 0;
    } else {
      unsigned char differs = 0;
      for (size_t i = 0; i < N; ++i) {
        differs |= static_cast<unsigned char>((line[i] | fold_[i]) ^ lower_[i]);
      }
      return differs == 0;
    }
  }

 private:
  uint64_t differsAt(const char* line, size_t at) const {
    uint64_t bytes = 0;
    uint64_t fold = 0;
    uint64_t lower = 0;
    std::memcpy(&bytes, line + at, 8);
    std::memcpy(&fold, fold_ + at, 8);
    std::memcpy(&lower, lower_ + at, 8);
    return (bytes | fold) ^ lower;
  }

  char lower_[N]{};
  char fold_[N]{};
};

template <size_t M>
Tag(const char (&)[M]) -> Tag<M - 1>;

constexpr Tag kXmlTag("<?xml version=\"1.0\"");
constexpr Tag kDocumentTag("<zudocument>");
constexpr Tag kDocumentEndTag("</zudocument>");
constexpr Tag kErrorTag("<zuerror code=\"");
constexpr Tag kErrorEndTag("</zuerror>");
constexpr Tag kCommentTag("<zucomment>");
constexpr Tag kCommentEndTag("</zucomment>");

// The piece as the C runtime sees it: up to its first NUL.
std::string_view asCText(std::string_view piece) {
  const auto* nul = static_cast<const char*>(std::memchr(piece.data(), '\0', piece.size()));
  return nul != nullptr ? piece.substr(0, static_cast<size_t>(nul - piece.data())) : piece;
}

// Reads the code after the opening tag as "%i" does: 1 when read, -1 when
// only whitespace is left, 0 when no number follows.
int readCode(std::string_view rest, int32_t& code) {
  size_t at = 0;
  while (at < rest.size() && std::isspace(static_cast<unsigned char>(rest[at]))) ++at;
  if (at == rest.size()) return -1;
  // Most codes are short decimals: read those directly, exactly as strtoll
  // would; anything else (hexadecimal, octal, long) goes to strtoll.
  {
    size_t digitAt = at + (rest[at] == '-' || rest[at] == '+' ? 1 : 0);
    size_t end = digitAt;
    int64_t value = 0;
    while (end < rest.size() && end - digitAt < 10 && rest[end] >= '0' && rest[end] <= '9') {
      value = value * 10 + (rest[end] - '0');
      ++end;
    }
    const bool shortDecimal = end > digitAt && end - digitAt < 10 && rest[digitAt] != '0' &&
                              (end == rest.size() || rest[end] < '0' || rest[end] > '9');
    if (shortDecimal) {
      code = static_cast<int32_t>(rest[at] == '-' ? -value : value);
      return 1;
    }
  }
  // A piece is shorter than the line buffer, so it fits with its NUL.
  char text[kLineBuffer + 1];
  const size_t length = std::min(rest.size() - at, kLineBuffer);
  std::memcpy(text, rest.data() + at, length);
  text[length] = '\0';
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 0);
  if (end == text) return 0;
  code = static_cast<int32_t>(value);
  return 1;
}

void trimLineBreaks(std::string& text) {
  const size_t last = text.find_last_not_of("\r\n");
  if (last != std::string::npos) text.resize(last + 1);
}

void fail(zuerr::Status& status, int line, const char* message) {
  XlatorFailure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, kParserFile, line)
      .text("debug", message)
      .recordInto(status);
}

}  // namespace

void parseStream(std::FILE* file, int32_t code, std::string& description, zuerr::Status& status) {
  description.clear();
  if (status.isError()) return;
  PieceReader reader(file);
  std::string_view line;
  if (!reader.next(line) || !kXmlTag.starts(line)) return;
  if (!reader.next(line) || !kDocumentTag.starts(line)) return;

  while (reader.nextMarked(line)) {
    if (kDocumentEndTag.starts(line)) return;
    if (kErrorTag.starts(line)) {
      int32_t defined = 0;
      const int read = readCode(asCText(line).substr(kErrorTag.size()), defined);
      if (read != 1) {
        XlatorFailure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, kParserFile, 175)
            .text("debug", "Could not successfully read the status data!")
            .number("sscanf", read)
            .recordInto(status);
        return;
      }
      const bool wanted = defined == code;
      bool closed = false;
      while (wanted ? reader.next(line) : reader.nextMarked(line)) {
        if (kErrorEndTag.starts(line)) {
          closed = true;
          break;
        }
        if (wanted) description.append(asCText(line));
      }
      if (!closed) {
        fail(status, 207, "Bad explanation file. Could not find the end of the status code definition !");
        return;
      }
      if (wanted) {
        trimLineBreaks(description);
        return;
      }
      continue;
    }
    if (kCommentTag.starts(line)) {
      while (reader.nextMarked(line) && !kCommentEndTag.starts(line)) {
      }
      continue;
    }
    if (line[0] == '\0') {
      fail(status, 228, "Bad explanation file. Unidentified section heading !");
      return;
    }
  }
}

void parseFile(const std::string& path, int32_t code, std::string& description, zuerr::Status& status) {
  description.clear();
  if (status.isError()) return;
  parseNativeFile(zusysq::nativePath(path), code, description, status);
}

void parseNativeFile(const std::string& nativePath, int32_t code, std::string& description,
                     zuerr::Status& status) {
  description.clear();
  if (status.isError()) return;
  TranslationInputs::noteRead(nativePath);
  zufile::Problem problem;
  struct stat info {};
  // Read line by line and never held whole, so a large file needs no bound:
  // refusing FIFOs and devices is what keeps the read finite.
  zufile::Descriptor opened = zufile::openRegularForReading(nativePath.c_str(), problem, &info);
  // Closed however parsing ends: an allocation that fails inside throws.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      problem.failed() ? nullptr : ::fdopen(opened.get(), "rb"), &std::fclose);
  if (file == nullptr) {
    XlatorFailure failure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, kParserFile, 147);
    failure.text("debug", "Could not open status explanations file").text("path", nativePath);
    if (problem.notRegular || problem.tooLarge) failure.text("reason", problem.describe());
    failure.recordInto(status);
    return;
  }
  opened.release();  // the stream owns it now
  parseStream(file.get(), code, description, status);
}

}  // namespace zuxlator
