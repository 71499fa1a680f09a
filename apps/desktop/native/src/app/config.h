#pragma once
// The built-in configuration, assembled into the framework's application context.
#include <span>

#include "desk/app.h"
#include "desk/assets.h"

namespace vorn {

// Identity, the `main` window, the capability, the assets and the default icon.
desk::Context build_app_context(std::span<const desk::EmbeddedAsset> assets);

}  // namespace vorn
