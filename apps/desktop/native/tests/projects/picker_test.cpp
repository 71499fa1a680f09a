#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desk/dialog.h"
#include "projects/picker.h"

namespace vorn {
namespace {

TEST(WaitForFolder, AnswersWhatTheCompletionSends) {
  struct Case {
    std::optional<std::string> sent;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"/home/ann/proj", "/home/ann/proj"}, {std::nullopt, std::nullopt}, {"/home/\xff", "/home/\xEF\xBF\xBD"}};
  for (const auto& c : cases) {
    // Called later, from a thread of its own, as the picker does.
    std::thread later;
    auto got = wait_for_folder([&](desk::FolderChosen done) {
      later = std::thread([done = std::move(done), sent = c.sent] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done(sent);
      });
    });
    later.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(got.value(), c.expected);
  }
}

TEST(WaitForFolder, DroppedCompletionFailsWithoutAnAnswer) {
  auto got = wait_for_folder([](desk::FolderChosen) {});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "the folder picker closed without an answer");
  // A second call of a copy is ignored rather than breaking the answer.
  auto twice = wait_for_folder([](desk::FolderChosen done) {
    auto copy = done;
    done("/a");
    copy("/b");
  });
  EXPECT_EQ(twice.value(), "/a");
}

}  // namespace
}  // namespace vorn
