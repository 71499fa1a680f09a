#include "channel_queue.h"

#include "main_thread.h"
#include "page_scripts.h"

namespace desk::detail {

namespace {
// Bounds one evaluation so a flood still reaches the page in steady pieces.
constexpr size_t kMaxBatchBytes = 8u << 20;
}  // namespace

std::string ChannelQueue::batch_script(const std::vector<std::pair<uint32_t, std::string>>& messages) {
  size_t size = kDeliverFunction.size() + 4;
  for (const auto& [id, text] : messages) size += text.size() + 12;
  std::string script;
  script.reserve(size);
  script.append(kDeliverFunction).append("([");
  bool first = true;
  for (const auto& [id, text] : messages) {
    if (!first) script.push_back(',');
    first = false;
    script.append(std::to_string(id)).push_back(',');
    script.append(text);
  }
  script.append("])");
  return script;
}

void ChannelQueue::push(uint32_t channel, std::string json_text) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    if (detached_) return;
    pending_.emplace_back(channel, std::move(json_text));
    if (!scheduled_) schedule = scheduled_ = true;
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
    if (detached_ || !view_ || pending_.empty()) {
      scheduled_ = false;
      return;
    }
    size_t bytes = 0, n = 0;
    while (n < pending_.size() && (n == 0 || bytes + pending_[n].second.size() <= kMaxBatchBytes))
      bytes += pending_[n++].second.size();
    if (n == pending_.size()) {
      batch.swap(pending_);
    } else {
      batch.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.begin() + n));
      pending_.erase(pending_.begin(), pending_.begin() + n);
    }
  }
  std::string script = batch_script(batch);
  batch.clear();
  auto keep = std::make_unique<std::shared_ptr<ChannelQueue>>(shared_from_this());
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, &ChannelQueue::on_evaluated, keep.release());
}

void ChannelQueue::on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<ChannelQueue>> self(static_cast<std::shared_ptr<ChannelQueue>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  bool more;
  {
    std::lock_guard lock((*self)->mutex_);
    more = !(*self)->pending_.empty() && !(*self)->detached_;
    if (!more) (*self)->scheduled_ = false;
  }
  if (more) (*self)->flush();
}

}  // namespace desk::detail
