// The scripted player: what a script may say, and what the game's input sees frame by frame.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui_controls.h"
#include "game/scripted_input.h"
#include "game_fixture.h"

namespace {

using game::ScriptedInput;

// Exercises the scripted player in three stages: text parsed into commands, a script read from
// disk, and commands played against a live world. The parsing and file tests check returned
// commands or exception text and need no world. The playing tests attach a script to the fixture's
// world, step one frame at a time and record the touches the engine's input then holds. Index 0 of
// that record is the first frame after attaching, so timing is checked frame by frame.
TEST(ScriptedInputParse, MalformedScriptsAreRefusedWithLineAndReason) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"wait 2\ntpa 1 2", "line 2: unknown command 'tpa'"},
      {"tap 10", "line 1: tap takes X Y"},
      {"wait -1", "line 1: the frame count must be at least 0"},
      {"wait many", "line 1: the frame count must be a number, not 'many'"},
      {"drag 0 1 2 3 4 0", "line 1: the frame count must be at least 1"},
      {"down 0 1 2y", "line 1: y must be a number, not '2y'"},
      {"\n\nkey NoSuchKey", "line 3: unknown key 'NoSuchKey'"},
      {"quit now", "line 1: quit takes nothing"},
      {"until-status HomeStatus", "line 1: until-status takes NAME FRAMES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ScriptedInput::Parse(c.text);
      // Reached only when Parse did not throw; it is non-fatal, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const engine::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptedInputParse, CommentsBlankLinesAndLogTextAreKept) {
  auto commands = ScriptedInput::Parse("# a road\r\n\n  wait 3   # settle\nlog  home at last \ntap 1.5 2\n");
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].kind, game::InputCommand::Kind::Wait);
  EXPECT_EQ(commands[0].frames, 3);
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(commands[1].text, "home at last");
  EXPECT_FLOAT_EQ(commands[2].from.x, 1.5f);
}

TEST(ScriptedInputParse, AByteOrderMarkBeforeTheFirstCommandIsAccepted) {
  // A hex escape swallows any hex digit after it. It ends here because w is not one; a command
  // starting with a to f, such as drag, would need a split literal.
  auto commands = ScriptedInput::Parse("\xEF\xBB\xBFwait 2\nquit\n");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, game::InputCommand::Kind::Wait);
  EXPECT_EQ(commands[0].frames, 2);
  // Only at the very start: elsewhere it is an unknown command like any other text.
  EXPECT_THROW(ScriptedInput::Parse("wait 1\n\xEF\xBB\xBFquit\n"), engine::Exception);
}

TEST(ScriptedInputFile, AFolderOrAMissingFileIsRefusedByName) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("scripted-input-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {folder.string(), "is a folder"},
      {(folder / "missing.input").string(), "cannot be read"},
  };
  for (const Case& c : cases) {
    try {
      ScriptedInput::FromFile(c.path);
      ADD_FAILURE() << c.path << " accepted";
    } catch (const engine::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(folder);
}

class ScriptedInputPlay : public testing_support::GameFixture {
 protected:
  // Input state is global, so a finger left down by one test would show up in the next.
  ScriptedInputPlay() { engine::Input::Reset(); }
  ~ScriptedInputPlay() override { engine::Input::Reset(); }
  // Plays the script, recording the touches the game sees in each frame.
  std::vector<std::string> Play(ScriptedInput& script, int frames) {
    script.Attach(*world);
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      std::string frame;
      // A touch becomes finger:phase@x and a space, with y left out: "1:1@20 " is finger 1 moving
      // at x 20. A frame without touches gives an empty string.
      for (const engine::Touch& t : engine::Input::Touches())
        frame += std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
                 std::to_string(static_cast<int>(t.position.x)) + " ";
      seen.push_back(frame);
    }
    return seen;
  }
};

