/*
 * Decides whether web views composite through the GPU and applies that to WebKit settings.
 * choose_compositing takes the DESK_COMPOSITING override first. Otherwise it creates a throwaway
 * 1x1 window and GL context to read GL_RENDERER, and no GL or a known software rasterizer turns
 * compositing off. apply_rendering then sets the hardware acceleration policy to always or never
 * and turns off timer throttling for hidden pages.
 */
#include "web/rendering.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "desk/glib_ptr.h"

namespace desk::detail {

namespace {

// Lets the probe window be destroyed on every return path, including the early ones.
struct GdkWindowDestroy {
  void operator()(GdkWindow* w) const {
    if (w) gdk_window_destroy(w);
  }
};

// GL_RENDERER of a context on the default display, empty when there is no GL.
std::string display_renderer() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return {};
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.width = 1;
  attributes.height = 1;
  std::unique_ptr<GdkWindow, GdkWindowDestroy> window(
      gdk_window_new(gdk_screen_get_root_window(screen), &attributes, 0));
  if (!window) return {};
  GError* raw = nullptr;
  auto context = adopt(gdk_window_create_gl_context(window.get(), &raw));
  // Owns the error so that it is freed; a null context alone is what marks the failure.
  GErrorPtr error(raw);
  // A context can exist yet fail to realize; then there is no usable GL and the result is empty.
  if (!context || !gdk_gl_context_realize(context.get(), nullptr)) return {};
  gdk_gl_context_make_current(context.get());
  // glGetString needs a current context, hence the make_current before it and the clear after.
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string renderer = text ? text : "";
  gdk_gl_context_clear_current();
  return renderer;
}

void set_feature(WebKitSettings* settings, std::string_view id, bool enabled) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  // Each feature whose identifier matches is set; an id WebKit does not list changes nothing.
  for (gsize i = 0; i < webkit_feature_list_get_length(all); i++) {
    WebKitFeature* feature = webkit_feature_list_get(all, i);
    if (id == webkit_feature_get_identifier(feature)) webkit_settings_set_feature_enabled(settings, feature, enabled);
  }
  webkit_feature_list_unref(all);
}

}  // namespace

bool is_software_renderer(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  // Lower-casing first lets "LLVMPIPE" and "llvmpipe" match alike.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
    if (lower.find(soft) != std::string::npos) return true;
  return false;
}

std::optional<Compositing> compositing_override(const char* value) {
  // Only exactly "on" or "off" forces a choice; unset, empty or any other value, "ON" among them,
  // leaves it to the GL probe.
  if (!value) return std::nullopt;
  std::string_view v(value);
  if (v == "on") return Compositing::On;
  if (v == "off") return Compositing::Off;
  return std::nullopt;
}

Compositing choose_compositing() {
  if (auto forced = compositing_override(std::getenv("DESK_COMPOSITING"))) return *forced;
  std::string renderer = display_renderer();
  // An empty renderer means no GL context could be made, which is treated the same as a software
  // renderer.
  return renderer.empty() || is_software_renderer(renderer) ? Compositing::Off : Compositing::On;
}

void apply_rendering(WebKitSettings* settings, Compositing compositing) {
  webkit_settings_set_hardware_acceleration_policy(settings, compositing == Compositing::On
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Keeps the DOM timers of a hidden page running at their normal rate.
  set_feature(settings, "HiddenPageDOMTimerThrottling", false);
}

}  // namespace desk::detail
