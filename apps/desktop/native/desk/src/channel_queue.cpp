#include "channel_queue.h"

#include <charconv>

#include "main_thread.h"
#include "page_scripts.h"

namespace desk::detail {

namespace {
// Bounds one delivery, and with kMaxInFlight what a page holds unfinished: the page works on one batch
// while the next is already there.
constexpr size_t kMaxBatchBytes = 1u << 20;
constexpr int kMaxInFlight = 2;

struct GFreeChars {
  void operator()(char* p) const { g_free(p); }
};

// The page answers a delivery with the ids it did not know, as "3,7" (empty when it knew them all).
std::vector<uint32_t> parse_ids(std::string_view text) {
  std::vector<uint32_t> ids;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    uint32_t id = 0;
    auto [next, ec] = std::from_chars(p, end, id);
    if (ec != std::errc()) break;
    ids.push_back(id);
    if (next == end || *next != ',') break;
    p = next + 1;
  }
  return ids;
}
}  // namespace

struct ChannelQueue::Delivery {
  std::shared_ptr<ChannelQueue> queue;
  Carried carried;
};

void ChannelQueue::push(uint32_t channel, std::string json_text) {
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    if (detached_ || closed_.contains(channel)) return;
    backlog_[channel] += json_text.size();
    pending_.push_back({channel, std::move(json_text)});
    schedule_locked(post);
  }
  if (post) post_to_main([self = shared_from_this()] { self->flush(); });
}

void ChannelQueue::schedule_locked(bool& post) {
  post = !detached_ && !scheduled_ && !pending_.empty() && in_flight_ < kMaxInFlight;
  if (post) scheduled_ = true;
}

size_t ChannelQueue::backlog_locked(uint32_t channel) const {
  if (detached_) return 0;
  auto it = backlog_.find(channel);
  return it == backlog_.end() ? 0 : it->second;
}

size_t ChannelQueue::backlog(uint32_t channel) {
  std::lock_guard lock(mutex_);
  return backlog_locked(channel);
}

void ChannelQueue::wait_backlog(uint32_t channel, size_t bytes, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, stop, [&] { return backlog_locked(channel) <= bytes; });
}

void ChannelQueue::detach() {
  {
    std::lock_guard lock(mutex_);
    detached_ = true;
    pending_.clear();
    backlog_.clear();
    view_ = nullptr;
  }
  settled_.notify_all();
}

void ChannelQueue::close_locked(const std::vector<uint32_t>& channels) {
  for (uint32_t id : channels) {
    if (!closed_.insert(id).second) continue;
    backlog_.erase(id);
    std::erase_if(pending_, [id](const Message& m) { return m.channel == id; });
  }
}

void ChannelQueue::settle(const Carried& carried, const std::vector<uint32_t>& closed) {
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    --in_flight_;
    for (const auto& [id, bytes] : carried) {
      auto it = backlog_.find(id);
      if (it == backlog_.end()) continue;  // closed or detached meanwhile
      it->second -= std::min(it->second, bytes);
      if (it->second == 0) backlog_.erase(it);
    }
    close_locked(closed);
    schedule_locked(post);
  }
  settled_.notify_all();
  if (post) flush();
}

void ChannelQueue::flush() {
  std::vector<Message> batch;
  auto delivery = std::make_unique<Delivery>();
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    if (detached_ || !view_ || pending_.empty() || in_flight_ >= kMaxInFlight) return;
    size_t bytes = 0;
    while (!pending_.empty() && (batch.empty() || bytes + pending_.front().text.size() <= kMaxBatchBytes)) {
      bytes += pending_.front().text.size();
      batch.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    ++in_flight_;
  }
  // The batch travels as one JSON text argument, parsed once by the page: no script is compiled per
  // message or per batch.
  size_t size = 2;
  for (const auto& m : batch) size += m.text.size() + 12;
  std::unique_ptr<char, GFreeChars> text(static_cast<char*>(g_malloc(size + 1)));
  char* out = text.get();
  *out++ = '[';
  for (size_t i = 0; i < batch.size(); ++i) {
    if (i) *out++ = ',';
    std::string id = std::to_string(batch[i].channel);
    out = std::copy(id.begin(), id.end(), out);
    *out++ = ',';
    out = std::copy(batch[i].text.begin(), batch[i].text.end(), out);
    auto& carried = delivery->carried;
    if (carried.empty() || carried.back().first != batch[i].channel) carried.emplace_back(batch[i].channel, 0);
    carried.back().second += batch[i].text.size();
  }
  *out++ = ']';
  *out = '\0';
  batch.clear();
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "b", g_variant_new_take_string(text.release()));
  static const std::string body = "return " + std::string(kDeliverFunction) + "(JSON.parse(b))";
  delivery->queue = shared_from_this();
  webkit_web_view_call_async_javascript_function(view_, body.data(), static_cast<gssize>(body.size()),
                                                 g_variant_dict_end(&args), nullptr, nullptr, nullptr,
                                                 &ChannelQueue::on_delivered, delivery.release());
  // Start building the next batch while this one is on its way.
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    schedule_locked(post);
  }
  if (post) post_to_main([self = shared_from_this()] { self->flush(); });
}

void ChannelQueue::on_delivered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::vector<uint32_t> closed;
  if (value) {
    if (jsc_value_is_string(value)) {
      std::unique_ptr<char, GFreeChars> ids(jsc_value_to_string(value));
      if (ids) closed = parse_ids(ids.get());
    }
    g_object_unref(value);
  }
  // A failed call (the page went away, or threw) is done all the same.
  if (error) g_error_free(error);
  delivery->queue->settle(delivery->carried, closed);
}

}  // namespace desk::detail
