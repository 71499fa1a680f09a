/*
 * Implements the Window interface over a GTK toplevel holding one web view. Public operations go
 * through post, which runs them on the main thread and drops them once the window is destroyed.
 * GTK signal handlers turn window events into WindowEvents, given first to the registered handlers
 * and then to the application. Closing goes through request_close, so that handlers can prevent
 * it. Destruction, by GTK or by destroy_now, sets destroyed_ and detaches the channel queue. Each
 * committed page load replaces the channel queue, and channel pulls get batches only from the own
 * pages' bridge.
 */
#include "web/web_window.h"

#include <gdk/gdkkeysyms.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "runtime/app_impl.h"
#include "runtime/main_thread.h"
#include "web/background.h"
#include "web/launch_id.h"
#include "web/page_message.h"
#include "web/page_scripts.h"
#include "web/web_host.h"

namespace desk::detail {

namespace {

// The event time a later launch presents the window with.
std::uint32_t launch_time(GtkWidget* window, const std::string& id) {
  // A time carried by the launch id is used as it is.
  std::uint32_t time = startup_id_time(id);
  if (time != GDK_CURRENT_TIME) return time;
#ifdef GDK_WINDOWING_X11
  // A launch without its event time (from a terminal, or gtk-launch's "_TIME0") is the user's doing now.
  // GTK would put our own last event's time in its place, older than whatever took the focus since,
  // and X (or the window manager's focus-stealing check) would keep the focus where it is.
  GdkWindow* gdk = gtk_widget_get_window(window);
  // On X11 the server's current time stands in for the missing event time; other backends keep
  // GDK_CURRENT_TIME.
  if (gdk && GDK_IS_X11_WINDOW(gdk)) return gdk_x11_get_server_time(gdk);
#endif
  return time;
}

}  // namespace

void MainThreadDelete::operator()(WebWindow* w) const {
  // On the main thread the unique_ptr deletes the window at return; on any other thread ownership
  // moves into a closure that deletes it on the main thread.
  std::unique_ptr<WebWindow> owned(w);
  if (on_main_thread()) return;
  auto* raw = owned.release();
  // A window dropped after the loop ended is left to the process exit.
  post_to_main([raw] { std::unique_ptr<WebWindow> later(raw); });
}

// The view's content manager is retained so that its handlers can still be disconnected in the
// destructor.
WebWindow::WebWindow(AppImpl& app, const WindowOptions& options, WebKitWebView* view, bool app_keys)
    : app_(app),
      label_(options.label),
      app_keys_(app_keys),
      window_(retain(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      view_(view),
      content_(retain(webkit_web_view_get_user_content_manager(view))),
      channels_(std::make_shared<ChannelQueue>()) {}

WebWindow::~WebWindow() {
  // Handlers are disconnected before the widget is destroyed, so on_destroy does not run for an
  // object being deleted, and no Destroyed event or window_destroyed call comes from here.
  if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    if (!destroyed_) gtk_widget_destroy(window_.get());
  }
  if (channels_) channels_->detach();
}

void WebWindow::open(const WindowOptions& options, const std::vector<Icon>& icons) {
  GtkWindow* w = GTK_WINDOW(window_.get());
  gtk_window_set_title(w, options.title.c_str());
  // Like GTK's default size, this matters only for the first show; set_size resizes later.
  gtk_window_set_default_size(w, static_cast<int>(options.size.width), static_cast<int>(options.size.height));
  gtk_window_set_resizable(w, options.resizable);
  gtk_window_set_decorated(w, options.decorations);
  gtk_window_set_keep_above(w, options.always_on_top);
  gtk_window_set_skip_taskbar_hint(w, options.skip_taskbar);
  gtk_window_set_skip_pager_hint(w, options.skip_taskbar);
  gtk_window_set_focus_on_map(w, options.focus);
  // GTK reads only the geometry fields whose hint bits are set in the mask, so min and max can be
  // given separately.
  if (options.min_size || options.max_size) {
    GdkGeometry geometry{};
    int mask = 0;
    if (options.min_size) {
      geometry.min_width = static_cast<int>(options.min_size->width);
      geometry.min_height = static_cast<int>(options.min_size->height);
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (options.max_size) {
      geometry.max_width = static_cast<int>(options.max_size->width);
      geometry.max_height = static_cast<int>(options.max_size->height);
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(w, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
  }
  if (options.position)
    gtk_window_move(w, static_cast<int>(options.position->x), static_cast<int>(options.position->y));
  // A transparent window uses an RGBA visual when the screen has one and a fully clear view
  // background. background_ stays empty, so set_appearance does nothing for it.
  if (options.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window_.get());
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_.get(), visual);
    gtk_widget_set_app_paintable(window_.get(), TRUE);
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  } else if (options.background) {
    background_ = options.background;
    paint_background(window_.get(), view_, background_colour(*background_, background_->appearance), background_style_);
  }
  std::vector<GPtr<GdkPixbuf>> pixbufs;
  GList* list = nullptr;
  for (const Icon& icon : icons) {
    // Icons whose RGBA length is not width × height × 4 are skipped: a 32 × 32 icon needs exactly
    // 4096 bytes.
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height) * 4)
      continue;
    // g_bytes_new copies the pixels, so the pixbuf does not depend on the icon's buffer.
    GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    pixbufs.push_back(adopt(
        gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4)));
    // The list only borrows the pixbufs; pixbufs keeps them alive until the window has taken its
    // own references, and they are released at return.
    list = g_list_append(list, pixbufs.back().get());
  }
  if (list) gtk_window_set_icon_list(w, list);  // takes its own references
  g_list_free(list);

