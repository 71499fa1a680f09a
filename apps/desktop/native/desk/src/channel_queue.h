#pragma once
// One page's channel messages on their way in: queued from any thread and handed to the page in
// batches, each as the answer to one of its pull requests (a load of the application's scheme), so the
// bytes never pass through a script evaluation. The page pulls again once its handlers have finished
// with a batch (settled their promises), and the request names that batch; until then its messages count
// in their channel's backlog, which producers wait on. The page keeps at most two requests out.
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "desk/channel.h"
#include "desk/glib_ptr.h"
#include "desk/seams.h"

namespace desk::detail {

// Where the page pulls from: "?ack=<batch done, 0 for none>&closed=<ids, comma-separated>".
inline constexpr std::string_view kChannelPath = "/__desk__/channels";

class ChannelQueue final : public ChannelSink, public std::enable_shared_from_this<ChannelQueue> {
 public:
  ChannelQueue() = default;

  void push(uint32_t channel, std::string json_text) override;
  size_t backlog(uint32_t channel) override;
  void wait_backlog(uint32_t channel, size_t bytes, std::stop_token stop) override;
  // A pull request from the page. Main thread.
  void pull(WebKitURISchemeRequest* request);
  // The page went away (navigation or destruction): drop everything, now and later, release every
  // waiting producer and answer the open requests. Main thread.
  void detach();

 private:
  struct Message {
    uint32_t channel;
    std::string text;
  };
  // Bytes per channel that one batch carries, settled when the page is done with it.
  using Carried = std::vector<std::pair<uint32_t, size_t>>;

  void flush();  // main thread
  void settle_locked(uint64_t batch);
  // The page no longer knows these channels: their messages are dropped from here on.
  void close_locked(const std::vector<uint32_t>& channels);
  size_t backlog_locked(uint32_t channel) const;

  std::mutex mutex_;
  std::condition_variable_any settled_;
  std::deque<Message> pending_;
  std::unordered_map<uint32_t, size_t> backlog_;  // queued or with the page, not yet done
  std::unordered_set<uint32_t> closed_;
  std::map<uint64_t, Carried> out_;  // batches with the page
  uint64_t next_batch_ = 1;
  bool scheduled_ = false;  // a flush is queued
  bool detached_ = false;
  std::vector<GPtr<WebKitURISchemeRequest>> requests_;  // main thread only
};

}  // namespace desk::detail
