#pragma once
// The event-loop thread and posting work to it.
#include <functional>

namespace desk::detail {

// Records the calling thread as the event-loop thread (done once, by build()).
void set_main_thread();
bool on_main_thread();

// Queues fn on the default main context; runs later even when called from the main thread.
// False when the loop is gone and fn was dropped.
bool post_to_main(std::function<void()> fn);
// Runs fn now when on the main thread, else queues it.
bool run_or_post(std::function<void()> fn);
// After this, posting fails (the loop has ended).
void close_main_queue();

}  // namespace desk::detail
