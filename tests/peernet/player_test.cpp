#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peernet/player.h"

namespace {

struct Tagged {
  virtual ~Tagged() = default;
  int tag = 1;
};
struct Named {
  virtual ~Named() = default;
  std::string name = "base";
};
// Two bases: the Named part does not start at the object's address.
struct Profile : Tagged, Named {
  int level = 7;
};
struct Plain {
  int value = 3;
};

TEST(PlayerDataTest, DataIsFiledUnderItsOwnClassWhateverPointerItCameThrough) {
  peernet::Player player(nullptr);
  std::shared_ptr<Named> viaBase = std::make_shared<Profile>();
  player.AddData(viaBase);
  const auto profile = player.GetData<Profile>();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->level, 7);
  EXPECT_EQ(profile->name, "base");
  EXPECT_EQ(player.GetData<Named>(), nullptr);  // exactly its class, as a lookup by class gives

  // A newer object of the same class replaces the older one, whichever pointer carried it.
  auto newer = std::make_shared<Profile>();
  newer->level = 9;
  player.AddData(std::shared_ptr<Tagged>(newer));
  EXPECT_EQ(player.GetData<Profile>(), newer);

  player.AddData(std::make_shared<Plain>());
  ASSERT_NE(player.GetData<Plain>(), nullptr);
  EXPECT_EQ(player.GetData<Plain>()->value, 3);
  player.AddData(std::shared_ptr<Plain>());  // null is ignored
  EXPECT_NE(player.GetData<Plain>(), nullptr);
}

}  // namespace
