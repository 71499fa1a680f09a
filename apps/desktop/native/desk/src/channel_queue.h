#pragma once
// One page's channel messages on their way in: queued from any thread, delivered from the main thread in
// batches, one script call per batch, with a bounded number of calls in flight.
#include <webkit2/webkit2.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desk/channel.h"

namespace desk::detail {

class ChannelQueue final : public ChannelSink, public std::enable_shared_from_this<ChannelQueue> {
 public:
  explicit ChannelQueue(WebKitWebView* view) : view_(view) {}

  void push(uint32_t channel, std::string json_text) override;
  // The page went away (navigation or destruction): drop everything, now and later. Main thread.
  void detach();


 private:
  void flush();  // main thread
  static void on_delivered(GObject* source, GAsyncResult* result, gpointer data);

  std::mutex mutex_;
  std::vector<std::pair<uint32_t, std::string>> pending_;
  bool scheduled_ = false;  // a flush is queued
  int in_flight_ = 0;
  bool detached_ = false;
  WebKitWebView* view_;  // main thread only; null once detached
};

}  // namespace desk::detail
