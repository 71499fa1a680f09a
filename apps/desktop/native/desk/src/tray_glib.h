/*
 * Deleters that let std::unique_ptr release GLib values with the matching call: objects and
 * variants by unref, errors and strings by free. A unique_ptr never passes a null pointer to its
 * deleter, so these functions only ever see live values.
 */
#pragma once
// Owning handles for the GLib objects the tray keeps.
#include <gio/gio.h>

#include <memory>

namespace desk::detail {

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GVariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

}  // namespace desk::detail
