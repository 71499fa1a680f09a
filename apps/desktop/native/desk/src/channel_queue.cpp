/*
 * Carries one page's channel messages from producer threads to the page. push appends to a shared
 * queue and, when no flush is scheduled yet, posts one to the main thread. flush answers the
 * oldest open pull request with one batch of queued messages as a single JSON array, and records
 * how many bytes of each channel that batch carried. A later pull names finished batches and
 * closed channels, which lowers the backlogs and wakes producers blocked in wait_backlog. The
 * mutex guards all state except the request list, and detach empties everything and answers the
 * open requests.
 */
#include "channel_queue.h"

#include <charconv>

#include "main_thread.h"

namespace desk::detail {

namespace {
// Bounds one batch, and with the page's two requests what it holds unfinished: the page works on one
// batch while the next is already there.
constexpr size_t kMaxBatchBytes = 256u << 10;

// Reads a comma-separated list of decimal numbers and stops at the first item that does not parse:
// "4,9" gives {4, 9}, "4,x" gives {4}, and an empty text gives nothing.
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

// The value of `key` in a URI's query, or empty.
std::string_view query_value(std::string_view uri, std::string_view key) {
  auto q = uri.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = uri.substr(q + 1);
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // The key must be followed by '=', so "ack" does not match "acks=3", while "ack=" matches and
    // gives an empty value.
    if (pair.size() > key.size() && pair.starts_with(key) && pair[key.size()] == '=') return pair.substr(key.size() + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// The text moves to the heap and the GBytes frees it through the release function, so the body
// stays valid for as long as WebKit holds the stream. Data and size are read before ownership
// passes.
void answer(WebKitURISchemeRequest* request, std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const void* data = owned->data();
  size_t size = owned->size();
  GBytesPtr bytes(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); }, owned.release()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}
}  // namespace

// Only the push that finds no flush scheduled posts one, and later pushes join that same flush.
// Messages for a closed channel or after detach are dropped, and each kept message's size is added
// to its channel's backlog at once.
void ChannelQueue::push(uint32_t channel, std::string json_text) {
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    if (detached_ || closed_.contains(channel)) return;
    backlog_[channel] += json_text.size();
    pending_.push_back({channel, std::move(json_text)});
    post = !scheduled_;
    scheduled_ = true;
  }
  if (post) post_to_main([self = shared_from_this()] { self->flush(); });
}

// A detached queue reports no backlog, and that is what lets waiting producers go after detach.
size_t ChannelQueue::backlog_locked(uint32_t channel) const {
  if (detached_) return 0;
  auto it = backlog_.find(channel);
  return it == backlog_.end() ? 0 : it->second;
}

size_t ChannelQueue::backlog(uint32_t channel) {
  std::lock_guard lock(mutex_);
  return backlog_locked(channel);
}

// Returns once the predicate holds or stop is requested. The predicate is checked again on each
// notify from pull or detach.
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
    out_.clear();
  }
  settled_.notify_all();
  // An empty batch tells a page that is still there to stop pulling.
  for (auto& request : std::exchange(requests_, {})) answer(request.get(), "[]");
}

// An id that is already closed is skipped. Otherwise its backlog and its still-queued messages are
// dropped, and push ignores that channel from then on.
void ChannelQueue::close_locked(const std::vector<uint32_t>& channels) {
  for (uint32_t id : channels) {
    if (!closed_.insert(id).second) continue;
    backlog_.erase(id);
    std::erase_if(pending_, [id](const Message& m) { return m.channel == id; });
  }
}

// An unknown batch, such as the 0 the page sends for none or a batch already settled, changes
// nothing. The subtraction is clamped at zero: a channel with 300 bytes counted, of which the
// batch carried 200, keeps 100, and an entry that reaches zero is erased.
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

// Acks and closes are applied under one lock, and then waiters are woken to recheck their backlog.
// The request is retained because it is answered later, by this or a later flush or by detach.
void ChannelQueue::pull(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string_view u = uri ? uri : "";
  auto acks = parse_numbers(query_value(u, "ack"));
  auto closed = parse_numbers(query_value(u, "closed"));
  bool detached;
  {
    std::lock_guard lock(mutex_);
    detached = detached_;
    for (uint64_t batch : acks) settle_locked(batch);
    std::vector<uint32_t> ids;
    for (uint64_t id : closed) ids.push_back(static_cast<uint32_t>(id));
    close_locked(ids);
  }
  settled_.notify_all();
  if (detached) {
    answer(request, "[]");
    return;
  }
  requests_.push_back(retain(request));
  flush();
}

// Loops as long as there are both open requests and queued messages, one batch per request.
// scheduled_ is cleared first, so a push made after this point posts a fresh flush.
void ChannelQueue::flush() {
  for (;;) {
    std::string text;
    {
      std::lock_guard lock(mutex_);
      scheduled_ = false;
      if (detached_ || requests_.empty() || pending_.empty()) return;
      // One JSON text per batch, parsed once by the page: [batch, id, message, id, message, ...].
      uint64_t batch = next_batch_++;
      Carried& carried = out_[batch];
      size_t bytes = 0;
      text = "[" + std::to_string(batch);
      // A batch always takes its first message even when that message is larger than the limit,
      // then stops before the one that would pass 262144 bytes. For example, messages of 200 KiB
      // and 100 KiB go out in two batches.
      while (!pending_.empty() && (bytes == 0 || bytes + pending_.front().text.size() <= kMaxBatchBytes)) {
        Message& m = pending_.front();
        bytes += m.text.size();
        // Consecutive messages of one channel share an entry, so channels 3, 3, 5 give {(3, both
        // sizes summed), (5, its size)}. These bytes stay in backlog_ until the page acks this
        // batch number.
        if (carried.empty() || carried.back().first != m.channel) carried.emplace_back(m.channel, 0);
        carried.back().second += m.text.size();
        text.append(",").append(std::to_string(m.channel)).append(",").append(m.text);
        pending_.pop_front();
      }
      text.push_back(']');
    }
    // The request is answered outside the lock, oldest first.
    GPtr<WebKitURISchemeRequest> request = std::move(requests_.front());
    requests_.erase(requests_.begin());
    answer(request.get(), std::move(text));
  }
}

}  // namespace desk::detail
