/*
 * Turns a callback-style folder dialog into a blocking call: the completion shares a promise with
 * the caller, who waits on its future.
 */
#include "projects/picker.h"

#include <atomic>
#include <future>
#include <memory>

#include "text/text.h"

namespace vorn {

namespace {
// The sending end: the value, or broken when the last copy of the completion goes uncalled.
struct FolderSender {
  std::promise<std::optional<std::string>> promise;
  std::atomic<bool> sent{false};
};
}  // namespace

desk::Result<std::optional<std::string>> wait_for_folder(const std::function<void(desk::FolderChosen)>& open) {
  auto sender = std::make_shared<FolderSender>();
  auto received = sender->promise.get_future();
  open([sender](std::optional<std::string> folder) {
    // Only the first call sets the value; later calls return at once.
    if (sender->sent.exchange(true)) return;
    if (folder) folder = lossy_utf8(*folder);
    sender->promise.set_value(std::move(folder));
  });
  // The completion is then the promise's only owner, so destroying it uncalled breaks the promise
  // and get() throws.
  sender.reset();
  try {
    return received.get();
  } catch (const std::future_error&) {
    return desk::Error{std::string(kClosedChannel)};
  }
}

desk::Result<std::optional<std::string>> pick_folder(desk::AppHandle& app) {
  return wait_for_folder([&app](desk::FolderChosen done) { desk::pick_folder(app, std::move(done)); });
}

}  // namespace vorn
