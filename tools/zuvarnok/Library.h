#pragma once
// Calls into libzuVarnok.so that turn a negative status into a LibraryFailure
// carrying the code and, when the library can give it, the extended text.
#include <optional>
#include <stdexcept>
#include <string>

#include "zuVarnok.h"

namespace zucli {

class LibraryFailure : public std::runtime_error {
 public:
  LibraryFailure(std::string operation, ViStatus code, std::string text);
  const std::string& operation() const { return operation_; }
  ViStatus code() const { return code_; }
  // Empty when the library has no description of this failure.
  const std::string& text() const { return text_; }

 private:
  std::string operation_;
  ViStatus code_;
  std::string text_;
};

// A short name for the library's status codes ("" when the code is unknown).
const char* statusName(ViStatus code);

enum class SessionKind { kInstalled, kSupported };

// An open session, closed by the destructor (close failures there are ignored;
// call close() to see them).
class Session {
 public:
  Session(SessionKind kind, const std::string& driver);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  ViInt32 count() const { return count_; }
  ViInt32 readInt(ViInt32 index, ViInt32 attribute) const;
  std::string readText(ViInt32 index, ViInt32 attribute) const;
  // The driver version, or nothing when the library says it is not set.
  std::optional<std::string> readDriverVersion(ViInt32 index) const;
  bool isConfigurationCurrent() const;
  void close();

 private:
  ViSession handle_ = 0;
  ViInt32 count_ = 0;
  bool open_ = false;
};

std::string visaResourceName(const std::string& driver, const std::string& device);

}  // namespace zucli
