#include "runtime/single_instance.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>

#include "desk/glib_ptr.h"
#include "desk/json.h"
#include "desk/unique_fd.h"

namespace desk {

namespace {

constexpr int kReplyTimeoutMs = 5000;
constexpr guint kReadTimeoutSeconds = 2;
constexpr size_t kMaxMessage = 1 << 20;

bool fill_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string single_instance_socket_path(const std::string& identifier) {
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (runtime_dir && *runtime_dir) return std::string(runtime_dir) + "/" + identifier + ".sock";
  return "/tmp/" + identifier + "-" + std::to_string(::getuid()) + ".sock";
}

Result<HandOver> hand_over(const std::string& path, const std::vector<std::string>& args, const std::string& cwd) {
  sockaddr_un addr;
  if (!fill_address(path, addr)) return Error{"socket path too long: " + path};
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return HandOver::NoInstance;
    return Error{std::string("cannot inspect ") + path + ": " + std::strerror(errno)};
  }
  // Someone else's socket in a shared folder must not receive our arguments.
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return Error{path + " is not a socket of this user"};
  UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0) return Error{std::string("socket: ") + std::strerror(errno)};
  if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return HandOver::NoInstance;
    return Error{std::string("connect: ") + std::strerror(errno)};
  }
  Json message = {{"args", args}, {"cwd", cwd}};
  if (!write_all(sock.get(), message.dump(-1, ' ', false, Json::error_handler_t::replace)))
    return Error{std::string("send: ") + std::strerror(errno)};
  ::shutdown(sock.get(), SHUT_WR);
  // Wait for the running instance to take the message (it answers, then closes).
  pollfd p{sock.get(), POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, kReplyTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return Error{"the running instance did not answer"};
  char reply[8];
  ssize_t n = ::recv(sock.get(), reply, sizeof reply, 0);
  if (n < 2 || std::memcmp(reply, "ok", 2) != 0) return Error{"the running instance refused the hand-over"};
  return HandOver::HandedOver;
}

struct SingleInstanceServer::State {
  std::string path;
  SecondLaunch on_launch;
  GPtr<GSocketService> service;
};

namespace {

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto* state = static_cast<SingleInstanceServer::State*>(data);
  GSocket* socket = g_socket_connection_get_socket(connection);
  g_socket_set_timeout(socket, kReadTimeoutSeconds);
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  std::string text;
  char buf[4096];
  for (;;) {
    GError* raw = nullptr;
    gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, &raw);
    GErrorPtr err(raw);
    if (n < 0) return TRUE;
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxMessage) return TRUE;
  }
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("args") || !message["args"].is_array() || !message.contains("cwd") ||
      !message["cwd"].is_string())
    return TRUE;
  std::vector<std::string> args;
  for (const auto& a : message["args"])
    if (a.is_string()) args.push_back(a.get<std::string>());
  std::string cwd = message["cwd"].get<std::string>();
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  g_output_stream_write_all(out, "ok", 2, nullptr, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  state->on_launch(std::move(args), std::move(cwd));
  return TRUE;
}

}  // namespace

Result<std::unique_ptr<SingleInstanceServer>> SingleInstanceServer::start(Runtime& runtime, std::string path,
                                                                          SecondLaunch on_launch) {
  auto state = std::make_shared<State>();
  state->path = std::move(path);
  state->on_launch = std::move(on_launch);
  std::promise<Result<Done>> started;
  auto result = started.get_future();
  // Built on the I/O thread so that its sources belong to the runtime's context.
  runtime.on_io([state, &started] {
    ::unlink(state->path.c_str());
    auto address = adopt(g_unix_socket_address_new(state->path.c_str()));
    auto service = adopt(g_socket_service_new());
    GError* raw = nullptr;
    gboolean ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                                G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &raw);
    GErrorPtr err(raw);
    if (!ok) {
      started.set_value(Error{std::string("cannot listen on ") + state->path + ": " + err->message});
      return;
    }
    ::chmod(state->path.c_str(), 0600);
    g_signal_connect(service.get(), "incoming", G_CALLBACK(on_incoming), state.get());
    g_socket_service_start(service.get());
    state->service = std::move(service);
    started.set_value(Done{});
  });
  if (auto listening = result.get(); !listening) return Error{listening.error()};
  return std::make_unique<SingleInstanceServer>(runtime, std::move(state));
}

SingleInstanceServer::~SingleInstanceServer() {
  std::promise<void> stopped;
  auto done = stopped.get_future();
  runtime_.on_io([state = state_, &stopped] {
    if (state->service) {
      g_socket_service_stop(state->service.get());
      g_socket_listener_close(G_SOCKET_LISTENER(state->service.get()));
      g_signal_handlers_disconnect_by_data(state->service.get(), state.get());
      state->service.reset();
    }
    ::unlink(state->path.c_str());
    stopped.set_value();
  });
  done.wait();
}

}  // namespace desk
