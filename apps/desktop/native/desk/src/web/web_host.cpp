/*
 * Sets up the application's one WebKit context: private data and cache folders, a website data
 * manager, and the custom scheme that serves the embedded assets from memory with the configured
 * Content-Security-Policy, plus automation when enabled. create_view builds each web view on that
 * context with its own content manager carrying every page script added so far. The first view
 * fixes the compositing mode and becomes the related view of later ones. A per-run random key, put
 * into the bridge script, lets from_bridge recognise the bridge's messages. An environment guard
 * and a umask guard live until the first load starts, so the processes WebKit starts then see
 * them.
 */
#include "web/web_host.h"

#include <libsoup/soup.h>
#include <sys/random.h>

#include <cstdio>

#include "desk/log.h"
#include "web/drops.h"
#include "web/navigation.h"
#include "web/page_message.h"
#include "web/page_scripts.h"
#include "web/private_folders.h"
#include "web/rendering.h"

namespace desk::detail {

namespace {

const char* missing_page() {
  return "<!doctype html><meta charset=utf-8><title>Page missing</title>"
         "<body style=\"font:15px sans-serif;padding:2em\"><h1>The application's page is missing</h1>"
         "<p>No <code>index.html</code> was embedded when this program was built: build the web "
         "application, then the program again.</p>";
}

void respond(WebKitURISchemeRequest* request, std::vector<unsigned char> bytes, std::string_view type, int status,
             const std::string& policy) {
  // The bytes move into a heap vector that the GBytes free function deletes, so the buffer lives
  // as long as WebKit reads the stream; data and size are read before release because owned is
  // empty afterwards.
  auto owned = std::make_unique<std::vector<unsigned char>>(std::move(bytes));
  const void* data = owned->data();
  size_t size = owned->size();
  GBytesPtr gbytes(g_bytes_new_with_free_func(
      data, size,
      [](gpointer p) { std::unique_ptr<std::vector<unsigned char>>(static_cast<std::vector<unsigned char>*>(p)); },
      owned.release()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(gbytes.get()));
  // The full length is given up front, since the stream is already complete in memory.
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  std::string content_type(type);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // An empty policy sends no Content-Security-Policy header at all.
  if (!policy.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them over
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// JavaScriptCore sizes its collections from the machine's memory: on a machine with many GiB, a page
// that makes garbage fast (a terminal's output stream) grows by hundreds of MiB between collections.
// The web process is told to collect as on a machine with 256 MiB. JSC_forceRAMSize is an option of
// JavaScriptCore read from the environment, not a documented WebKitGTK interface: where it is gone,
// collections are sized as before.
constexpr const char* kHeapRamVariable = "JSC_forceRAMSize";
// 256 MiB in bytes: 256 × 1024 × 1024 = 268435456.
constexpr const char* kHeapRamBytes = "268435456";

// 128 random bits as hex; the process ends when the system has no randomness to give.
std::string random_key() {
  unsigned char bytes[16];
  // With flags 0 getrandom waits for the system pool; a short read or -1 both end the process,
  // because the bridge key would not be random.
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::fprintf(stderr, "no random bytes for the bridge\n");
    std::abort();
  }
  std::string key;
  for (unsigned char b : bytes) {
    // Each byte gives two hex digits, high half first: 0xa7 gives "a7", so 16 bytes make 32
    // characters.
    key.push_back("0123456789abcdef"[b >> 4]);
    key.push_back("0123456789abcdef"[b & 15]);
  }
  return key;
}

}  // namespace

// owned_ is true only when the variable was unset at construction, so a value the user set is
// neither overwritten nor removed. name_ keeps the pointer itself, so the name must outlive the
// object.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name), owned_(!g_getenv(name)) {
  if (owned_) g_setenv(name_, value, TRUE);
}

ScopedEnv::~ScopedEnv() {
  if (owned_) g_unsetenv(name_);
}

std::string website_cache_dir(const std::string& identifier) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // Same rule as the data folder: only an absolute XDG_CACHE_HOME is used, else
  // ~/.cache/<identifier>.
  if (xdg && *xdg == '/') return std::string(xdg) + "/" + identifier;
  return std::string(g_get_home_dir()) + "/.cache/" + identifier;
}

WebHost::WebHost(const Context& context, bool automation, std::function<WebKitWebView*()> automation_view)
    : context_(context),
      automation_(automation),
      automation_view_(std::move(automation_view)),
      bridge_key_(random_key()) {
  std::string data_dir = website_data_dir(context.config.identifier);
  std::string cache_dir = website_cache_dir(context.config.identifier);
  // The folders exist before the data manager is pointed at them.
  make_private_folder(data_dir);
  make_private_folder(cache_dir);
  // Held from here until on_first_load resets it, covering the files WebKit's helpers create on
  // the first load.
  helper_umask_.emplace();
  data_manager_ = adopt(webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                                        cache_dir.c_str(), nullptr));
  web_context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  // The pages are served from memory and never navigate away: no back-forward or resource caches.
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // this is the user data serve receives for every request on the scheme.
  webkit_web_context_register_uri_scheme(web_context_.get(), std::string(kScheme).c_str(), &WebHost::serve, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  // The scheme is treated as secure like https, so its pages count as secure contexts.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    g_signal_connect(web_context_.get(), "automation-started", G_CALLBACK(&WebHost::on_automation_started), this);
  }
  // The key reaches the pages only through this script.
  add_page_script(bridge_script(bridge_key_));
}

