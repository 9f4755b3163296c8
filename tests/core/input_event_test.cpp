/*
 * Checks the three forms of an input event: its key, its JSON text and the object read back from
 * that text. The key joins window name, component name, parameter and type with dots and is
 * cached. It is not part of the text, so a recorded event has to rebuild it from its fields. Time
 * stamps are taken from ReplayClock when an event is constructed, which is why tests set the clock
 * before they create events.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/json/deserializer.h"
#include "core/input/input_event.h"
#include "core/input/replay_clock.h"

namespace {

using namespace core;

// The replay clock is static, so it goes back to 0 for tests that expect unstamped events.
class InputEventTest : public ::testing::Test {
 protected:
  void TearDown() override { ReplayClock::SetCurrentTime(0); }
};

TEST_F(InputEventTest, KeysJoinNamesParameterAndType) {
  InputUIOnClickEvent absent("W", "BtnStart", std::nullopt);
  InputUIOnClickEvent empty("W", "BtnStart", "");
  InputUIOnClickEvent with("W", "BtnStart", "P");
  EXPECT_EQ(absent.EventKey(), "W.BtnStart..Click");
  // Absent and empty parameters share a key and therefore listeners; only the text form below
  // tells them apart.
  EXPECT_EQ(empty.EventKey(), absent.EventKey());
  EXPECT_EQ(with.EventKey(), "W.BtnStart.P.Click");
  EXPECT_EQ(InputUILongPressEvent::GetEventKey("W", "C"), "W.C..LongPress");
  EXPECT_EQ(InputUIOnMouseEvent::GetEventKey("W", "C", false), "W.C..PressUp");

  InputUIOnMouseEvent up(false);
  EXPECT_EQ(up.m_type, InputUIEventType::PressUp);
  // Three empty parts, each followed by its dot, then the type.
  EXPECT_EQ(up.EventKey(), "...PressUp");
  InputUILongPressEvent plain;
  EXPECT_EQ(plain.m_type, InputUIEventType::Click);  // its plain constructor sets no type

  // The key is cached until the next reset.
  with.m_compName = "Changed";
  // The call above that compared this key has already filled the cache, so the new name is not
  // seen yet.
  EXPECT_EQ(with.EventKey(), "W.BtnStart.P.Click");
  with.Reset();
  EXPECT_EQ(with.EventKey(), "W.Changed.P.Click");
}

TEST_F(InputEventTest, TextFormListsOwnFieldsFirstAndLeavesAbsentValuesOut) {
  ReplayClock::SetCurrentTime(2.5f);
  InputUIOnClickEvent click("W", "C", "");
  EXPECT_EQ(click.Serialize(), R"({"m_name":"W","m_compName":"C","m_type":"Click","m_pram":"","m_t":2.5})");
  InputUIOnClickEvent absent("W", "C", std::nullopt);
  EXPECT_EQ(absent.Serialize(), R"({"m_name":"W","m_compName":"C","m_type":"Click","m_t":2.5})");

  InputUIOnDragEvent drag("W", "Pad", {1.5f, -2});
  drag.m_delta = {0.1f, 0};
  // The fields of the derived class come before the inherited ones, the enum is written by name,
  // and whole floats carry no decimal point.
  EXPECT_EQ(drag.Serialize(),
            R"({"m_dragPosition":{"x":1.5,"y":-2},"m_delta":{"x":0.1,"y":0},"m_name":"W","m_compName":"Pad",)"
            R"("m_type":"Drag","m_t":2.5})");
  InputUIOnMouseEvent down(true);
  EXPECT_EQ(down.Serialize(), R"({"m_isDown":true,"m_name":"","m_compName":"","m_type":"PressDown","m_t":2.5})");
  InputUIOnScrollEvent scroll("W", "L", {0, 1});
  EXPECT_EQ(scroll.Serialize(), R"({"m_pos":{"x":0,"y":1},"m_name":"W","m_compName":"L","m_type":"Scroll","m_t":2.5})");
}

TEST_F(InputEventTest, ReadBackKeepsTheRecordedTimeStampAndRecomputesTheKey) {
  // The clock differs from the recorded 2.5, so a stamp taken while reading would show up as 9.
  ReplayClock::SetCurrentTime(9);
  Deserializer reader;
  auto e = reader.Deserialize<InputUIOnClickEvent>(R"({"m_name":"W","m_compName":"C","m_type":"Click","m_t":2.5})");
  EXPECT_FLOAT_EQ(e.m_t, 2.5f);
  // A field missing from the text leaves the optional without a value, matching how absent
  // parameters are left out on writing.
  EXPECT_FALSE(e.m_pram.has_value());
  EXPECT_EQ(e.EventKey(), "W.C..Click");
  auto m = reader.Deserialize<InputUIOnMouseEvent>(R"({"m_isDown":false,"m_type":"PressUp","m_t":1})");
  EXPECT_EQ(m.EventKey(), "...PressUp");
}

}  // namespace
