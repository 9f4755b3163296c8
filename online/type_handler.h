#pragma once
// A removable type-event handler from a static function: `TypeHandler<UserLogin2Client, &OnLoginReply>()`.

#include "core/events/global_event.h"

namespace online {

template <class T, auto F>
core::TypeEventHandle<T> TypeHandler() {
  core::TypeEventHandle<T> h;
  h.template Add<F>();
  return h;
}
template <class T, auto M, class O>
core::TypeEventHandle<T> TypeHandler(O* object) {
  core::TypeEventHandle<T> h;
  h.template Add<M>(object);
  return h;
}

}  // namespace online