WebHost::~WebHost() {
  // The handler and the weak pointer are undone only while the first view still lives; once it is
  // finalised, first_view_ is already null.
  if (first_view_)
    g_signal_handlers_disconnect_by_func(first_view_, reinterpret_cast<gpointer>(&WebHost::on_first_load), this);
  if (first_view_) g_object_remove_weak_pointer(G_OBJECT(first_view_), reinterpret_cast<gpointer*>(&first_view_));
  if (web_context_) g_signal_handlers_disconnect_by_data(web_context_.get(), this);
}

std::string WebHost::page_url(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(kOrigin) + "/" + std::string(path);
}

bool WebHost::from_bridge(JSCValue* message) const { return string_property(message, "key") == bridge_key_; }

bool WebHost::is_own_page(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  return u.starts_with(kOrigin) && u.size() > kOrigin.size() && u[kOrigin.size()] == '/';
}

WebKitWebView* WebHost::create_view(bool controlled_by_automation) {
  // Chosen once, at the first view; the rendering script is added then, so it reaches this view
  // and every later one. A script added after a view exists reaches only views made later.
  if (!compositing_) {
    compositing_ = choose_compositing();
    add_page_script(rendering_script(*compositing_ == Compositing::On));
  }
  auto content = adopt(webkit_user_content_manager_new());
  // The main frame of the own pages only: no frame inside them and no other page learns the key.
  const std::string own_pages = std::string(kOrigin) + "/*";
  // The allow list is null-terminated, as WebKit expects.
  const char* const allow[] = {own_pages.c_str(), nullptr};
  for (const auto& source : page_scripts_) {
    GLibPtr<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  // A null world name registers the handler in the pages' default script world.
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kMessageHandler, nullptr);
  auto settings = adopt(webkit_settings_new());
  apply_rendering(settings.get(), *compositing_);
  // Later views join the first one's web process: one process for all pages instead of one each.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "settings",
                                            settings.get(), "related-view", first_view_, "user-content-manager",
                                            content.get(), "is-controlled-by-automation",
                                            controlled_by_automation && automation_ ? TRUE : FALSE, nullptr));
  keep_on_own_pages(WEBKIT_WEB_VIEW(view));
  route_uri_drops(WEBKIT_WEB_VIEW(view));
  if (!first_view_) {
    // WebKit starts the web process when the first page loads; the terminals and other children
    // started later never see the variable (nor does a web process WebKit starts again after a crash).
    web_process_env_.emplace(kHeapRamVariable, kHeapRamBytes);
    // The first load event of any kind, normally the start, ends the environment and umask guards.
    g_signal_connect(view, "load-changed", G_CALLBACK(&WebHost::on_first_load), this);
    first_view_ = view;
    // The weak pointer nulls first_view_ when that view is finalised; views made after that get no
    // related view.
    g_object_add_weak_pointer(G_OBJECT(first_view_), reinterpret_cast<gpointer*>(&first_view_));
  }
  return WEBKIT_WEB_VIEW(view);
}

void WebHost::on_first_load(WebKitWebView* view, WebKitLoadEvent, gpointer data) {
  auto* self = static_cast<WebHost*>(data);
  // Disconnecting itself makes this run once, for the first view's first load event.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&WebHost::on_first_load), self);
  self->web_process_env_.reset();
  self->helper_umask_.reset();
}

void WebHost::serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WebHost*>(data);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // A malformed escape makes g_uri_unescape_string return null, and "/" is looked up instead;
  // "/a%20b.html" becomes "/a b.html".
  GCharPtr path(g_uri_unescape_string(raw_path ? raw_path : "/", nullptr));
  std::string request_path = path ? path.get() : "/";
  if (auto found = self->context_.assets.find(request_path)) {
    respond(request, std::move(found->bytes), content_type(found->path), 200,
            self->context_.config.content_security_policy);
    return;
  }
  // Any path without an asset, "/" included, gets this page with status 404.
  const char* page = missing_page();
  std::string_view text(page);
  respond(request, std::vector<unsigned char>(text.begin(), text.end()), "text/html; charset=utf-8", 404,
          self->context_.config.content_security_policy);
}

void WebHost::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<WebHost*>(data);
  GLibPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), self->context_.config.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // sscanf stops at the first field it cannot read and unread fields stay 0: "2.5" gives 2.5.0,
  // "1.2.3-beta" gives 1.2.3.
  std::sscanf(self->context_.config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info.get(), static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info.get());
  // Each time the session wants a view, automation_view_ is asked for it.
  g_signal_connect(session, "create-web-view", G_CALLBACK(&WebHost::on_create_web_view), self);
}

WebKitWebView* WebHost::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WebHost*>(data)->automation_view_();
}

}  // namespace desk::detail
