#include "runtime/single_instance.h"

#include <gio/gio.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "desk/glib_ptr.h"
#include "desk/json.h"

namespace desk {

namespace {

using Clock = std::chrono::steady_clock;

// A running instance answers at once from its listener thread; a start still building its window has
// its socket listening already, so a launch may wait a while in the queue.
constexpr int kReplyTimeoutMs = 20000;
// How long a launch waits for the holder of a place's lock to take it.
constexpr auto kClaimLimit = std::chrono::seconds(30);
constexpr auto kClaimRetry = std::chrono::milliseconds(25);
// A connection to the instance gets this long in all to send its message.
constexpr auto kConnectionDeadline = std::chrono::seconds(3);
constexpr size_t kMaxMessage = 1 << 20;
constexpr int kListenBacklog = 16;
// Connections read at once; more are closed unread, as only a flood of our own user's makes them.
constexpr int kMaxReading = 32;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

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

bool is_ours(const struct stat& st) { return st.st_uid == ::getuid(); }

// A folder only this user can enter, made when missing.
Result<Done> private_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Error{system_error("cannot make " + path)};
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Error{system_error("cannot inspect " + path)};
  if (!S_ISDIR(st.st_mode) || !is_ours(st) || (st.st_mode & 077) != 0)
    return Error{path + " is not a private folder of this user"};
  return Done{};
}

enum class PlaceState { Claimed, Held, Unusable };

struct Probe {
  PlaceState state = PlaceState::Unusable;
  std::string why;  // for Unusable
  InstanceSlot slot;
};

Probe unusable(std::string why) { return Probe{PlaceState::Unusable, std::move(why), {}}; }

bool someone_listens(const sockaddr_un& addr) {
  UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return probe.get() >= 0 && ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

// Takes the place's lock and starts listening there, or says who has it.
Probe try_place(const InstancePlace& place) {
  sockaddr_un addr;
  if (!fill_address(place.socket, addr)) return unusable("socket path too long: " + place.socket);
  if (!place.private_folder.empty()) {
    if (auto made = private_folder(place.private_folder); !made) return unusable(made.error());
  }
  std::string lock_path = place.socket + ".lock";
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.get() < 0) return unusable(system_error("cannot open " + lock_path));
  struct stat st;
  if (::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode) || !is_ours(st))
    return unusable(lock_path + " is not a lock file of this user");
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Probe{PlaceState::Held, {}, {}};
    return unusable(system_error("cannot lock " + lock_path));
  }
  // The lock is ours for the life of the process: no other instance of this kind is alive, so a
  // socket of ours left at the path is stale, unless a listener that takes no lock still serves it.
  if (::lstat(place.socket.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || !is_ours(st)) return unusable(place.socket + " is not a socket of this user");
    if (someone_listens(addr)) return Probe{PlaceState::Held, {}, {}};
    if (::unlink(place.socket.c_str()) != 0 && errno != ENOENT)
      return unusable(system_error("cannot remove the stale " + place.socket));
  } else if (errno != ENOENT) {
    return unusable(system_error("cannot inspect " + place.socket));
  }
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return unusable(system_error("socket"));
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return unusable(system_error("cannot bind " + place.socket));
  // Before listening, so nobody else can connect in between.
  ::chmod(place.socket.c_str(), 0600);
  if (::listen(listener.get(), kListenBacklog) != 0) {
    ::unlink(place.socket.c_str());
    return unusable(system_error("cannot listen on " + place.socket));
  }
  return Probe{PlaceState::Claimed, {}, InstanceSlot{place.socket, std::move(lock), std::move(listener)}};
}