  g_signal_connect(window_.get(), "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_.get(), "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_.get(), "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_.get(), "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_.get(), "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_.get(), "window-state-event", G_CALLBACK(on_state), this);
  gtk_widget_add_events(window_.get(), GDK_VISIBILITY_NOTIFY_MASK);
  g_signal_connect(window_.get(), "visibility-notify-event", G_CALLBACK(on_visibility), this);
  // The key handler exists only for windows with the application keys.
  if (app_keys_) g_signal_connect(window_.get(), "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  // The detail after "::" limits the signal to messages for this handler name.
  std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(on_call), this);

  gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  // The page loads even when the window starts hidden.
  webkit_web_view_load_uri(view_, WebHost::page_url(options.url).c_str());
  if (options.visible) gtk_widget_show(window_.get());
}

void WebWindow::destroy_now() {
  // The handlers are disconnected first, so the destroy below emits no Destroyed event and does
  // not call window_destroyed.
  if (destroyed_) return;
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  channels_->detach();
  destroyed_ = true;
  gtk_widget_destroy(window_.get());
}

void WebWindow::post(std::function<void(WebWindow&)> op) {
  // The shared pointer keeps the window alive until the operation runs; destroyed_ is checked
  // then, not when posting.
  auto self = shared_from_this();
  run_or_post([self, op = std::move(op)] {
    if (!self->destroyed_) op(*self);
  });
}

void WebWindow::show() {
  post([](WebWindow& w) { gtk_widget_show(w.window_.get()); });
}

void WebWindow::set_appearance(Appearance appearance) {
  post([appearance](WebWindow& w) {
    if (!w.background_) return;
    w.background_->appearance = appearance;
    paint_background(w.window_.get(), w.view_, background_colour(*w.background_, appearance), w.background_style_);
  });
}

void WebWindow::hide() {
  post([](WebWindow& w) { gtk_widget_hide(w.window_.get()); });
}

void WebWindow::unminimize() {
  post([](WebWindow& w) { gtk_window_deiconify(GTK_WINDOW(w.window_.get())); });
}

void WebWindow::set_focus() {
  post([](WebWindow& w) {
    // Focus only: a hidden or minimised window stays so.
    if (!gtk_widget_get_visible(w.window_.get()) || w.minimized_) return;
    gtk_window_present(GTK_WINDOW(w.window_.get()));
    gtk_widget_grab_focus(GTK_WIDGET(w.view_));
  });
}

void WebWindow::present() {
  post([](WebWindow& w) {
    GtkWindow* window = GTK_WINDOW(w.window_.get());
    gtk_widget_show(w.window_.get());
    gtk_window_deiconify(window);
    gtk_window_present(window);
    gtk_widget_grab_focus(GTK_WIDGET(w.view_));
  });
}

void WebWindow::present_for_launch(std::string startup_id, std::string activation_token) {
  post([startup_id = std::move(startup_id), activation_token = std::move(activation_token)](WebWindow& w) {
    GtkWindow* window = GTK_WINDOW(w.window_.get());
    const std::string& id =
        launch_id_for_display(gtk_widget_get_display(w.window_.get()), startup_id, activation_token);
    // Set before showing: mapping the window then ends the launcher's startup sequence with this id;
    // on a window already mapped, setting it does so at once.
    if (!id.empty()) gtk_window_set_startup_id(window, id.c_str());
    gtk_widget_show(w.window_.get());
    gtk_window_deiconify(window);
    // launch_time supplies the event time used to present, X11 server time when the launch carried
    // none.
    gtk_window_present_with_time(window, launch_time(w.window_.get(), id));
    gtk_widget_grab_focus(GTK_WIDGET(w.view_));
  });
}

void WebWindow::set_size(Size logical) {
  post([logical](WebWindow& w) {
    // Logical sizes are cast to int, so fractions are dropped.
    gtk_window_resize(GTK_WINDOW(w.window_.get()), static_cast<int>(logical.width), static_cast<int>(logical.height));
  });
}

void WebWindow::set_position(Position logical) {
  post([logical](WebWindow& w) {
    gtk_window_move(GTK_WINDOW(w.window_.get()), static_cast<int>(logical.x), static_cast<int>(logical.y));
  });
}

void WebWindow::eval(std::string script) {
  post([script = std::move(script)](WebWindow& w) {
    // Runs in the default world with no callback; the result and any error are ignored.
    webkit_web_view_evaluate_javascript(w.view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void WebWindow::close() {
  post([](WebWindow& w) { w.request_close(); });
}

void WebWindow::on_event(std::function<void(WindowEvent&)> handler) {
  auto self = shared_from_this();
  // Handlers are added on the main thread, the same thread that emit reads them on.
  run_or_post([self, handler = std::move(handler)]() mutable { self->handlers_.push_back(std::move(handler)); });
}

bool WebWindow::is_visible() const { return !destroyed_ && gtk_widget_get_visible(window_.get()); }

bool WebWindow::is_minimized() const { return minimized_; }

bool WebWindow::is_focused() const { return !destroyed_ && gtk_window_is_active(GTK_WINDOW(window_.get())); }

double WebWindow::scale_factor() const { return destroyed_ ? 1.0 : gtk_widget_get_scale_factor(window_.get()); }

Size WebWindow::inner_size() const {
  if (destroyed_) return {};
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_.get()), &width, &height);
  return {static_cast<double>(width), static_cast<double>(height)};
}

// Frame extents include the window manager's decorations; before the window is realised there is
// no GdkWindow and the inner size is returned.
Size WebWindow::outer_size() const {
  GdkWindow* gdk = destroyed_ ? nullptr : gtk_widget_get_window(window_.get());
  if (!gdk) return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  return {static_cast<double>(frame.width), static_cast<double>(frame.height)};
}

Position WebWindow::outer_position() const {
  GdkWindow* gdk = destroyed_ ? nullptr : gtk_widget_get_window(window_.get());
  // Before realisation or after destruction the position is the origin.
  if (!gdk) return {};
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  return {static_cast<double>(frame.x), static_cast<double>(frame.y)};
}

std::string WebWindow::title() const {
  const char* t = destroyed_ ? nullptr : gtk_window_get_title(GTK_WINDOW(window_.get()));
  return t ? t : "";
}

void WebWindow::emit(WindowEventKind kind) {
  WindowEvent event(kind);
  // Registered handlers run first, then the application, in the order they were added.
  for (auto& handler : handlers_) handler(event);
  app_.window_event(*this, event);
}

void WebWindow::request_close() {
  WindowEvent event(WindowEventKind::CloseRequested);
  auto keep = shared_from_this();  // a handler may drop the last other reference
  for (auto& handler : handlers_) handler(event);
  app_.window_event(*this, event);
  // Any handler or the application can prevent the close; destroyed_ is checked again because a
  // handler may have destroyed the window meanwhile.
  if (!event.close_prevented() && !destroyed_) gtk_widget_destroy(window_.get());
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->request_close();
  return TRUE;  // request_close destroys the window itself when nothing prevented it
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Guards against a second run once destroy_now or an earlier destroy has marked the window.
  if (self->destroyed_) return;
  self->destroyed_ = true;
  // Pages can no longer pull from the queue once the window is gone.
  self->channels_->detach();
  // Kept alive through the handlers and the application's callback, which may drop their
  // references.
  auto keep = self->shared_from_this();
  self->emit(WindowEventKind::Destroyed);
  self->app_.window_destroyed(self->label_);
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->emit(WindowEventKind::Focused);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->emit(WindowEventKind::Blurred);
  return FALSE;
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Only changes are reported: the first configure event, compared with the zero starting values,
  // usually reports both a resize and a move.
  bool resized = event->width != self->last_w_ || event->height != self->last_h_;
  bool moved = event->x != self->last_x_ || event->y != self->last_y_;
  self->last_w_ = event->width;
  self->last_h_ = event->height;
  self->last_x_ = event->x;
  self->last_y_ = event->y;
  if (resized) self->emit(WindowEventKind::Resized);
  if (moved) self->emit(WindowEventKind::Moved);
  return FALSE;
}

gboolean WebWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  // Set from every state event, so clearing the iconified bit clears minimized_.
  static_cast<WebWindow*>(data)->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

// WebKit takes a page for hidden when its view is unmapped, and for visible whenever the window is
// mapped and not minimised. A window covered whole by others gets its view unmapped too, so that
// its page stops rendering; keyboard focus is handed back when it is uncovered.
gboolean WebWindow::on_visibility(GtkWidget*, GdkEventVisibility* event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  bool covered = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
  // A repeat of the same covered state changes nothing.
  if (covered == self->covered_) return FALSE;
  self->covered_ = covered;
  GtkWidget* view = GTK_WIDGET(self->view_);
  GtkWindow* window = GTK_WINDOW(self->window_.get());
  if (covered) {
    // Whether the view had the focus is remembered before hiding it, since a hidden view cannot
    // keep the focus.
    self->focus_on_uncover_ = gtk_window_get_focus(window) == view;
    gtk_widget_set_child_visible(view, FALSE);
  } else {
    gtk_widget_set_child_visible(view, TRUE);
    if (self->focus_on_uncover_) gtk_widget_grab_focus(view);
  }
  return FALSE;
}

gboolean WebWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Exactly Ctrl among the default modifiers: Ctrl+Shift+W and Ctrl+Alt+Q do not match, while Caps
  // Lock is outside the mask and ignored.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
  // Lower-cased so that W with Caps Lock on still matches GDK_KEY_w.
  guint key = gdk_keyval_to_lower(event->keyval);
  if (key == GDK_KEY_w) {
    self->request_close();
    return TRUE;
  }
  if (key == GDK_KEY_q) {
    self->app_.quit_from_menu();
    return TRUE;
  }
  return FALSE;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only a commit means a new document is shown; the other load events leave the channels as they
  // are.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<WebWindow*>(data);
  // Channels belong to the page that made them: a new page starts with a fresh sink.
  self->channels_->detach();
  self->channels_ = std::make_shared<ChannelQueue>();
}

void WebWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  // A crash or any other end not asked for through the API reloads the page; an end requested
  // through the API is left alone.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
}

gboolean WebWindow::on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Channel pulls are answered here through the queue; every other command goes to the application
  // with the raw reply.
  if (string_property(message, "cmd") == kChannelPullCommand) {
    auto answer = std::make_unique<PageReply>(reply, jsc_value_get_context(message));
    // Channels are the own pages' main frames' too; another page's or frame's pull gets no batch.
    if (WebHost::is_own_page(webkit_web_view_get_uri(self->view_)) && self->app_.web().from_bridge(message))
      self->channels_->pull(string_property(message, "ack"), string_property(message, "closed"), std::move(answer));
    else
      answer->answer("[]");
    // TRUE tells WebKit the reply is taken care of, answered now or later through the PageReply.
    return TRUE;
  }
  self->app_.handle_call(*self, message, reply);
  return TRUE;
}

}  // namespace desk::detail
