/*
 * Builds and runs the GTK application. Builder only records hooks and state. build claims the
 * single-instance slot, prepares the session bus, initialises GTK and hands everything to AppImpl,
 * whose start creates the task runtime, the web host and the single-instance server. run installs
 * signal handlers, posts ready onto the main loop and blocks in gtk_main, and ready opens the
 * configured windows and runs the setup hook. An exit or the last window closing leads to finish,
 * which tears down windows and the web host, waits for WebKit's helper processes and quits the
 * loop, after which run ends the process with the stored code.
 */
#include <cxxabi.h>
#include <glib-unix.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "desk/dialog.h"
#include "desk/log.h"
#include "runtime/app_impl.h"
#include "runtime/helper_processes.h"
#include "runtime/main_thread.h"
#include "runtime/session_bus.h"
#include "web/page_scripts.h"
#include "web/web_window.h"

namespace desk {

namespace {

// A stuck helper must not hold the quit for long.
constexpr std::chrono::milliseconds kHelpersEndLimit{5000};

// __cxa_demangle returns a malloc'd buffer and status 0 on success. On any failure the mangled
// name is returned unchanged.
std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// getcwd with a null buffer allocates one that fits. An empty string means the directory could not
// be read.
std::string current_dir() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

// Letters are upper-cased, digits are kept, and every other byte becomes an underscore, so "my
// app-2" gives "MY_APP_2".
std::string env_prefix(const std::string& product) {
  std::string out;
  for (unsigned char c : product) out.push_back(std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_');
  return out;
}

// This process's launch as a running instance would receive it.
LaterLaunch this_launch() {
  // The startup id and the activation token are copied only when their variables are set. An
  // absent variable leaves the field at its default.
  LaterLaunch launch;
  launch.args = detail::command_line(::getpid());
  launch.cwd = current_dir();
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) launch.startup_id = id;
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) launch.activation_token = token;
  return launch;
}

// Flushes the logger and the standard streams first, because _Exit runs no handlers and buffered
// output would otherwise be lost.
[[noreturn]] void end_process(int code) {
  spdlog::default_logger()->flush();
  std::fflush(stdout);
  std::fflush(stderr);
  // Terminal reader threads and blocked tasks may still run: skip static destruction.
  std::_Exit(code);
}

}  // namespace

Builder::Builder() : impl_(std::make_unique<Impl>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

// State managed before build goes into the builder's map and moves to the application with it.
void Builder::manage_ptr(std::type_index type, std::shared_ptr<void> value) {
  impl_->states.add(type, std::move(value));
}

// Each setter replaces any earlier hook and returns the builder for chaining.
Builder& Builder::setup(SetupHook hook) {
  impl_->setup = hook;
  return *this;
}

Builder& Builder::on_window_event(WindowEventHook hook) {
  impl_->window_event = hook;
  return *this;
}

Builder& Builder::plugin_dialog() {
  impl_->dialog = true;
  return *this;
}

Builder& Builder::plugin_single_instance(SecondInstanceCallback callback) {
  impl_->second_instance = callback;
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  impl_->invoke = handler;
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context) {
  // Records the calling thread as the main thread before anything posts to it or checks against
  // it.
  detail::set_main_thread();
  std::optional<InstanceSlot> slot;
  if (impl_->second_instance) {
    // First of all, before the display is touched: a later launch needs none to hand over.
    auto claim = claim_instance(single_instance_places(context.config.identifier), this_launch());
    // HandedOver means the running instance now has this launch, so this process ends with 0.
    // NoPlace only warns and carries on without serving later launches.
    switch (claim.outcome) {
      case InstanceClaim::Outcome::Claimed:
        slot = std::move(claim.slot);
        break;
      case InstanceClaim::Outcome::HandedOver:
        end_process(0);
      case InstanceClaim::Outcome::Unanswered:
        // Starting anyway would make a second instance beside a live one.
        logger("desk::single_instance")->error("{}", claim.why);
        std::fprintf(stderr, "%s\n", claim.why.c_str());
        end_process(1);
      case InstanceClaim::Outcome::NoPlace:
        logger("desk::single_instance")->warn("not reachable as a single instance: {}", claim.why);
        break;
    }
  }
  // Before GTK, which would otherwise reach (or launch) the bus its own way.
  auto session_bus = detail::SessionBus::prepare();
  // Windows carry the identifier as their WM_CLASS (and Wayland app id), so that the desktop groups
  // them under the desktop entry of the same name.
  g_set_prgname(context.config.identifier.c_str());
  g_set_application_name(context.config.product_name.c_str());
  // On failure, the error text includes the DISPLAY value when that variable is set.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return Error{std::string("failed to initialize GTK: cannot open display") +
                 (display ? std::string(" ") + display : std::string())};
  }
  // After initialisation, which sets the class from the program name, capitalised.
  gdk_set_program_class(context.config.identifier.c_str());
  // The hooks and states move into the application, and the builder gets a fresh Impl so it stays
  // usable after building.
  auto app = std::make_unique<detail::AppImpl>(std::move(*impl_), std::move(context));
  impl_ = std::make_unique<Impl>();
  app->start(std::move(slot), std::move(session_bus));
  return std::unique_ptr<App>(std::move(app));
}

