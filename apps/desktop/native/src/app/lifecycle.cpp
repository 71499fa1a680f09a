#include "app/lifecycle.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "app/config.h"
#include "app/main_window.h"
#include "calls/command_worker.h"
#include "calls/router.h"
#include "config/identity.h"
#include "desk/log.h"
#include "desk/storage.h"
#include "terminals/table.h"
#include "tray/tray.h"
#include "windows/appearance.h"

namespace vorn {

namespace {

constexpr size_t kStartupStack = 8u << 20;

struct ContextJob {
  std::unique_ptr<desk::Context> context;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // A failure must not escape the thread (that would abort): report it under the thread's name and
  // let the waiting thread end start-up.
  try {
    job->context = std::make_unique<desk::Context>(build_app_context(desk::embedded_assets()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen-app-context: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "gen-app-context: unknown failure\n");
  }
  return nullptr;
}

// Runs build_app_context on its own thread with an 8 MiB stack and waits for it.
desk::Context build_context_on_startup_thread() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStartupStack);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, &build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(101);
  }
  pthread_setname_np(thread, "gen-app-context");
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "the application context could not be built\n");
    std::exit(101);
  }
  return std::move(*job.context);
}

}  // namespace

void run() {
  // The framework's own warnings (a listener it could not start, a tray without a bus) belong in the
  // log a user reads as much as the program's.
  auto filter = desk::log_filter_from_env("VORN_LOG", "vorn=info,desk=warn");
  if (!desk::install_logger(std::move(filter), desk::log_file_path(std::string(config::kIdentifier), "vorn.log"))) {
    std::fprintf(stderr, "Unable to install the logger\n");
    std::exit(101);
  }
  desk::Builder builder;
  builder.manage(std::make_shared<Ptys>());
  builder.manage(std::make_shared<CommandWorker>());
  auto tray_actions = std::make_shared<TrayActions>();
  tray_actions->show_main_window = &show_main_window;
  tray_actions->stop_all_sessions = [](desk::AppHandle& app) { stop_all_sessions(app.state<Ptys>()); };
  builder.manage(std::move(tray_actions));
  builder.setup(&setup_tray);
  builder.on_window_event(&hide_on_close);
  builder.plugin_dialog();
  builder.plugin_single_instance(&on_second_instance);
  builder.invoke_handler(&dispatch_command);
  desk::Context context = build_context_on_startup_thread();
  // The first frame in the theme last chosen, before the page says it again.
  auto shown = std::make_shared<WindowAppearance>();
  shown->value = read_appearance(appearance_file(desk::website_data_dir(context.config.identifier)));
  for (auto& window : context.config.windows)
    if (window.background) window.background->appearance = shown->value;
  builder.manage(std::move(shown));
  auto app = builder.build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "error while building vorn: %s\n", app.error().c_str());
    std::exit(101);
  }
  (*app)->run(&on_run_event);
  std::abort();  // run() ends the process itself
}

void hide_on_close(desk::Window& window, desk::WindowEvent& event) {
  if (event.kind() != desk::WindowEventKind::CloseRequested) return;
  if (window.label() == config::kMainLabel) window.eval(std::string(kWindowCloseScript));
  window.hide();
  event.prevent_close();
}

void on_second_instance(desk::AppHandle& app, desk::LaterLaunch launch) {
  // Whether or not a panel shows the tray icon: a launch from the desktop asks for the window.
  app.run_on_main([&app, launch = std::move(launch)] {
    auto main = app.window(std::string(config::kMainLabel));
    if (main) main->present_for_launch(launch.startup_id, launch.activation_token);
  });
}

void on_run_event(desk::AppHandle& app, const desk::RunEvent& event) {
  if (event.kind == desk::RunEventKind::ExitRequested || event.kind == desk::RunEventKind::Exit) {
    app.state<CommandWorker>().stop();
    stop_all_sessions(app.state<Ptys>());
  }
}

}  // namespace vorn