std::string launch_message(const LaterLaunch& launch) {
  Json message = {{"args", launch.args},
                  {"cwd", launch.cwd},
                  {"startup_id", launch.startup_id},
                  {"activation_token", launch.activation_token}};
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<LaterLaunch> parse_launch(const std::string& text) {
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto args = message.find("args");
  auto cwd = message.find("cwd");
  if (args == message.end() || !args->is_array() || cwd == message.end() || !cwd->is_string()) return std::nullopt;
  LaterLaunch launch;
  for (const auto& a : *args)
    if (a.is_string()) launch.args.push_back(a.get<std::string>());
  launch.cwd = cwd->get<std::string>();
  for (auto [key, field] :
       {std::pair{"startup_id", &launch.startup_id}, std::pair{"activation_token", &launch.activation_token}})
    if (auto it = message.find(key); it != message.end() && it->is_string()) *field = it->get<std::string>();
  return launch;
}

}  // namespace

std::vector<InstancePlace> single_instance_places(const std::string& identifier) {
  std::string uid = std::to_string(::getuid());
  std::vector<InstancePlace> places;
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (runtime_dir && *runtime_dir) {
    std::string dir = runtime_dir;
    places.push_back({dir + "/" + identifier + ".sock", ""});
    places.push_back({dir + "/" + identifier + "/instance.sock", dir + "/" + identifier});
  } else {
    places.push_back({"/tmp/" + identifier + "-" + uid + ".sock", ""});
  }
  std::string own = "/tmp/" + identifier + "-" + uid;
  places.push_back({own + "/instance.sock", own});
  return places;
}

Result<HandOver> hand_over(const std::string& path, const LaterLaunch& launch) {
  sockaddr_un addr;
  if (!fill_address(path, addr)) return Error{"socket path too long: " + path};
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return HandOver::NoInstance;
    return Error{system_error("cannot inspect " + path)};
  }
  // Someone else's socket in a shared folder must not receive our arguments.
  if (!S_ISSOCK(st.st_mode) || !is_ours(st)) return Error{path + " is not a socket of this user"};
  UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0) return Error{system_error("socket")};
  if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return HandOver::NoInstance;
    return Error{system_error("connect")};
  }
  if (!write_all(sock.get(), launch_message(launch))) return Error{system_error("send")};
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

InstanceClaim claim_instance(const std::vector<InstancePlace>& places, const LaterLaunch& launch) {
  using Outcome = InstanceClaim::Outcome;
  auto give_up_at = Clock::now() + kClaimLimit;
  std::string last_failure;
  for (;;) {
    const InstancePlace* held = nullptr;
    std::string why;
    for (const InstancePlace& place : places) {
      Probe probe = try_place(place);
      if (probe.state == PlaceState::Claimed) return InstanceClaim{Outcome::Claimed, std::move(probe.slot), {}};
      if (probe.state == PlaceState::Unusable) {
        why = probe.why;
        continue;
      }
      held = &place;
      break;
    }
    if (!held) return InstanceClaim{Outcome::NoPlace, {}, "no place to listen as the single instance: " + why};
    // The holder is alive: it listens already, or is about to, or is moving on to the next place.
    auto handed = hand_over(held->socket, launch);
    if (handed && *handed == HandOver::HandedOver) return InstanceClaim{Outcome::HandedOver, {}, {}};
    if (!handed) last_failure = handed.error();
    if (Clock::now() >= give_up_at)
      return InstanceClaim{Outcome::Unanswered,
                           {},
                           "a running instance holds " + held->socket + " but did not take the launch" +
                               (last_failure.empty() ? std::string() : ": " + last_failure)};
    std::this_thread::sleep_for(kClaimRetry);
  }
}

struct SingleInstanceServer::State {
  Runtime* runtime = nullptr;
  InstanceSlot slot;
  SecondLaunch on_launch;
  GPtr<GSocketService> service;
  gulong incoming_handler = 0;
  // Connections being read on the runtime's pool; the server waits for them when it stops.
  std::mutex mutex;
  std::condition_variable idle;
  int reading = 0;
};

