#pragma once
// Owning pointers for GLib values, for desk and the application alike: each one gives its value
// back with its type's own free or unref function when it goes.
#include <glib-object.h>

#include <memory>

namespace desk {

template <auto Free>
struct GLibFree {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};
template <class T, auto Free>
using GLibPtr = std::unique_ptr<T, GLibFree<Free>>;

// A GObject reference.
template <class T>
using GPtr = GLibPtr<T, g_object_unref>;

// Takes over a reference the caller owns.
template <class T>
GPtr<T> adopt(T* p) {
  return GPtr<T>(p);
}
// Adds a reference of our own.
template <class T>
GPtr<T> retain(T* p) {
  if (p) g_object_ref(p);
  return GPtr<T>(p);
}

// Text GLib hands over to be released with g_free.
using GCharPtr = GLibPtr<char, g_free>;
using GErrorPtr = GLibPtr<GError, g_error_free>;
using GBytesPtr = GLibPtr<GBytes, g_bytes_unref>;
using GVariantPtr = GLibPtr<GVariant, g_variant_unref>;
using GSourcePtr = GLibPtr<GSource, g_source_unref>;

}  // namespace desk
