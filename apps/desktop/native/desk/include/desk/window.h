#pragma once
// Web-view windows by label. Every operation is posted to the main thread; failures are ignored.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace desk {

struct Size {
  double width = 0;
  double height = 0;
};
struct Position {
  double x = 0;
  double y = 0;
};

// Which of a window's two backgrounds shows: the one of the desktop's dark or light setting, or one
// chosen by the application.
enum class Appearance { Desktop, Light, Dark };

// What a window shows before its page's first frame (CSS colour texts such as "#0b0c0f"): `dark` for
// the dark appearance, else `light`.
struct WindowBackground {
  std::string light;
  std::string dark;
  Appearance appearance = Appearance::Desktop;
};

struct WindowOptions {
  std::string label;
  std::string url = "index.html";  // a path of the embedded assets, query allowed
  std::string title;
  Size size{800, 600};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  std::optional<Position> position;  // logical pixels; none lets the system place it
  bool visible = true;
  bool focus = true;
  bool resizable = true;
  bool decorations = true;
  bool transparent = false;
  std::optional<WindowBackground> background;  // none: the toolkit's own
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool create = true;  // configured windows: built when the event loop is ready
};

enum class WindowEventKind { CloseRequested, Focused, Blurred, Resized, Moved, Destroyed };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  // Only for CloseRequested: keep the window open.
  void prevent_close() { prevented_ = true; }
  bool close_prevented() const { return prevented_; }

 private:
  WindowEventKind kind_;
  bool prevented_ = false;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void unminimize() = 0;
  // Takes effect only when the window is visible and not minimised.
  virtual void set_focus() = 0;
  // Shows, unminimises and focuses in one step: the system reports the end of the minimised state
  // only later, so set_focus right after unminimize would still find the window minimised.
  virtual void present() = 0;
  // present() for a later launch: hands the desktop the launch's startup id or activation token, which
  // ends the launcher's startup notification and lets the window come to the front.
  virtual void present_for_launch(std::string startup_id, std::string activation_token) = 0;
  virtual void set_size(Size logical) = 0;
  virtual void set_position(Position logical) = 0;
  virtual void eval(std::string script) = 0;
  // Paints the background configured for that appearance under the page (none configured: nothing).
  virtual void set_appearance(Appearance appearance) = 0;
  // Asks to close, as the close button does: the window-event hooks may prevent it.
  virtual void close() = 0;
  // Called on the main thread for every event of this window, before the application's hook.
  virtual void on_event(std::function<void(WindowEvent&)> handler) = 0;

  // Queries, answered on the calling (main) thread.
  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_focused() const = 0;
  virtual double scale_factor() const = 0;
  virtual Size outer_size() const = 0;  // logical
  virtual Size inner_size() const = 0;  // logical
  virtual Position outer_position() const = 0;
  virtual std::string title() const = 0;
};

}  // namespace desk
