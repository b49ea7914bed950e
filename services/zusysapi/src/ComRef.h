// SPDX-License-Identifier: MIT
// An owning reference to a counted object of the service's interface.
#pragma once

#include <utility>

namespace zusys {

template <class T>
class ComRef {
public:
  ComRef() = default;
  // Takes over a reference the caller already holds.
  static ComRef adopt(T* object) {
    ComRef ref;
    ref.object_ = object;
    return ref;
  }
  // Adds a reference of its own.
  static ComRef share(T* object) {
    if (object != nullptr) object->AddRef();
    return adopt(object);
  }
  ComRef(const ComRef& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComRef() { reset(); }

  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }
  // For out arguments: drops the current object first.
  T** put() {
    reset();
    return &object_;
  }
  // Gives the reference away.
  T* detach() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

private:
  T* object_ = nullptr;
};

}  // namespace zusys
