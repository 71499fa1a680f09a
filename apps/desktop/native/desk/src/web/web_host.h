#pragma once
// The one web context of the application: website data folder, the application's URI scheme serving
// the embedded assets, the page scripts, and WebKit automation when asked for.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desk/app.h"
#include "desk/glib_ptr.h"
#include "desk/storage.h"
#include "web/private_folders.h"
#include "web/rendering.h"

namespace desk::detail {

// Pages of the application live at kScheme://localhost/.
inline constexpr std::string_view kScheme = "desk";
inline constexpr std::string_view kOrigin = "desk://localhost";

// An environment variable set while this lives, for the processes WebKit starts meanwhile; one the
// user set already is left as it is.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool owned_;
};

class WebHost {
 public:
  // `automation_view` is asked for the web view an automation session drives.
  WebHost(const Context& context, bool automation, std::function<WebKitWebView*()> automation_view);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void add_page_script(std::string_view source) { page_scripts_.emplace_back(source); }
  // Whether a page message came from the bridge script of an own page's main frame.
  bool from_bridge(JSCValue* message) const;
  // A web view on the shared context with the page scripts and its own content manager (so a call's
  // web view is known from the manager that received it). Views share the web process of the first
  // view while it lives.
  WebKitWebView* create_view(bool controlled_by_automation);
  bool automation() const { return automation_; }

  // "desk://localhost/" + path for a page path such as "index.html".
  static std::string page_url(std::string_view path);
  static bool is_own_page(const char* uri);

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer data);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data);
  static void on_first_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data);

  const Context& context_;
  bool automation_;
  std::function<WebKitWebView*()> automation_view_;
  GPtr<WebKitWebsiteDataManager> data_manager_;
  GPtr<WebKitWebContext> web_context_;
  std::vector<std::string> page_scripts_;
  // Known to the bridge script alone; new for every run.
  std::string bridge_key_;
  // Chosen when the first view is made.
  std::optional<Compositing> compositing_;
  // Weak: cleared by GObject when the view is finalised.
  GtkWidget* first_view_ = nullptr;
  // Set until the first page starts loading, by which time its web process runs.
  std::optional<ScopedEnv> web_process_env_;
  // Held as long, for the files WebKit's helpers create in the data folders.
  std::optional<ScopedPrivateUmask> helper_umask_;
};

// $XDG_CACHE_HOME/<identifier>, default ~/.cache/<identifier>.
std::string website_cache_dir(const std::string& identifier);

}  // namespace desk::detail