namespace detail {

// hooks_ is declared before states_, so it is constructed first and states_ can take its map.
AppImpl::AppImpl(Builder::Impl builder, Context context)
    : hooks_(std::move(builder)), context_(std::move(context)), states_(std::move(hooks_.states)) {}

AppImpl::~AppImpl() = default;

// The session bus goes into the state map like any managed value. The web host gets a function
// rather than a view, because automation_view_ is only set once the first configured window is
// built.
void AppImpl::start(std::optional<InstanceSlot> slot, std::shared_ptr<SessionBus> session_bus) {
  manage_ptr(std::type_index(typeid(SessionBus)), std::move(session_bus));
  runtime_ = std::make_unique<Runtime>();
  // <PRODUCT>_AUTOMATION=1 lets a WebDriver session drive the first configured window.
  const char* automation_env = std::getenv((env_prefix(context_.config.product_name) + "_AUTOMATION").c_str());
  bool automation = automation_env && std::string_view(automation_env) == "1";
  web_ = std::make_unique<WebHost>(context_, automation, [this] { return automation_view_; });
  if (hooks_.dialog) {
    manage_ptr(std::type_index(typeid(DialogService)), std::make_shared<DialogService>());
    web_->add_page_script(dialog_script());
  }
  // If the server fails to start, the failure is logged and the application runs without it.
  if (slot) {
    auto callback = hooks_.second_instance;
    auto server = SingleInstanceServer::start(
        *runtime_, std::move(*slot), [this, callback](LaterLaunch launch) { callback(*this, std::move(launch)); });
    if (server)
      single_instance_ = std::move(*server);
    else
      logger("desk::single_instance")->warn("{}", server.error());
  }
}

// Asking for state that was never managed aborts, naming the type in readable form.
void* AppImpl::state_ptr(std::type_index type, const char* name) {
  if (void* p = try_state_ptr(type)) return p;
  std::fprintf(stderr, "state() called before manage() for %s\n", demangle(name).c_str());
  std::abort();
}

void* AppImpl::try_state_ptr(std::type_index type) { return states_.find(type); }

void AppImpl::manage_ptr(std::type_index type, std::shared_ptr<void> value) { states_.add(type, std::move(value)); }

std::shared_ptr<Window> AppImpl::find_window(const std::string& label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> AppImpl::windows() {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::shared_ptr<Window>> out;
  for (auto& [label, w] : windows_) out.push_back(w);
  return out;
}

std::shared_ptr<Window> AppImpl::create_window(const WindowOptions& options) { return build_window(options, false); }

// Aborts off the main thread and returns null for an empty or taken label. Only this method
// inserts into windows_, and only on the main thread, so no insertion can come between the check
// and the emplace. The lock still guards each map access for the readers.
std::shared_ptr<WebWindow> AppImpl::build_window(const WindowOptions& options, bool configured) {
  if (!on_main_thread()) {
    std::fprintf(stderr, "create_window called off the main thread for `%s`\n", options.label.c_str());
    std::abort();
  }
  {
    std::lock_guard lock(windows_mutex_);
    if (options.label.empty() || windows_.count(options.label)) return nullptr;
  }
  // The first configured window is the one an automation session drives.
  bool automation_target = configured && !automation_view_ && web_->automation();
  WebKitWebView* view = web_->create_view(automation_target);
  if (automation_target) automation_view_ = view;
  auto owned = std::make_unique<WebWindow>(*this, options, view, configured);
  std::shared_ptr<WebWindow> window(owned.release(), MainThreadDelete{});
  {
    std::lock_guard lock(windows_mutex_);
    windows_.emplace(options.label, window);
  }
  // Windows get the configured icons, or the default icon alone when none are configured.
  window->open(options,
               context_.window_icons.empty() ? std::vector<Icon>{context_.default_icon} : context_.window_icons);
  return window;
}

void AppImpl::window_event(Window& window, WindowEvent& event) {
  if (hooks_.window_event) hooks_.window_event(window, event);
}

// Closing the last window exits with 0, unless finish is already tearing the windows down.
void AppImpl::window_destroyed(const std::string& label) {
  bool last;
  {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(label);
    if (it != windows_.end()) {
      // Forgets the automation view when its window goes.
      if (it->second && it->second->view() == automation_view_) automation_view_ = nullptr;
      auto keep = std::move(it->second);  // released outside the lock
      windows_.erase(it);
    }
    last = windows_.empty();
  }
  if (last && !finishing_) exit(0);
}

// Falls back to the first monitor when none is marked primary. Geometry is multiplied by the scale
// factor, so 1920 by 1080 at scale 2 gives 3840 by 2160.
std::optional<Monitor> AppImpl::primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  double scale = gdk_monitor_get_scale_factor(monitor);
  return Monitor{{geometry.x * scale, geometry.y * scale}, {geometry.width * scale, geometry.height * scale}, scale};
}

void AppImpl::run_on_main(std::function<void()> fn) { post_to_main(std::move(fn)); }

void AppImpl::run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  timers_.add(delay, std::move(fn));
}

