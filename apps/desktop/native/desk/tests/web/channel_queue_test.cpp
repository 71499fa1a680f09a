// The channel flow control without a web view: pulls answered by a recording reply, the queue's
// posted flushes and its hold timer run by spinning the default main context.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "web/channel_queue.h"

namespace {

using desk::detail::ChannelQueue;

// What each pull was answered with, in the order the pulls were made; nothing while it waits.
struct Pulls {
  std::vector<std::optional<std::string>> answers;

  struct Reply final : desk::detail::TextReply {
    Pulls* pulls;
    size_t index;
    Reply(Pulls* p, size_t i) : pulls(p), index(i) {}
    void answer(std::string text) override {
      auto& slot = pulls->answers[index];
      if (slot) ADD_FAILURE() << "pull " << index << " answered twice: " << *slot << ", then " << text;
      slot = std::move(text);
    }
  };

  std::unique_ptr<desk::detail::TextReply> next() {
    answers.emplace_back();
    return std::make_unique<Reply>(this, answers.size() - 1);
  }
  const std::optional<std::string>& operator[](size_t i) const { return answers.at(i); }
};

// Runs what the queue posted to the main context; with `until`, until it holds or a limit far above
// the queue's few milliseconds of holding has passed (a hang guard, not a bound on speed).
bool spin(const std::function<bool()>& until = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!until || until()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct Queue {
  std::shared_ptr<ChannelQueue> queue = std::make_shared<ChannelQueue>();
  Pulls pulls;
  ~Queue() {
    queue->detach();
    spin();
  }
  void pull(std::string_view acks = "", std::string_view closed = "") { queue->pull(acks, closed, pulls.next()); }
};

TEST(DeskChannelQueue, AWaitingPullGetsOneBatchInOrderAndTheBatchCountsUntilFinished) {
  Queue q;
  q.pull();
  q.queue->push(7, R"({"a":1})");
  q.queue->push(9, "2");
  q.queue->push(7, "3");
  EXPECT_FALSE(q.pulls[0]) << "delivered before the main loop ran";
  spin();
  EXPECT_EQ(q.pulls[0], R"([1,7,{"a":1},9,2,7,3])");
  EXPECT_EQ(q.queue->backlog(7), 8u);
  EXPECT_EQ(q.queue->backlog(9), 1u);

  // The next pull names the batch as finished; it then waits for more.
  q.pull("1");
  EXPECT_EQ(q.queue->backlog(7), 0u);
  EXPECT_EQ(q.queue->backlog(9), 0u);
  spin();
  EXPECT_FALSE(q.pulls[1]);
  q.queue->push(9, "4");
  spin();
  EXPECT_EQ(q.pulls[1], "[2,9,4]");
}

TEST(DeskChannelQueue, APullFindingMessagesIsAnsweredAtOnce) {
  Queue q;
  q.queue->push(1, "\"x\"");
  q.pull();
  EXPECT_EQ(q.pulls[0], R"([1,1,"x"])");
}

TEST(DeskChannelQueue, BatchesAreBoundedAndAPartBatchWaitsBrieflyWhileThePageIsBehind) {
  Queue q;
  const std::string big = "\"" + std::string(100 << 10, 'x') + "\"";
  for (int i = 0; i < 3; ++i) q.queue->push(1, big);
  q.pull();
  ASSERT_TRUE(q.pulls[0]);
  EXPECT_EQ(*q.pulls[0], "[1,1," + big + ",1," + big + "]") << "two fit in one batch, three do not";

  // Batch 1 is still with the page: the rest waits for more before it goes, but not for long.
  q.pull();
  EXPECT_FALSE(q.pulls[1]);
  ASSERT_TRUE(spin([&] { return q.pulls[1].has_value(); }));
  EXPECT_EQ(*q.pulls[1], "[2,1," + big + "]");
  EXPECT_EQ(q.queue->backlog(1), 3 * big.size());
  q.pull("2,1");
  EXPECT_EQ(q.queue->backlog(1), 0u);
}

TEST(DeskChannelQueue, OnlyTheNewestPullsWaitTheOldestIsAnsweredWithNoBatch) {
  Queue q;
  for (int i = 0; i < 5; ++i) q.pull();
  EXPECT_EQ(q.pulls[0], "[0]");
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(q.pulls[i]) << i;
  q.queue->push(3, "1");
  spin();
  EXPECT_EQ(q.pulls[1], "[1,3,1]");
}

TEST(DeskChannelQueue, AClosedChannelLosesItsMessagesAndBacklogNowAndLater) {
  Queue q;
  q.queue->push(3, "1");
  q.queue->push(4, "2");
  q.queue->push(3, "3");
  EXPECT_EQ(q.queue->backlog(3), 2u);
  q.pull("", "3");
  EXPECT_EQ(q.pulls[0], "[1,4,2]");
  EXPECT_EQ(q.queue->backlog(3), 0u);
  q.pull("1");
  q.queue->push(3, "5");
  q.queue->push(4, "6");
  spin();
  EXPECT_EQ(q.pulls[1], "[2,4,6]");
  EXPECT_EQ(q.queue->backlog(3), 0u);
}

TEST(DeskChannelQueue, AProducerWaitsUntilThePageFinishesItsBatchOrItIsStopped) {
  Queue q;
  q.queue->push(1, std::string(1000, '1'));
  std::atomic<bool> released{false};
  std::thread producer([&] {
    q.queue->wait_backlog(1, 0, {});
    released = true;
  });
  q.pull();
  ASSERT_TRUE(q.pulls[0]);
  EXPECT_EQ(q.queue->backlog(1), 1000u) << "a batch with the page still counts";
  EXPECT_FALSE(released);
  q.pull("1");
  producer.join();
  EXPECT_TRUE(released);

  q.queue->push(2, "22");
  std::jthread stopped([&](std::stop_token stop) { q.queue->wait_backlog(2, 0, stop); });
  stopped.request_stop();
  stopped.join();
  EXPECT_EQ(q.queue->backlog(2), 2u);
}

TEST(DeskChannelQueue, DetachingAnswersTheWaitingPullsAndReleasesProducersForGood) {
  Queue q;
  q.pull();
  q.pull();
  q.queue->push(5, std::string(10, '5'));
  std::thread producer([&] { q.queue->wait_backlog(5, 0, {}); });
  q.queue->detach();
  producer.join();
  EXPECT_EQ(q.pulls[0], "[]");
  EXPECT_EQ(q.pulls[1], "[]");
  EXPECT_EQ(q.queue->backlog(5), 0u);

  q.queue->push(5, "1");
  spin();
  q.pull();
  EXPECT_EQ(q.pulls[2], "[]") << "a pull after the page went gets no batch";
  EXPECT_EQ(q.queue->backlog(5), 0u);
}

}  // namespace
