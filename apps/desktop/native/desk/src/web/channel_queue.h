#pragma once
// One page's channel messages on their way in: queued from any thread and handed to the page in
// batches, each as the reply to one of its pull messages (one JSON text, so the bytes never pass
// through a script evaluation and the page parses each batch once). A batch's messages count in their
// channel's backlog, which producers wait on, until a later pull names the batch as finished with (its
// handlers have settled their promises). A few pulls wait here at most; the oldest is answered with no
// batch ("[0]") when a newer one comes.
#include <glib.h>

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
#include "desk/seams.h"
#include "web/page_message.h"

namespace desk::detail {

// The command of the page's pull message: {cmd, ack: "<batches done>", closed: "<channel ids>"}, each
// a comma-separated list.
inline constexpr std::string_view kChannelPullCommand = "__desk__|channels";

class ChannelQueue final : public ChannelSink, public std::enable_shared_from_this<ChannelQueue> {
 public:
  ChannelQueue() = default;

  void push(uint32_t channel, std::string json_text) override;
  size_t backlog(uint32_t channel) override;
  void wait_backlog(uint32_t channel, size_t bytes, std::stop_token stop) override;
  // A pull message from the page, with its lists of finished batches and closed channels; `reply`
  // gets the next batch. Main thread.
  void pull(std::string_view acks, std::string_view closed, std::unique_ptr<TextReply> reply);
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
  static gboolean hold_ended(gpointer self);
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
  size_t pending_bytes_ = 0;
  bool scheduled_ = false;  // a flush is queued
  bool holding_ = false;    // a part batch waits, with a timer to end the wait
  bool hold_over_ = false;  // that timer has fired: send what there is
  bool detached_ = false;
  std::deque<std::unique_ptr<TextReply>> requests_;  // main thread only
};

}  // namespace desk::detail