TEST_F(ScriptedInputPlay, TapsWaitsAndDragsReachTheInputInTheirFrames) {
  // A drag does not hold up the commands after it, so the last wait runs alongside it. The 30
  // pixels over 3 frames make steps of 10, and the final step arrives as Ended at x 30, with no
  // Moved there first.
  ScriptedInput script(ScriptedInput::Parse("tap 100 200\nwait 2\ndrag 1 0 0 30 0 3\nwait 3\n"));
  auto seen = Play(script, 7);
  // Began = 0, Moved = 1, Ended = 3.
  EXPECT_EQ(seen[0], "0:0@100 ");
  EXPECT_EQ(seen[1], "0:3@100 ");
  EXPECT_EQ(seen[2], "1:0@0 ");  // two frames after the tap
  EXPECT_EQ(seen[3], "1:1@10 ");
  EXPECT_EQ(seen[4], "1:1@20 ");
  EXPECT_EQ(seen[5], "1:3@30 ");
  EXPECT_EQ(seen[6], "");
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(script.Failures(), 0);
}

// Many fingers in flight at once: each lifts in its own frame and the others go on moving.
TEST_F(ScriptedInputPlay, ManyFingersInFlightLiftInTheirOwnFrames) {
  std::string text;
  for (int f = 0; f < 8; ++f)
    text += "drag " + std::to_string(f) + " 0 0 " + std::to_string(10 * (f % 4 + 1)) + " 0 " +
            std::to_string(f % 4 + 1) + "\n";
  ScriptedInput script(ScriptedInput::Parse(text));
  auto seen = Play(script, 6);
  // Frame k (from 1) lifts the fingers whose drag lasts k frames: f and f + 4.
  for (int k = 1; k <= 4; ++k) {
    for (int f = 0; f < 8; ++f) {
      const int frames = f % 4 + 1;
      const std::string lifted = std::to_string(f) + ":3@" + std::to_string(10 * frames) + " ";
      // Both sides are booleans, so the lift must appear in its own frame and be absent from the
      // others. Finger 5 drags for 2 frames: "5:3@20 " belongs in seen[2] alone.
      EXPECT_EQ(seen[k].find(lifted) != std::string::npos, frames == k) << "frame " << k << " finger " << f;
    }
  }
  EXPECT_EQ(seen[5], "");
  EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputPlay, ExpectationsThatFailAreCountedAndTheScriptGoesOn) {
  engine::PlayerPrefs::SetInt("KeySoundOpen", 1);
  ScriptedInput script(ScriptedInput::Parse(
      "expect-status HomeStatus\nexpect-pref KeySoundOpen 0\nexpect-pref KeySoundOpen 1\n"
      "expect-active NoSuchObject\nclick NoSuchButton\nuntil-status HomeStatus 2\nlog done"));
  Play(script, 5);
  // Of the six checks and clicks only the preference expected to be 1 succeeds; the timed-out
  // until-status is the fifth failure.
  EXPECT_EQ(script.Failures(), 5);
  EXPECT_TRUE(log.Contains("input: line 6: status is , not HomeStatus, after 2 frames"));
  EXPECT_TRUE(log.Contains("input: done"));
  EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputPlay, PressFindsANamedButtonBelowItsWindow) {
  auto& window = engine::SceneObject::Create("SomeWindow");
  auto& bar = engine::SceneObject::Create("Bar");
  bar.GetPlacement().SetParent(&window);
  auto& button_object = engine::SceneObject::Create("BtnGo");
  button_object.GetPlacement().SetParent(&bar);
  int pressed = 0;
  button_object.AddComponent<engine::Button>().onClick.Add([&] { ++pressed; });
  // BtnGo is a grandchild of SomeWindow, so the path need not name Bar. No command waits, so one
  // frame runs all three.
  ScriptedInput script(ScriptedInput::Parse("press SomeWindow/BtnGo\npress BtnGo\nexpect-active SomeWindow/Bar"));
  Play(script, 1);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(script.Failures(), 0);
}

}  // namespace
