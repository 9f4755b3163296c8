// The screen fade, frame by frame: darkening, hold and clearing with their callbacks; replacement of a running
// fade; forced start values; unscaled time.

#include <gtest/gtest.h>

#include "engine/base/time.h"
#include "ui/camera_fade.h"
#include "ui_fixture.h"

namespace {

using ui::CameraFade;

class CameraFadeTest : public testing_support::UiFixture {
 protected:
  static constexpr float kDt = 1.0f / 16;  // exact in binary, so the table's numbers are exact too
  engine::CallBack Note(const std::string& what) {
    return engine::CallBack([this, what] { calls.push_back(what); });
  }
  void Frame() { world->Step(kDt); }
  std::vector<std::string> calls;
};

TEST_F(CameraFadeTest, DarkenHoldAndClearFrameByFrame) {
  CameraFade::FadeInToOut(0.25f, 0.125f, 0.25f, Note("dark"), Note("clear"));
  EXPECT_TRUE(CameraFade::IsFading());
  struct Row {
    int frame;
    float alpha;
    std::vector<std::string> calls;
    bool fading;
  };
  const std::vector<Row> rows = {
      {1, 0.25f, {}, true},        {2, 0.5f, {}, true},         {3, 0.75f, {}, true},
      {4, 1.0f, {}, true},         {5, 1.0f, {"dark"}, true},   // full black reached: the switch happens here
      {6, 1.0f, {"dark"}, true},   {7, 1.0f, {"dark"}, true},   // held for 0.125 s
      {8, 0.75f, {"dark"}, true},  {9, 0.5f, {"dark"}, true},   {10, 0.25f, {"dark"}, true},
      {11, 0.0f, {"dark"}, true},  {12, 0.0f, {"dark", "clear"}, true},
      {13, 0.0f, {"dark", "clear"}, false},  // the frame after the end finds the queue empty
  };
  for (const auto& row : rows) {
    Frame();
    SCOPED_TRACE("frame " + std::to_string(row.frame));
    EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), row.alpha);
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(CameraFade::IsFading(), row.fading);
  }
}

TEST_F(CameraFadeTest, ANewFadeRunsTheReplacedCallbacksAndContinuesFromTheCurrentOpacity) {
  CameraFade::FadeInToOut(0.25f, 0.125f, 0.25f, Note("old dark"), Note("old clear"));
  Frame();
  Frame();  // half black
  CameraFade::FadeOut(0.5f, Note("new clear"), false, 1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"old dark", "old clear"}));
  // No delay (a fade was running), and on from 0.5: over 0.5 s that is 0.125 less each frame.
  Frame();
  EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), 0.375f);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), 0.0f);
  Frame();
  EXPECT_EQ(calls.back(), "new clear");
}

TEST_F(CameraFadeTest, AForcedFadeOutJumpsToBlackAndAFadeInFromHalfTakesHalfItsTime) {
  CameraFade::FadeOut(1.0f, Note("clear"), true, 0);
  EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), 1.0f);
  for (int i = 0; i < 16; ++i) Frame();
  EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), 0.0f);
  Frame();
  EXPECT_EQ(calls, std::vector<std::string>{"clear"});

  CameraFade::FadeIn(1.0f, {}, false, 0);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), 0.5f);
  CameraFade::FadeIn(1.0f, Note("dark"), false, 0);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), 1.0f);
  Frame();
  EXPECT_EQ(calls.back(), "dark");
}

TEST_F(CameraFadeTest, PausedTimeStillFadesAndAZeroLengthStepEndsOnItsFirstFrame) {
  engine::Time::SetTimeScale(0);
  CameraFade::FadeIn(0.25f, Note("dark"));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(calls, std::vector<std::string>{"dark"});
  CameraFade::FadeOut(0, Note("clear"));
  Frame();
  EXPECT_EQ(calls.back(), "clear");
  EXPECT_FLOAT_EQ(CameraFade::Instance().Alpha(), 0.0f);
}

TEST_F(CameraFadeTest, TheCompletionHookFollowsEveryStepCallbackAndTheOverlayIsDrawnWhileVisible) {
  CameraFade::FadeCompleteCallBack = Note("hook");
  std::vector<float> drawn;
  CameraFade::DrawOverlay = [&](engine::Color c) { drawn.push_back(c.a); };
  CameraFade::FadeIn(0.125f, Note("dark"));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"dark", "hook"}));
  ASSERT_FALSE(drawn.empty());
  EXPECT_FLOAT_EQ(drawn.back(), 1.0f);
}

}  // namespace
