#pragma once
// Owning pointers for GLib/GObject values.
#include <glib-object.h>

#include <memory>

namespace desk::detail {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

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

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFree>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
  void operator()(GBytes* b) const {
    if (b) g_bytes_unref(b);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace desk::detail
