// SPDX-License-Identifier: MIT
#pragma once
// Policy objects of an attribute: range (coercion), getter and setter
// hooks. The library uses the shared null objects only.
#include <cstdint>
#include <string>

#include "atat/iattr/AttributeInterfaces.h"
#include "platform/compareNoCase.h"

namespace atat {

template <typename T>
struct DefaultComparison {
  bool operator()(const T& a, const T& b) const { return a == b; }
};

// Texts are equal when they differ only in case, as "Dev1" and "dev1" do. Passing c_str() ends the
// comparison at the first null character, so anything after an embedded one is ignored.
template <>
struct DefaultComparison<std::string> {
  bool operator()(const std::string& a, const std::string& b) const {
    return zuhtl::compareNoCase(a.c_str(), b.c_str()) == 0;
  }
};

template <typename T>
class Range {
 public:
  Range() = default;
  // Derived ranges can't be copied either, so the object from shared() has to be held by reference
  // or pointer.
  Range(const Range&) = delete;
  Range& operator=(const Range&) = delete;
  virtual ~Range() = default;
  virtual T coerce(const T& value) const = 0;
  virtual bool compare(const T& a, const T& b) const = 0;
};

// Coercion returns the value unchanged, so nothing is limited. Comparison must be
// default-constructible: compare builds a new one on each call, and it can't carry state between
// calls.
template <typename T, typename Comparison = DefaultComparison<T>>
class NullRange final : public Range<T> {
 public:
  T coerce(const T& value) const override { return value; }
  bool compare(const T& a, const T& b) const override { return Comparison()(a, b); }
  static NullRange& shared();
};

template <typename T>
class Getter {
 public:
  virtual ~Getter() = default;
  // The attribute arrives by non-const reference, so a hook may act on it as well as look at it.
  virtual void beforeRead(iattr::AttributeInterface<T>& attribute) = 0;
  virtual void prepareRead(iattr::AttributeInterface<T>& attribute) = 0;
};

template <typename T>
class NullGetter final : public Getter<T> {
 public:
  void beforeRead(iattr::AttributeInterface<T>&) override {}
  void prepareRead(iattr::AttributeInterface<T>&) override {}
  static NullGetter& shared();
};

template <typename T>
class Setter {
 public:
  virtual ~Setter() = default;
  virtual void beforeWrite(iattr::AttributeInterface<T>& attribute) = 0;
  virtual void afterWrite(iattr::AttributeInterface<T>& attribute) = 0;
  // Implemented here: accept a coerced value, or keep the old one.
  virtual bool accept(const T&) { return true; }
  // Does nothing by default, which matches an accept that never refuses; a setter whose accept can
  // return false may override this to respond.
  virtual void reject(iattr::AttributeInterface<T>&) {}
};

template <typename T>
class NullSetter final : public Setter<T> {
 public:
  // Only the two pure hooks are filled in; accept and reject keep the base versions, so every
  // coerced value is accepted.
  void beforeWrite(iattr::AttributeInterface<T>&) override {}
  void afterWrite(iattr::AttributeInterface<T>&) override {}
  static NullSetter& shared();
};

}  // namespace atat
