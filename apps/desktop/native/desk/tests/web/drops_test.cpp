// What a page is told of a drop: the URIs as dropped, and the local path of each file among them.
#include <gtest/gtest.h>

#include "web/drops.h"

namespace {

TEST(DeskDrops, DetailNamesLocalFilesByPath) {
  desk::Json detail = desk::detail::drop_detail(
      12, 34,
      {"file:///tmp/a%20b%27s.txt", "https://example.com/x?y=1", "file://otherhost/etc/hosts", "file:///caf%C3%A9"});
  EXPECT_EQ(detail.dump(), R"({"x":12,"y":34,"uris":["file:///tmp/a%20b%27s.txt","https://example.com/x?y=1",)"
                           R"("file://otherhost/etc/hosts","file:///caf%C3%A9"],)"
                           R"("paths":["/tmp/a b's.txt",null,null,"/café"]})");
}

}  // namespace