void AppImpl::spawn_task(std::function<void()> fn) { runtime_->spawn(std::move(fn)); }

// Exit always runs finish on the main thread. If nothing can be posted because the loop has ended,
// the process ends directly with the code.
void AppImpl::exit(int code) {
  if (!post_to_main([this, code] { finish(code, true); })) {
    logger("desk")->error("failed to exit: {}", "the event loop has ended");
    end_process(code);
  }
}

// With requested set to false, the run-event handler gets Exit but not ExitRequested.
void AppImpl::quit_from_menu() {
  post_to_main([this] { finish(0, false); });
}

void AppImpl::finish(int code, bool requested) {
  // finishing_ makes finish run once, however many exits, signals or menu quits arrive.
  if (finishing_) return;
  finishing_ = true;
  exit_code_ = code;
  // What was to run later would find the application ending: dropped unrun.
  timers_.cancel_all();
  if (run_handler_) {
    if (requested) run_handler_(*this, RunEvent{RunEventKind::ExitRequested, code});
    run_handler_(*this, RunEvent{RunEventKind::Exit, code});
  }
  single_instance_.reset();  // removes the socket
  // Windows are copied out and destroyed without the lock held, then the map is emptied. A
  // window_destroyed call made during this sees finishing_ and does not call exit again.
  std::vector<std::shared_ptr<WebWindow>> all;
  {
    std::lock_guard lock(windows_mutex_);
    for (auto& [label, w] : windows_) all.push_back(w);
  }
  for (auto& w : all) w->destroy_now();
  all.clear();
  {
    std::lock_guard lock(windows_mutex_);
    windows_.clear();
  }
  automation_view_ = nullptr;
  // Dropping the context ends the website data session: the network process then commits local
  // storage and ends, the web processes end with their pages. Until it has, the last writes of a page
  // are not on disk, and a helper left behind can be killed with the session that started us.
  auto helpers = webkit_helper_children();
  // The helper list is taken before the web host is dropped. The wait is bounded by
  // kHelpersEndLimit and reports how many helpers were still alive.
  web_.reset();
  close_main_queue();
  auto waited_from = std::chrono::steady_clock::now();
  auto left = wait_for_processes(helpers, kHelpersEndLimit);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - waited_from);
  if (!left.empty())
    logger("desk")->warn("{} of WebKit's {} processes still running after {} ms", left.size(), helpers.size(),
                         waited.count());
  else
    logger("desk")->debug("WebKit's {} processes ended in {} ms", helpers.size(), waited.count());
  // Leaves gtk_main in run, which then ends the process with exit_code_.
  gtk_main_quit();
}

void AppImpl::fail_setup(const std::string& why) {
  std::fprintf(stderr, "Failed to setup app: %s\n", why.c_str());
  end_process(101);
}

// A window that cannot be built, or a failing setup hook, ends the process with 101. Ready is sent
// only after both have succeeded.
void AppImpl::ready() {
  for (const auto& options : context_.config.windows) {
    if (!options.create) continue;
    if (!build_window(options, true))
      fail_setup("a window labelled `" + options.label + "` cannot be built: the label is taken or empty");
  }
  if (hooks_.setup) {
    if (auto set_up = hooks_.setup(*this); !set_up)
      fail_setup("error encountered during setup hook: " + set_up.error());
  }
  if (run_handler_) run_handler_(*this, RunEvent{RunEventKind::Ready, 0});
}

// Keeping the source means a repeated signal calls exit again, and finish then ignores it.
gboolean AppImpl::on_terminate(gpointer data) {
  static_cast<AppImpl*>(data)->exit(0);
  return G_SOURCE_CONTINUE;
}

// ready is posted rather than called, so it runs inside gtk_main. The process ends when gtk_main
// returns.
void AppImpl::run(RunEventHandler handler) {
  run_handler_ = handler;
  set_main_thread();
  // A terminating signal quits through the exit events, so the run-event handler still cleans up.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(sig, &AppImpl::on_terminate, this);
  post_to_main([this] { ready(); });
  gtk_main();
  end_process(exit_code_);
}

}  // namespace detail
}  // namespace desk
