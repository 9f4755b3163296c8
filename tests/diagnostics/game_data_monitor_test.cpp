/*
 * Checks the keyed store behind GameDataMonitor: a push under a used key replaces the whole entry,
 * a pushed shared pointer keeps showing later changes of its object, and removing an unknown key
 * logs an error but leaves the other entries alone. The store is static, so the fixture empties it
 * before and after each test to keep the size checks independent of test order.
 */
#include "diagnostics/game_data_monitor.h"

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>
#include <memory>

#include "../support/log_capture.h"
#include "engine/reflect/type_info.h"

namespace {

using diag::GameDataMonitor;

struct Player {
  int level = 1;
};
BOOST_DESCRIBE_STRUCT(Player, (), (level))

struct MonitorTest : ::testing::Test {
  MonitorTest() { GameDataMonitor::SetGameData({}); }
  ~MonitorTest() override { GameDataMonitor::SetGameData({}); }
  testing_support::LogCapture log;
};

TEST_F(MonitorTest, PushingAKeyAgainReplacesItsEntry) {
  GameDataMonitor::PushData("User", std::string("first"), "old");
  GameDataMonitor::PushData("User", std::string("second"), "玩家数据");
  ASSERT_EQ(GameDataMonitor::GameData().size(), 1u);
  const auto& entry = GameDataMonitor::GameData().at("User");
  EXPECT_EQ(entry.key, "User");
  EXPECT_EQ(entry.description, "玩家数据");
  EXPECT_EQ(entry.showValue.As<std::string>(), "second");
}

TEST_F(MonitorTest, ASharedValueIsSeenAsItChanges) {
  auto player = std::make_shared<Player>();
  GameDataMonitor::PushData("Player", player, "player");
  // The entry holds the pointer and not a copy of the Player, so a level set after the push is
  // read back.
  player->level = 7;
  EXPECT_EQ(GameDataMonitor::GameData().at("Player").showValue.As<std::shared_ptr<Player>>()->level, 7);
}

TEST_F(MonitorTest, RemovingAMissingKeyLogsAndChangesNothing) {
  GameDataMonitor::PushData("User", 1, "u");
  GameDataMonitor::RemoveData("Nobody");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"RemoveData dataKey dont exist ! ->Nobody<-"});
  EXPECT_EQ(GameDataMonitor::GameData().size(), 1u);
  GameDataMonitor::RemoveData("User");
  EXPECT_TRUE(GameDataMonitor::GameData().empty());
}

}  // namespace
