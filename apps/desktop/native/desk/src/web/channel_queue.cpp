#include "web/channel_queue.h"

#include <charconv>

#include "runtime/main_thread.h"

namespace desk::detail {

namespace {
// Bounds one batch, so that the page can report progress on a long stream batch by batch.
constexpr size_t kMaxBatchBytes = 256u << 10;
// Pulls kept waiting for messages; an older one is answered with no batch when a newer one comes, so
// a page that reports progress often keeps no more than these open.
constexpr size_t kWaitingPulls = 4;
// How long a part batch waits for more while the page is busy.
constexpr guint kHoldMs = 4;

std::vector<uint64_t> parse_numbers(std::string_view text) {
  std::vector<uint64_t> out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    uint64_t n = 0;
    auto [next, ec] = std::from_chars(p, end, n);
    if (ec != std::errc()) break;
    out.push_back(n);
    if (next == end || *next != ',') break;
    p = next + 1;
  }
  return out;
}
}  // namespace

void ChannelQueue::push(uint32_t channel, std::string json_text) {
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    if (detached_ || closed_.contains(channel)) return;
    backlog_[channel] += json_text.size();
    pending_bytes_ += json_text.size();
    pending_.push_back({channel, std::move(json_text)});
    post = !scheduled_;
    scheduled_ = true;
  }
  if (post) post_to_main([self = shared_from_this()] { self->flush(); });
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
    pending_bytes_ = 0;
    backlog_.clear();
    out_.clear();
  }
  settled_.notify_all();
  // An empty batch tells a page that is still there to stop pulling.
  for (auto& request : std::exchange(requests_, {})) request->answer("[]");
}

void ChannelQueue::close_locked(const std::vector<uint32_t>& channels) {
  for (uint32_t id : channels) {
    if (!closed_.insert(id).second) continue;
    backlog_.erase(id);
    std::erase_if(pending_, [this, id](const Message& m) {
      if (m.channel != id) return false;
      pending_bytes_ -= m.text.size();
      return true;
    });
  }
}

void ChannelQueue::settle_locked(uint64_t batch) {
  auto node = out_.extract(batch);
  if (node.empty()) return;
  for (const auto& [id, bytes] : node.mapped()) {
    auto it = backlog_.find(id);
    if (it == backlog_.end()) continue;  // closed meanwhile
    it->second -= std::min(it->second, bytes);
    if (it->second == 0) backlog_.erase(it);
  }
}

void ChannelQueue::pull(std::string_view acks, std::string_view closed, std::unique_ptr<TextReply> reply) {
  bool detached;
  {
    std::lock_guard lock(mutex_);
    detached = detached_;
    for (uint64_t batch : parse_numbers(acks)) settle_locked(batch);
    std::vector<uint32_t> ids;
    for (uint64_t id : parse_numbers(closed)) ids.push_back(static_cast<uint32_t>(id));
    close_locked(ids);
  }
  settled_.notify_all();
  if (detached) {
    reply->answer("[]");
    return;
  }
  requests_.push_back(std::move(reply));
  flush();
  while (requests_.size() > kWaitingPulls) {
    requests_.front()->answer("[0]");
    requests_.pop_front();
  }
}

gboolean ChannelQueue::hold_ended(gpointer data) {
  if (auto self = static_cast<std::weak_ptr<ChannelQueue>*>(data)->lock()) {
    {
      std::lock_guard lock(self->mutex_);
      self->holding_ = false;
      self->hold_over_ = true;
    }
    self->flush();
  }
  return G_SOURCE_REMOVE;
}

void ChannelQueue::flush() {
  for (;;) {
    std::string text;
    {
      std::lock_guard lock(mutex_);
      scheduled_ = false;
      if (detached_ || requests_.empty() || pending_.empty()) return;
      // While the page is still busy with earlier batches it takes this one only after them, so a
      // stream waits for a full batch rather than using up the waiting pulls on a few messages each;
      // a page that has caught up gets what there is at once.
      if (!out_.empty() && pending_bytes_ < kMaxBatchBytes && !hold_over_) {
        if (!holding_) {
          holding_ = true;
          auto self = std::make_unique<std::weak_ptr<ChannelQueue>>(weak_from_this());
          g_timeout_add_full(G_PRIORITY_DEFAULT, kHoldMs, &ChannelQueue::hold_ended, self.release(), [](gpointer p) {
            std::unique_ptr<std::weak_ptr<ChannelQueue>>(static_cast<std::weak_ptr<ChannelQueue>*>(p));
          });
        }
        return;
      }
      hold_over_ = false;
      // One JSON text per batch, parsed once by the page: [batch, id, message, id, message, ...].
      uint64_t batch = next_batch_++;
      Carried& carried = out_[batch];
      size_t bytes = 0;
      text = "[" + std::to_string(batch);
      while (!pending_.empty() && (bytes == 0 || bytes + pending_.front().text.size() <= kMaxBatchBytes)) {
        Message& m = pending_.front();
        bytes += m.text.size();
        if (carried.empty() || carried.back().first != m.channel) carried.emplace_back(m.channel, 0);
        carried.back().second += m.text.size();
        text.append(",").append(std::to_string(m.channel)).append(",").append(m.text);
        pending_bytes_ -= m.text.size();
        pending_.pop_front();
      }
      text.push_back(']');
    }
    auto request = std::move(requests_.front());
    requests_.pop_front();
    request->answer(std::move(text));
  }
}

}  // namespace desk::detail
