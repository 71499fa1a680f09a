/*
 * Declares the builder's collected configuration and AppImpl, the one object that is both the
 * application's handle and its runner. AppImpl owns the windows by label, the state map, the task
 * runtime, the main-thread timers, the single-instance server and the web host. Windows report
 * their events and their destruction back to it on the main thread.
 */
#pragma once
// The running application behind AppHandle and App.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

#include "desk/app.h"
#include "runtime/main_timers.h"
#include "runtime/runtime.h"
#include "runtime/session_bus.h"
#include "runtime/single_instance.h"
#include "runtime/states.h"
#include "web/web_host.h"

namespace desk {

// A null hook means it was not set. states holds the values managed before build.
struct Builder::Impl {
  detail::StateMap states;
  SetupHook setup = nullptr;
  WindowEventHook window_event = nullptr;
  InvokeHandler invoke = nullptr;
  bool dialog = false;
  SecondInstanceCallback second_instance = nullptr;
};

namespace detail {

class WebWindow;

// handle returns this object itself, so an App and its AppHandle are the same object.
class AppImpl final : public AppHandle, public App {
 public:
  AppImpl(Builder::Impl builder, Context context);
  ~AppImpl() override;

  // Second half of building: the web context, the facilities.
  // With a slot, this process serves later launches there.
  void start(std::optional<InstanceSlot> slot, std::shared_ptr<SessionBus> session_bus);

  // AppHandle
  std::shared_ptr<Window> find_window(const std::string& label) override;
  std::shared_ptr<Window> create_window(const WindowOptions& options) override;
  void exit(int code) override;
  std::optional<Monitor> primary_monitor() override;
  void run_on_main(std::function<void()> fn) override;
  void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void spawn_task(std::function<void()> fn) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  const Context& context() const override { return context_; }

  // App
  AppHandle& handle() override { return *this; }
  [[noreturn]] void run(RunEventHandler handler) override;

  // From windows, on the main thread.
  void window_event(Window& window, WindowEvent& event);
  void window_destroyed(const std::string& label);
  // The default menu's Quit (Ctrl+Q): only the exit event is delivered.
  void quit_from_menu();
  void handle_call(WebWindow& window, JSCValue* message, WebKitScriptMessageReply* reply);
  WebHost& web() { return *web_; }

 protected:
  void* state_ptr(std::type_index type, const char* name) override;
  void* try_state_ptr(std::type_index type) override;
  void manage_ptr(std::type_index type, std::shared_ptr<void> value) override;

 private:
  std::shared_ptr<WebWindow> build_window(const WindowOptions& options, bool configured);
  void ready();
  void finish(int code, bool requested);
  [[noreturn]] void fail_setup(const std::string& why);
  void builtin(Invoke& call);
  static gboolean on_terminate(gpointer self);

  // hooks_ must stay declared before states_, because the constructor moves states_ out of hooks_.
  Builder::Impl hooks_;
  Context context_;
  StateMap states_;
  // Guards windows_, which maps each label to its window, with a label appearing at most once.
  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<WebWindow>> windows_;
  std::unique_ptr<Runtime> runtime_;
  MainTimers timers_;
  std::unique_ptr<SingleInstanceServer> single_instance_;
  std::unique_ptr<WebHost> web_;
  // The view that WebDriver drives, or null. It is cleared when its window is destroyed and in
  // finish.
  WebKitWebView* automation_view_ = nullptr;
  RunEventHandler run_handler_ = nullptr;
  // Set by the first finish. exit_code_ is the code that run passes to end_process.
  bool finishing_ = false;
  int exit_code_ = 0;
};

}  // namespace detail
}  // namespace desk
