// SPDX-License-Identifier: MIT
#pragma once
// The status exception: how a failure leaves a component.
#include <exception>

#include "zuerr/Status.h"

namespace zuerr {

class ExceptionBase {
 public:
  ExceptionBase() = default;
  explicit ExceptionBase(Status&& status) : status_(std::move(status)) {}
  // Copies move the record's buffer, as the record is the exception's only payload.
  ExceptionBase(const ExceptionBase& other);
  ExceptionBase& operator=(const ExceptionBase&) = delete;
  virtual ~ExceptionBase() = default;

  virtual const char* contextText() const { return status_.contextText(); }

  Status& status() { return status_; }
  const Status& status() const { return status_; }
  int32_t code() const { return status_.code; }

 private:
  mutable Status status_;
};

class Exception : public ExceptionBase, public std::exception {
 public:
  using ExceptionBase::ExceptionBase;
  Exception(const Exception& other) = default;
  const char* what() const noexcept override { return contextText(); }
};

}  // namespace zuerr
