#include "channel_queue.h"

#include "main_thread.h"
#include "page_scripts.h"

namespace desk::detail {

namespace {
// Bounds one delivery so a flood reaches the page in steady pieces while the next one is built.
constexpr size_t kMaxBatchBytes = 4u << 20;
// Two deliveries in flight: the next batch is built while the page takes the last one.
constexpr int kMaxInFlight = 2;

struct GFreeChars {
  void operator()(char* p) const { g_free(p); }
};
}  // namespace

void ChannelQueue::push(uint32_t channel, std::string json_text) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    if (detached_) return;
    pending_.emplace_back(channel, std::move(json_text));
    if (!scheduled_ && in_flight_ < kMaxInFlight) schedule = scheduled_ = true;
  }
  if (schedule) post_to_main([self = shared_from_this()] { self->flush(); });
}

void ChannelQueue::detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
  pending_.clear();
  view_ = nullptr;
}

void ChannelQueue::flush() {
  std::vector<std::pair<uint32_t, std::string>> batch;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    if (detached_ || !view_ || pending_.empty() || in_flight_ >= kMaxInFlight) return;
    size_t bytes = 0, n = 0;
    while (n < pending_.size() && (n == 0 || bytes + pending_[n].second.size() <= kMaxBatchBytes))
      bytes += pending_[n++].second.size();
    if (n == pending_.size()) {
      batch.swap(pending_);
    } else {
      batch.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.begin() + n));
      pending_.erase(pending_.begin(), pending_.begin() + n);
    }
    ++in_flight_;
  }
  // The batch travels as one JSON text argument, parsed once by the page: no script is compiled per
  // message or per batch.
  size_t size = 2;
  for (const auto& [id, text] : batch) size += text.size() + 12;
  std::unique_ptr<char, GFreeChars> text(static_cast<char*>(g_malloc(size + 1)));
  char* out = text.get();
  *out++ = '[';
  for (size_t i = 0; i < batch.size(); ++i) {
    if (i) *out++ = ',';
    std::string id = std::to_string(batch[i].first);
    out = std::copy(id.begin(), id.end(), out);
    *out++ = ',';
    out = std::copy(batch[i].second.begin(), batch[i].second.end(), out);
  }
  *out++ = ']';
  *out = '\0';
  batch.clear();
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "b", g_variant_new_take_string(text.release()));
  static const std::string body = std::string(kDeliverFunction) + "(JSON.parse(b))";
  auto keep = std::make_unique<std::shared_ptr<ChannelQueue>>(shared_from_this());
  webkit_web_view_call_async_javascript_function(view_, body.data(), static_cast<gssize>(body.size()),
                                                 g_variant_dict_end(&args), nullptr, nullptr, nullptr,
                                                 &ChannelQueue::on_delivered, keep.release());
  // Start building the next batch while this one is on its way.
  bool more;
  {
    std::lock_guard lock(mutex_);
    more = !pending_.empty() && in_flight_ < kMaxInFlight && !scheduled_;
    if (more) scheduled_ = true;
  }
  if (more) post_to_main([self = shared_from_this()] { self->flush(); });
}

void ChannelQueue::on_delivered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<ChannelQueue>> self(static_cast<std::shared_ptr<ChannelQueue>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  ChannelQueue& q = **self;
  bool more;
  {
    std::lock_guard lock(q.mutex_);
    --q.in_flight_;
    more = !q.pending_.empty() && !q.detached_ && !q.scheduled_;
    if (more) q.scheduled_ = true;
  }
  if (more) q.flush();
}

}  // namespace desk::detail
