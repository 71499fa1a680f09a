#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "runtime/states.h"

namespace {

// Builder and application handle keep managed state in this one map: a later registration of a type
// must not replace the state that references were handed out for.
TEST(DeskStates, TheFirstRegistrationOfATypeStays) {
  desk::detail::StateMap states;
  auto first = std::make_shared<int>(1);
  EXPECT_EQ(states.find(typeid(int)), nullptr);
  EXPECT_TRUE(states.add(typeid(int), first));
  EXPECT_FALSE(states.add(typeid(int), std::make_shared<int>(2)));
  EXPECT_TRUE(states.add(typeid(long), std::make_shared<long>(3)));

  desk::detail::StateMap running(std::move(states));  // as the builder hands its states on
  EXPECT_EQ(running.find(typeid(int)), first.get());
  EXPECT_FALSE(running.add(typeid(int), std::make_shared<int>(4)));
  EXPECT_EQ(*static_cast<int*>(running.find(typeid(int))), 1);
  EXPECT_EQ(*static_cast<long*>(running.find(typeid(long))), 3);
}

}  // namespace
