#pragma once
// How the web views render. Composited through GL when the GL is a real GPU's; painted directly into
// shared memory when it is a software rasteriser, where compositing redraws the whole window through
// the CPU for every frame of any animation.
#include <webkit2/webkit2.h>

#include <optional>
#include <string_view>

namespace desk::detail {

enum class Compositing { On, Off };

// Renderer strings of software rasterisers (Mesa's llvmpipe, softpipe and swrast, SwiftShader).
bool is_software_renderer(std::string_view gl_renderer);
// The value of DESK_COMPOSITING: "on" or "off"; anything else leaves the choice to the probe.
std::optional<Compositing> compositing_override(const char* value);

// Main thread, GTK initialised: the override, else a probe of the display's GL (no GL counts as
// software).
Compositing choose_compositing();

// Settings for every web view: the compositing mode, and timers of hidden pages left at their own
// periods (WebKit otherwise aligns them to whole seconds).
void apply_rendering(WebKitSettings* settings, Compositing compositing);

}  // namespace desk::detail
