// SPDX-License-Identifier: MIT
#include "atat/Policies.h"

namespace atat {

template <typename T, typename C>
NullRange<T, C>& NullRange<T, C>::shared() {
  // Built on the first call, once even if threads race, and then shared by every caller.
  static NullRange range;
  return range;
}

template <typename T>
NullGetter<T>& NullGetter<T>::shared() {
  static NullGetter getter;
  return getter;
}

template <typename T>
NullSetter<T>& NullSetter<T>::shared() {
  static NullSetter setter;
  return setter;
}

// The shared() bodies are visible only in this source file, so another value type needs its own
// line here to link.
template class NullRange<uint32_t>;
template class NullRange<std::string>;
template class NullGetter<uint32_t>;
template class NullGetter<std::string>;
template class NullSetter<uint32_t>;
template class NullSetter<std::string>;

}  // namespace atat