namespace {

// Reads one launch message, the whole of it within the deadline however slowly it trickles in.
std::optional<std::string> read_message(GSocket* socket) {
  auto deadline = Clock::now() + kConnectionDeadline;
  std::string text;
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    if (!g_socket_condition_timed_wait(socket, G_IO_IN, left, nullptr, nullptr)) return std::nullopt;
    GError* raw = nullptr;
    gssize n = g_socket_receive(socket, buf, sizeof buf, nullptr, &raw);
    GErrorPtr err(raw);
    if (n < 0) {
      if (err && g_error_matches(err.get(), G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) continue;
      return std::nullopt;
    }
    if (n == 0) return text;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxMessage) return std::nullopt;
  }
}

// Runs on a pool thread of the runtime, so a slow client holds only its own connection.
void serve(SingleInstanceServer::State& state, GSocketConnection* connection) {
  GSocket* socket = g_socket_connection_get_socket(connection);
  g_socket_set_blocking(socket, FALSE);
  std::optional<LaterLaunch> launch;
  if (auto text = read_message(socket)) launch = parse_launch(*text);
  if (launch) {
    g_socket_set_blocking(socket, TRUE);
    g_socket_set_timeout(socket, std::chrono::duration_cast<std::chrono::seconds>(kConnectionDeadline).count());
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(out, "ok", 2, nullptr, nullptr, nullptr);
  }
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  if (launch) state.on_launch(std::move(*launch));
}

// On the I/O thread: the listener only accepts, and hands each connection on.
gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto state = *static_cast<std::shared_ptr<SingleInstanceServer::State>*>(data);
  {
    std::lock_guard lock(state->mutex);
    if (state->reading >= kMaxReading) return TRUE;  // the connection closes when dropped
    ++state->reading;
  }
  std::shared_ptr<GSocketConnection> held(G_SOCKET_CONNECTION(g_object_ref(connection)), g_object_unref);
  state->runtime->spawn([state, held] {
    serve(*state, held.get());
    std::lock_guard lock(state->mutex);
    --state->reading;
    state->idle.notify_all();
  });
  return TRUE;
}

}  // namespace

Result<std::unique_ptr<SingleInstanceServer>> SingleInstanceServer::start(Runtime& runtime, InstanceSlot slot,
                                                                          SecondLaunch on_launch) {
  auto state = std::make_shared<State>();
  state->runtime = &runtime;
  state->slot = std::move(slot);
  state->on_launch = std::move(on_launch);
  std::promise<Result<Done>> started;
  auto result = started.get_future();
  // Built on the I/O thread so that its accepting source belongs to the runtime's context.
  runtime.on_io([state, &started] {
    GError* raw = nullptr;
    GPtr<GSocket> socket(g_socket_new_from_fd(state->slot.listener.get(), &raw));
    GErrorPtr err(raw);
    if (!socket) {
      started.set_value(Error{"cannot serve " + state->slot.path + ": " + err->message});
      return;
    }
    state->slot.listener.release();  // the socket object closes it now
    auto service = adopt(g_socket_service_new());
    if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service.get()), socket.get(), nullptr, &raw)) {
      GErrorPtr add_err(raw);
      started.set_value(Error{"cannot serve " + state->slot.path + ": " + add_err->message});
      return;
    }
    // The handler keeps the state alive until it is disconnected and no emission still runs it.
    auto held = std::make_unique<std::shared_ptr<State>>(state);
    state->incoming_handler = g_signal_connect_data(
        service.get(), "incoming", G_CALLBACK(on_incoming), held.release(),
        [](gpointer data, GClosure*) {
          std::unique_ptr<std::shared_ptr<State>>(static_cast<std::shared_ptr<State>*>(data));
        },
        GConnectFlags(0));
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
    }
    // The socket goes while the lock is still held, so no later start finds it half gone.
    ::unlink(state->slot.path.c_str());
    stopped.set_value();
  });
  done.wait();
  // Connections still being read end within their deadline; they use the state until then.
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [&] { return state_->reading == 0; });
  lock.unlock();
  runtime_.on_io([state = state_] {
    if (state->service) g_signal_handler_disconnect(state->service.get(), state->incoming_handler);
    state->service.reset();
  });
  state_->slot.lock.reset();
}

}  // namespace desk
