// SPDX-License-Identifier: MIT
#include "zuxlator/CodePages.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

// Any selector without a code page of its own converts as 1252.
bool uses1252(uint32_t selector) {
  const uint32_t page = codePageOf(selector);
  return page == 1252 || page == 0;
}

const char* iconvName(uint32_t selector) {
  switch (codePageOf(selector)) {
    case 932: return "CP932";
    case 949: return "CP949";
    case 936: return "CP936";
    default: return "CP1252";
  }
}

// The five bytes glibc's CP1252 leaves undefined. The target maps each to
// the C1 control of the same value and back, so every byte round-trips.
bool isUndefinedIn1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Length of the valid UTF-8 sequence at text[0..left), or, when there is
// none, of its longest start that could still have begun one (at least 1),
// so that each invalid stretch is counted once, as Unicode advises.
size_t scanSequence(const unsigned char* text, size_t left, bool& valid) {
  const unsigned char lead = text[0];
  valid = true;
  if (lead < 0x80) return 1;
  size_t count = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    if (lead == 0xE0) low = 0xA0;   // shorter forms
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    if (lead == 0xF0) low = 0x90;   // shorter forms
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    valid = false;
    return 1;
  }
  size_t taken = 1;
  while (taken < count && taken < left) {
    const unsigned char next = text[taken];
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
    ++taken;
  }
  valid = taken == count;
  return taken;
}

// text with each invalid stretch replaced by '?', as unmappable characters
// are: one stray byte must not cost the whole text.
std::string validUtf8(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t at = 0; at < length;) {
    bool valid = false;
    const size_t taken = scanSequence(bytes + at, length - at, valid);
    if (valid) {
      out.append(text + at, taken);
    } else {
      out.push_back('?');
    }
    at += taken;
  }
  return out;
}

bool isAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 128) return false;
  }
  return true;
}

void conversionFailed(int32_t code, int line, zuerr::Status& status) {
  zuerr::Failure(code, "err", {"zusstutf8\\mbsToUtf8", line}, nullptr).recordInto(status);
}

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one run of input; false with errno on a stop.
  bool run(const char*& in, size_t& inLeft, std::string& out) {
    char buffer[256];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      char* src = const_cast<char*>(in);
      const size_t result = ::iconv(handle_, &src, &inLeft, &dst, &dstLeft);
      const int error = errno;
      out.append(buffer, static_cast<size_t>(dst - buffer));
      in = src;
      if (result == static_cast<size_t>(-1) && error != E2BIG) {
        errno = error;
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t handle_;
};

// Nothing to convert after an error, for null or empty text, or for ASCII,
// which every code page shares; true when done.
bool passedThrough(const char* text, zuhtl::BasicString* out, zuerr::Status& status, size_t& length) {
  if (status.isError() || text == nullptr || *text == '\0') return true;
  length = std::strlen(text);
  if (!isAscii(text, length)) return false;
  out->append(std::string_view(text, length), status);
  return true;
}

size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

}  // namespace

uint32_t codePageSelector(uint32_t lang, zuerr::Status& status) {
  if (lang <= 5) return lang + 1;
  XlatorFailure(zuerr::codes::kInvalidParameter, kInvalidParameterConstant, "zuxlator\\utils_mbs", 26)
      .text("wberrorsparser", "invalid language")
      .number("lang", static_cast<int32_t>(lang))
      .recordInto(status);
  return 1;
}

uint32_t codePageOf(uint32_t selector) {
  switch (selector) {
    case 1:
    case 2:
    case 3: return 1252;
    case 4: return 932;
    case 5: return 949;
    case 6: return 936;
    default: return 0;
  }
}

bool isStrictUtf8(const char* text, size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t at = 0; at < length;) {
    bool valid = false;
    at += scanSequence(bytes + at, length - at, valid);
    if (!valid) return false;
  }
  return true;
}

void mbsToUtf8(const char* text, uint32_t selector, zuhtl::BasicString* out, zuerr::Status& status) {
  size_t length = 0;
  if (passedThrough(text, out, status, length)) return;
  std::string converted;
  int32_t failure = 0;
  try {
    Converter converter("UTF-8", iconvName(selector));
    const char* in = text;
    size_t left = length;
    if (!converter.ok()) failure = kConversionFailed;
    while (failure == 0 && !converter.run(in, left, converted)) {
      if (errno != EILSEQ || !uses1252(selector) || !isUndefinedIn1252(static_cast<unsigned char>(*in))) {
        failure = kConversionFailed;
        break;
      }
      converted.push_back('\xC2');
      converted.push_back(*in);
      ++in;
      --left;
    }
  } catch (const std::bad_alloc&) {
    failure = zuerr::codes::kMemoryFull;
  }
  if (failure != 0) {
    conversionFailed(failure, 33, status);
    return;
  }
  out->append(converted, status);
}

void utf8ToMbs(const char* text, uint32_t selector, zuhtl::BasicString* out, zuerr::Status& status) {
  size_t length = 0;
  if (passedThrough(text, out, status, length)) return;
  std::string converted;
  int32_t failure = 0;
  try {
    const std::string valid = validUtf8(text, length);
    Converter converter(iconvName(selector), "UTF-8");
    const char* in = valid.data();
    size_t left = valid.size();
    if (!converter.ok()) failure = kConversionFailed;
    while (failure == 0 && !converter.run(in, left, converted)) {
      // A character the code page lacks; the text is valid, so it is whole.
      if (errno != EILSEQ) {
        failure = kConversionFailed;
        break;
      }
      const size_t skip = sequenceLength(static_cast<unsigned char>(*in));
      const bool undefinedIn1252 = skip == 2 && in[0] == '\xC2' && uses1252(selector) &&
                                   isUndefinedIn1252(static_cast<unsigned char>(in[1]));
      converted.push_back(undefinedIn1252 ? in[1] : '?');
      in += skip;
      left -= skip;
    }
  } catch (const std::bad_alloc&) {
    failure = zuerr::codes::kMemoryFull;
  }
  if (failure != 0) {
    conversionFailed(failure, 56, status);
    return;
  }
  out->append(converted, status);
}

}  // namespace zuxlator
