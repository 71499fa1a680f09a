#pragma once
// A GTK window holding one web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desk/app.h"
#include "desk/glib_ptr.h"
#include "desk/window.h"
#include "web/channel_queue.h"

namespace desk::detail {

class AppImpl;

class WebWindow final : public Window, public std::enable_shared_from_this<WebWindow> {
 public:
  // Main thread. `app_keys`: Ctrl+W closes, Ctrl+Q quits (the default application menu's keys).
  WebWindow(AppImpl& app, const WindowOptions& options, WebKitWebView* view, bool app_keys);
  ~WebWindow() override;

  // Main thread, once the shared pointer exists: connects signals, loads the page, shows.
  void open(const WindowOptions& options, const std::vector<Icon>& icons);
  // Main thread: destroys the GTK window without asking the hooks (application exit).
  void destroy_now();

  const std::string& label() const override { return label_; }
  void show() override;
  void hide() override;
  void unminimize() override;
  void set_focus() override;
  void present() override;
  void present_for_launch(std::string startup_id, std::string activation_token) override;
  void set_size(Size logical) override;
  void set_position(Position logical) override;
  void eval(std::string script) override;
  void set_appearance(Appearance appearance) override;
  void close() override;
  void on_event(std::function<void(WindowEvent&)> handler) override;

  bool is_visible() const override;
  bool is_minimized() const override;
  bool is_focused() const override;
  double scale_factor() const override;
  Size outer_size() const override;
  Size inner_size() const override;
  Position outer_position() const override;
  std::string title() const override;

  WebKitWebView* view() const { return view_; }
  // The channel sink of the page now shown.
  std::shared_ptr<ChannelQueue> channels() const { return channels_; }

 private:
  void post(std::function<void(WebWindow&)> op);
  void emit(WindowEventKind kind);
  void request_close();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_visibility(GtkWidget*, GdkEventVisibility*, gpointer self);
  static gboolean on_key(GtkWidget*, GdkEventKey*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_call(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);

  AppImpl& app_;
  std::string label_;
  bool app_keys_;
  GPtr<GtkWidget> window_;
  WebKitWebView* view_;  // owned by window_
  GPtr<WebKitUserContentManager> content_;
  std::shared_ptr<ChannelQueue> channels_;
  std::vector<std::function<void(WindowEvent&)>> handlers_;
  std::optional<WindowBackground> background_;  // none for a transparent window or none configured
  GPtr<GtkCssProvider> background_style_;
  bool destroyed_ = false;
  bool minimized_ = false;
  bool covered_ = false;
  bool focus_on_uncover_ = false;
  int last_x_ = 0, last_y_ = 0, last_w_ = 0, last_h_ = 0;
};

// Deletes on the main thread, whichever thread drops the last reference.
struct MainThreadDelete {
  void operator()(WebWindow* w) const;
};

}  // namespace desk::detail
