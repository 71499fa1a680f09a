#pragma once
// The application: builder, handle, context and run events.
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "desk/assets.h"
#include "desk/invoke.h"
#include "desk/result.h"
#include "desk/window.h"

namespace desk {

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain; names the single-instance socket and the data folder
  std::vector<WindowOptions> windows;
  // Sent as the Content-Security-Policy of every page and asset served; empty sends none.
  std::string content_security_policy;
};

// The one capability of the permission set: which built-in commands which windows may call.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;      // exact labels
  std::vector<std::string> permissions;  // built-in commands allowed, "plugin:<family>|<name>"
};

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

struct Context {
  Config config;
  Capability capability;
  Assets assets{{}};
  Icon default_icon;
  // Every window's icon list, one icon per size, so the desktop need not scale one; when empty,
  // default_icon alone.
  std::vector<Icon> window_icons;
};

struct Monitor {
  Position position;  // physical
  Size size;          // physical
  double scale_factor = 1;
};

class Tray;

enum class RunEventKind { Ready, ExitRequested, Exit, Other };

struct RunEvent {
  RunEventKind kind = RunEventKind::Other;
  int code = 0;  // for ExitRequested
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  std::shared_ptr<Window> window(const std::string& label) { return find_window(label); }
  virtual std::shared_ptr<Window> find_window(const std::string& label) = 0;
  // Builds a window on the main thread; must be called there.
  virtual std::shared_ptr<Window> create_window(const WindowOptions& options) = 0;
  // Posts an exit request with the code to the event loop.
  virtual void exit(int code) = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
  // Runs fn on the main thread, soon.
  virtual void run_on_main(std::function<void()> fn) = 0;
  // Runs fn once on the main thread `delay` from now, a timeout of the event loop rather than a
  // sleeping thread; dropped without running when the application ends first.
  virtual void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  // Runs fn on the asynchronous runtime (a thread pool; fn may block).
  virtual void spawn_task(std::function<void()> fn) = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;
  virtual const Context& context() const = 0;

  // Managed state by type, kept for the life of the application; the first registration of a type
  // stays, here and on the builder. A missing state ends the process with
  // "state() called before manage() for {}".
  template <class T>
  T& state() {
    return *static_cast<T*>(state_ptr(std::type_index(typeid(T)), typeid(T).name()));
  }
  template <class T>
  T* try_state() {
    return static_cast<T*>(try_state_ptr(std::type_index(typeid(T))));
  }
  template <class T>
  void manage(std::shared_ptr<T> value) {
    manage_ptr(std::type_index(typeid(T)), std::shared_ptr<void>(value, value.get()));
  }

 protected:
  virtual void* state_ptr(std::type_index type, const char* name) = 0;
  virtual void* try_state_ptr(std::type_index type) = 0;
  virtual void manage_ptr(std::type_index type, std::shared_ptr<void> value) = 0;
};

using SetupHook = Result<Done> (*)(AppHandle& app);  // an error fails start-up
using WindowEventHook = void (*)(Window& window, WindowEvent& event);
using RunEventHandler = void (*)(AppHandle& app, const RunEvent& event);
// What a later launch hands to the running instance.
struct LaterLaunch {
  std::vector<std::string> args;
  std::string cwd;
  // The launcher's startup notification id (X11 DESKTOP_STARTUP_ID) and activation token (Wayland
  // XDG_ACTIVATION_TOKEN), empty when it gave none; Window::present_for_launch uses the display's.
  std::string startup_id;
  std::string activation_token;
};
using SecondInstanceCallback = void (*)(AppHandle& app, LaterLaunch launch);

class App;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  // The first registration of a type stays, as on the application handle.
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    manage_ptr(std::type_index(typeid(T)), std::shared_ptr<void>(value, value.get()));
    return *this;
  }
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHook hook);
  Builder& plugin_dialog();
  Builder& plugin_single_instance(SecondInstanceCallback callback);
  Builder& invoke_handler(InvokeHandler handler);

  // On failure, the text that follows "error while building <product>: ". A later launch that handed
  // over to the running instance ends the process with status 0 inside build(), before anything is
  // shown. Call on the thread that will run the event loop.
  Result<std::unique_ptr<App>> build(Context context);

  struct Impl;

 private:
  void manage_ptr(std::type_index type, std::shared_ptr<void> value);
  std::unique_ptr<Impl> impl_;
};

class App {
 public:
  virtual ~App() = default;
  virtual AppHandle& handle() = 0;
  // Creates the configured windows, runs the setup hook, then the event loop; the process exits with
  // the code of the exit that ends the loop.
  [[noreturn]] virtual void run(RunEventHandler handler) = 0;
};

// The framework's version, answered by the built-in application query.
inline constexpr std::string_view kDeskVersion = "0.1.0";

}  // namespace desk
