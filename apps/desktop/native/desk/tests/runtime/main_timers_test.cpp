// One-shot timeouts of the main loop: each runs once on the loop's thread, no sooner than asked and
// after the work queued before it; the ones still waiting when the application ends never run.
#include "runtime/main_timers.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/main_thread.h"

namespace {

using namespace std::chrono_literals;
using desk::detail::MainTimers;

// Turns the default main context on this thread until `done`; false when that took longer than a
// hang would (far beyond any delay asked here).
bool loop_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The default context, held by the test thread so that no other thread dispatches its sources.
class DeskMainTimers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g_main_context_acquire(nullptr)); }
  void TearDown() override {
    timers.cancel_all();
    g_main_context_release(nullptr);
  }
  MainTimers timers;
};

TEST_F(DeskMainTimers, EachRunsOnceOnTheLoopsThreadAfterItsDelayAndAfterWorkQueuedBeforeIt) {
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::vector<std::string> ran;
  std::vector<std::thread::id> threads;
  auto record = [&](std::string what) {
    ran.push_back(std::move(what));
    threads.push_back(std::this_thread::get_id());
  };

  struct Case {
    std::string name;
    std::chrono::milliseconds delay;
    bool from_other_thread;
  } cases[] = {{"at once", 0ms, false}, {"later", 40ms, false}, {"from a pool thread", 20ms, true}};
  for (const Case& c : cases) {
    ran.clear();
    threads.clear();
    ASSERT_TRUE(desk::detail::post_to_main([&] { record("queued before"); })) << c.name;
    const auto added = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point fired;
    auto fn = [&, name = c.name] {
      fired = std::chrono::steady_clock::now();
      record(name);
      // A function may ask for another timer; this one fires after it.
      timers.add(0ms, [&] { record("added by it"); });
    };
    if (c.from_other_thread) {
      bool added_there = false;
      std::thread([&] { added_there = timers.add(c.delay, fn); }).join();
      ASSERT_TRUE(added_there) << c.name;
    } else {
      ASSERT_TRUE(timers.add(c.delay, fn)) << c.name;
    }
    ASSERT_TRUE(loop_until([&] { return ran.size() == 3; })) << c.name;
    // Long enough for a second firing of either, had they not been one-shot.
    const auto settle = std::chrono::steady_clock::now() + 60ms;
    ASSERT_TRUE(loop_until([&] { return std::chrono::steady_clock::now() > settle; }));

    EXPECT_EQ(ran, (std::vector<std::string>{"queued before", c.name, "added by it"})) << c.name;
    for (std::thread::id thread : threads) EXPECT_EQ(thread, loop_thread) << c.name;
    EXPECT_GE(fired - added, c.delay) << c.name;
    EXPECT_EQ(timers.pending(), 0u) << c.name;
  }
}

TEST_F(DeskMainTimers, CancelledOnesAndLaterOnesAreDroppedUnrun) {
  auto captured = std::make_shared<int>(0);
  bool ran = false;
  ASSERT_TRUE(timers.add(10ms, [&ran, captured] { ran = true; }));
  ASSERT_TRUE(timers.add(0ms, [&ran, captured] { ran = true; }));
  EXPECT_EQ(timers.pending(), 2u);
  timers.cancel_all();
  EXPECT_EQ(timers.pending(), 0u);
  EXPECT_EQ(captured.use_count(), 1) << "a cancelled timer's function is freed with it";

  EXPECT_FALSE(timers.add(0ms, [&ran, captured] { ran = true; })) << "refused once the application ends";
  EXPECT_EQ(captured.use_count(), 1);
  const auto settle = std::chrono::steady_clock::now() + 60ms;
  ASSERT_TRUE(loop_until([&] { return std::chrono::steady_clock::now() > settle; }));
  EXPECT_FALSE(ran);
}

TEST_F(DeskMainTimers, OnesStillWaitingGoWithTheirOwner) {
  auto captured = std::make_shared<int>(0);
  bool ran = false;
  {
    MainTimers owner;
    ASSERT_TRUE(owner.add(0ms, [&ran, captured] { ran = true; }));
  }
  EXPECT_EQ(captured.use_count(), 1);
  const auto settle = std::chrono::steady_clock::now() + 30ms;
  ASSERT_TRUE(loop_until([&] { return std::chrono::steady_clock::now() > settle; }));
  EXPECT_FALSE(ran);
}

}  // namespace
