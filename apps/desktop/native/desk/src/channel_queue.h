#pragma once
// One page's channel messages on their way in: queued from any thread, delivered from the main thread in
// batches, one script call per batch, with a bounded number of calls in flight. A call is done once the
// page's handlers have finished with its messages (settled their promises); until then its messages
// count in their channel's backlog, which producers wait on.
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "desk/channel.h"

namespace desk::detail {

class ChannelQueue final : public ChannelSink, public std::enable_shared_from_this<ChannelQueue> {
 public:
  explicit ChannelQueue(WebKitWebView* view) : view_(view) {}

  void push(uint32_t channel, std::string json_text) override;
  size_t backlog(uint32_t channel) override;
  void wait_backlog(uint32_t channel, size_t bytes, std::stop_token stop) override;
  // The page went away (navigation or destruction): drop everything, now and later, and release every
  // waiting producer. Main thread.
  void detach();

 private:
  struct Message {
    uint32_t channel;
    std::string text;
  };
  // Bytes per channel that one call carries, settled when the call is done.
  using Carried = std::vector<std::pair<uint32_t, size_t>>;
  struct Delivery;

  void flush();  // main thread
  void schedule_locked(bool& post);
  // The page no longer knows these channels: their messages are dropped from here on.
  void close_locked(const std::vector<uint32_t>& channels);
  void settle(const Carried& carried, const std::vector<uint32_t>& closed);
  size_t backlog_locked(uint32_t channel) const;
  static void on_delivered(GObject* source, GAsyncResult* result, gpointer data);

  std::mutex mutex_;
  std::condition_variable_any settled_;
  std::deque<Message> pending_;
  std::unordered_map<uint32_t, size_t> backlog_;  // queued or in flight, not yet done
  std::unordered_set<uint32_t> closed_;
  bool scheduled_ = false;  // a flush is queued
  int in_flight_ = 0;
  bool detached_ = false;
  WebKitWebView* view_;  // main thread only; null once detached
};

}  // namespace desk::detail
