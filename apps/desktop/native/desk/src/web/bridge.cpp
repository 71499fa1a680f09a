// Calls from pages: decoding, the origin and permission checks, built-in commands, and answers.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "desk/seams.h"
#include "runtime/app_impl.h"
#include "runtime/main_thread.h"
#include "runtime/permissions.h"
#include "web/call_args.h"
#include "web/page_message.h"
#include "web/web_window.h"

namespace desk::detail {

namespace {

// Answers one page call; the WebKit objects are touched on the main thread only.
class WebReply final : public ReplySlot {
 public:
  WebReply(WebKitScriptMessageReply* reply, JSCContext* context) : page_(std::make_unique<PageReply>(reply, context)) {}

  ~WebReply() override {
    // A handler that dropped its resolver unanswered must not leave the page waiting forever.
    if (claim()) answer(false, "the command ended without an answer");
  }

  void answer(bool ok, std::string text) override {
    std::string envelope;
    if (ok) {
      envelope.reserve(text.size() + 20);
      envelope.append(R"({"ok":true,"value":)").append(text).push_back('}');
    } else {
      envelope = Json{{"ok", false}, {"error", text}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    // Carried raw and owned again inside: the task must stay copyable, and one that never runs
    // must not let go of WebKit objects off the main thread.
    PageReply* page = page_.release();
    bool posted = run_or_post([page, envelope = std::move(envelope)]() mutable {
      std::unique_ptr<PageReply>(page)->answer(std::move(envelope));
    });
    (void)posted;  // the loop is gone: the page is gone with it
  }

 private:
  std::unique_ptr<PageReply> page_;
};

struct Call {
  std::string command;
  Payload payload;
};

// Reads {cmd, args: JSON text} or {cmd, bytes: Base64 text}; it fails when the message is neither.
// Texts are taken whole, so a NUL inside a command name stays part of the name.
Result<Call> decode(JSCValue* message) {
  if (!jsc_value_is_object(message)) return Error{"malformed call"};
  std::string command = string_property(message, "cmd");
  // Typed arrays do not survive the message serialisation, so raw bytes travel as Base64 text.
  GPtr<JSCValue> bytes = adopt(jsc_value_object_get_property(message, "bytes"));
  if (bytes && jsc_value_is_string(bytes.get())) {
    std::string text = string_property(message, "bytes");
    if (text.size() / 4 * 3 > kMaxCallBytes) return Error{oversized_call(command, text.size() / 4 * 3)};
    gsize length = 0;
    GCharPtr decoded(reinterpret_cast<char*>(g_base64_decode(text.c_str(), &length)));
    auto* data = reinterpret_cast<const uint8_t*>(decoded.get());
    return Call{std::move(command), Payload(data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>())};
  }
  auto json = parse_call_args(command, string_property(message, "args"));
  if (!json) return Error{json.error()};
  return Call{std::move(command), Payload(std::move(*json))};
}

Json size_json(Size s) { return {{"width", s.width}, {"height", s.height}}; }

}  // namespace

void AppImpl::handle_call(WebWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
  auto slot = std::make_shared<WebReply>(reply, jsc_value_get_context(message));
  Resolver resolver(slot);
  const char* uri = webkit_web_view_get_uri(window.view());
  if (!WebHost::is_own_page(uri)) {
    resolver.reject(std::string("commands are served only to the application's own pages, not to ") +
                    (uri ? uri : "this page"));
    return;
  }
  // The page's address says nothing of the frame that sent this: a frame inside the page has the
  // handler too, but not the bridge script's key.
  if (!web().from_bridge(message)) {
    resolver.reject("commands are served only to the main frame of the application's own pages");
    return;
  }
  auto decoded = decode(message);
  if (!decoded) {
    resolver.reject(decoded.error());
    return;
  }
  const std::string command = decoded->command;
  std::shared_ptr<Window> self = find_window(window.label());
  Invoke call(command, std::move(decoded->payload), self, resolver, window.channels());
  if (is_builtin_command(command)) {
    if (!command_allowed(context_.capability, window.label(), command)) {
      resolver.reject(permission_error(command, window.label()));
      return;
    }
    builtin(call);
    return;
  }
  bool handled = false;
  try {
    handled = hooks_.invoke && hooks_.invoke(*this, call);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "command %s failed with an exception: %s\n", command.c_str(), e.what());
    std::abort();
  }
  if (!handled) resolver.reject("Command " + command + " not found");
}

void AppImpl::builtin(Invoke& call) {
  const std::string& command = call.command();
  const Resolver& r = call.resolver();
  const Context& ctx = context_;
  if (command == "plugin:app|version") return r.resolve(ctx.config.version);
  if (command == "plugin:app|name") return r.resolve(ctx.config.product_name);
  if (command == "plugin:app|identifier") return r.resolve(ctx.config.identifier);
  if (command == "plugin:app|framework_version") return r.resolve(std::string(kDeskVersion));
  if (command == "plugin:window|get_all_windows") {
    Json labels = Json::array();
    for (auto& w : windows()) labels.push_back(w->label());
    return r.resolve(labels);
  }
  if (command.starts_with("plugin:window|")) {
    // Window queries name their target by `label`; the calling window by default.
    std::shared_ptr<Window> target = call.window();
    const Json* label = call.payload().find("label");
    if (label && label->is_string()) target = find_window(label->get<std::string>());
    if (!target) return r.reject("window not found");
    std::string_view name = std::string_view(command).substr(std::string_view("plugin:window|").size());
    double scale = target->scale_factor();
    if (name == "title") return r.resolve(target->title());
    if (name == "is_visible") return r.resolve(target->is_visible());
    if (name == "is_minimized") return r.resolve(target->is_minimized());
    if (name == "is_focused") return r.resolve(target->is_focused());
    if (name == "scale_factor") return r.resolve(scale);
    if (name == "inner_size") {
      Size s = target->inner_size();
      return r.resolve(size_json({s.width * scale, s.height * scale}));
    }
    if (name == "outer_size") {
      Size s = target->outer_size();
      return r.resolve(size_json({s.width * scale, s.height * scale}));
    }
    if (name == "outer_position") {
      Position p = target->outer_position();
      return r.resolve(Json{{"x", p.x * scale}, {"y", p.y * scale}});
    }
  }
  r.reject(command + " is not available on this platform");
}

}  // namespace desk::detail
