// Audio groups: starting, replacing, pausing and refusing groups, the configuration's faults, the randomly
// repeated effects, the playlists driven by the facade's stop callback, and the shipped configuration.
// Most cases record what the system asks of the audio facade; the last one plays through the real facade.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_group_system.h"
#include "audio_fixture.h"
#include "core/json/json_utils.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

using audio::AudioGroupPlayState;
using audio::AudioGroupSystem;
using audio::AudioPlayManager;

// 1/32 s, so 32 updates make exactly one second and frame counts turn into seconds without
// rounding drift.
constexpr float kFrame = 0.03125f;

// Reads from the source tree, not from the fixture's packaged files. A file that cannot be opened
// gives an empty text, so a wrong path shows up in the caller's assertions and not here.
std::string Shipped(const std::string& relative) {
  std::ifstream in(std::string(PLANET_TEST_SOURCE_DIR) + "/assets/Resources/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Music("long", 0) gives {"name":"long","channel":0,"isLoop":true}. Names go in unescaped, so they
// must not hold quotes or backslashes.
std::string Music(const std::string& name, int channel, bool loop = true) {
  return R"({"name":")" + name + R"(","channel":)" + std::to_string(channel) + R"(,"isLoop":)" +
         (loop ? "true" : "false") + "}";
}
std::string Sfx(const std::string& name) { return R"({"name":")" + name + R"("})"; }
// The last four arguments are the insides of JSON arrays: several entries are joined with commas
// by the caller, and an empty text leaves an empty array.
std::string Group(const std::string& key, const std::string& fixedMusic, const std::string& fixedSfx = "",
                  const std::string& playlists = "", const std::string& sfxLoops = "") {
  return R"({"keyName":")" + key + R"(","fixedMusicDatas":[)" + fixedMusic + R"(],"fixedSFXDatas":[)" + fixedSfx +
         R"(],"loopMusicDatas":[)" + playlists + R"(],"sFXRandomLoopDatas":[)" + sfxLoops + "]}";
}

// Replaces the system's outgoing audio calls with recorders, so a case can compare the exact order
// of requests without playing sound. The texts collect in calls, and the flag of each music
// request in flags.
class AudioGroupTest : public testing_support::ResourcesFixture {
 protected:
  // The system and the stop callback are static and outlive a case, so both are emptied before the
  // recorders go in. The recorders capture this fixture and must not be called after it is gone.
  AudioGroupTest() {
    AudioGroupSystem::ResetForTests();
    AudioPlayManager::OnMusicStopCallBack.Clear();
    auto& out = AudioGroupSystem::Out();
    out.play_music = [this](const audio::MusicPlayData& d, const std::string& flag) {
      // The text only tells that a flag was given; its value goes to flags, which also gets an
      // empty entry for unflagged music.
      calls.push_back("music " + d.name + "@" + std::to_string(d.channel) + (flag.empty() ? "" : " flagged"));
      flags.push_back(flag);
    };
    out.play_sfx = [this](const audio::SFXPlayData& d) { calls.push_back("sfx " + d.name); };
    // The float is dropped here and in pause_music, so these cases do not check it.
    out.stop_music = [this](int channel, float) { calls.push_back("stop @" + std::to_string(channel)); };
    out.pause_music = [this](int channel, bool p, float) {
      calls.push_back(std::string(p ? "pause @" : "resume @") + std::to_string(channel));
    };
    out.pause_sfx_all = [this](bool p) { calls.push_back(p ? "pause sfx" : "resume sfx"); };
  }
  ~AudioGroupTest() override {
    AudioGroupSystem::ResetForTests();
    AudioPlayManager::OnMusicStopCallBack.Clear();
  }

  void Config(const std::vector<std::string>& groups) {
    std::string json = "[";
    // The text holds only "[" before the first group, so its size tells whether a comma is due.
    for (const auto& g : groups) json += (json.size() > 1 ? "," : "") + g;
    Put("Config/AudioGroupConfig.json", json + "]");
    Manifest({{"audiogroupconfig", "Config/AudioGroupConfig.json"}});
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  }
  // Drives the system by hand with a fixed step. It dereferences instance, so a case calls Play
  // first.
  void Update(int frames = 1) {
    for (int i = 0; i < frames; ++i) AudioGroupSystem::instance->Update(kFrame);
  }
  // Returns the calls recorded since the last Take and empties the list, so the next check sees
  // only what follows. flags is not emptied and keeps growing through the case.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  std::vector<std::string> flags;
};

TEST_F(AudioGroupTest, PlayStartsMusicThenEffectsAndAgainIsNothingUnlessPaused) {
  Config({Group("Home", Music("long", 0) + "," + Music("gold", 2), Sfx("button"))});
  ASSERT_TRUE(AudioGroupSystem::Play("Home", 1));
  EXPECT_EQ(Take(), (std::vector<std::string>{"music long@0", "music gold@2", "sfx button"}));
  EXPECT_EQ(RefCount("Config/AudioGroupConfig.json"), 0) << "the config's reference is given back";
  EXPECT_TRUE(AudioGroupSystem::instance);
  EXPECT_EQ(AudioGroupSystem::instance->Owner().Name(), "[AudioGroupSystem]");

  EXPECT_TRUE(AudioGroupSystem::Play("Home", 1));
  EXPECT_TRUE(Take().empty()) << "the group already playing";

  AudioGroupSystem::Pause(true, 0.5f);
  EXPECT_EQ(AudioGroupSystem::audioGroupPlayState, AudioGroupPlayState::Pause);
  // One pause per music channel in configured order, then a single one for the effects as a whole.
  EXPECT_EQ(Take(), (std::vector<std::string>{"pause @0", "pause @2", "pause sfx"}));
  ASSERT_TRUE(AudioGroupSystem::Play("Home", 1));
  EXPECT_EQ(Take(), (std::vector<std::string>{"stop @0", "stop @2", "music long@0", "music gold@2", "sfx button"}))
      << "a paused group starts again";
  EXPECT_EQ(AudioGroupSystem::audioGroupPlayState, AudioGroupPlayState::Playing);
}

TEST_F(AudioGroupTest, ANewGroupStopsTheOldGroupsFixedAndPlaylistChannels) {
  Config({Group("A", Music("long", 0), "", R"({"musicDatas":[)" + Music("gold", 3, false) + "]}"),
          Group("B", Music("Laser", 1))});
  AudioGroupSystem::Play("A", 1);
  // Gives the playlist a turn before the calls are read. Its clip carries a flag while the fixed
  // music on channel 0 does not, which is how the two kinds differ in the record.
  Update();
  EXPECT_EQ(Take(), (std::vector<std::string>{"music long@0", "music gold@3 flagged"}));
  AudioGroupSystem::Play("B", 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"stop @0", "stop @3", "music Laser@1"}));
  EXPECT_TRUE(AudioGroupSystem::instance->randomLoopMusicDatas.empty());
}

TEST_F(AudioGroupTest, AnUnknownKeyIsRefusedBeforeAnythingStops) {
  Config({Group("Home", Music("long", 0))});
  AudioGroupSystem::Play("Home", 1);
  // Drops Home's own start, so the emptiness check below covers the refused call alone.
  Take();
  EXPECT_FALSE(AudioGroupSystem::Play("Nowhere", 1));
  EXPECT_TRUE(Take().empty()) << "the playing music goes on";
  EXPECT_EQ(AudioGroupSystem::currentAudioGroupData->keyName, "Home");
  EXPECT_TRUE(log.Contains("AudioGroupConfig has no group Nowhere"));
}

TEST_F(AudioGroupTest, ADuplicateKeyIsAnErrorAndTheOtherGroupsStayConfigured) {
  Config({Group("A", Music("long", 0)), Group("A", Music("gold", 0)), Group("C", Music("Laser", 0))});
  AudioGroupSystem::Init();
  EXPECT_TRUE(log.Contains("AudioGroupConfig: the group key A is used twice; the second is left out"));
  // Three groups were written but two stay. The duplicates hold different music, so finding "long"
  // below proves that the first one won. The assertion comes first because at would throw on a
  // missing key.
  ASSERT_EQ(AudioGroupSystem::audioGroupDataDic.size(), 2u);
  EXPECT_EQ(AudioGroupSystem::audioGroupDataDic.at("A").fixedMusicDatas[0].name, "long");
  EXPECT_TRUE(AudioGroupSystem::Play("C", 1));
}

TEST_F(AudioGroupTest, PauseBeforePlayDoesNothingAndResumeNeedsAPause) {
  Config({Group("Home", Music("long", 0))});
  AudioGroupSystem::Pause(true, 1);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(AudioGroupSystem::audioGroupPlayState, AudioGroupPlayState::Stoped);
  AudioGroupSystem::Play("Home", 1);
  Take();
  // A resume while already playing leaves the state at Playing, yet the request still reaches the
  // facade: it is the first "resume @0", "resume sfx" pair in the list expected at the end.
  AudioGroupSystem::Pause(false, 1);
  EXPECT_EQ(AudioGroupSystem::audioGroupPlayState, AudioGroupPlayState::Playing);
  AudioGroupSystem::Pause(true, 1);
  AudioGroupSystem::Pause(false, 1);
  EXPECT_EQ(AudioGroupSystem::audioGroupPlayState, AudioGroupPlayState::Playing);
  EXPECT_EQ(Take(), (std::vector<std::string>{"resume @0", "resume sfx", "pause @0", "pause sfx", "resume @0",
                                              "resume sfx"}));
}

// The first effect comes after a wait within the range, in whichever order the range was written.
TEST_F(AudioGroupTest, TheFirstRandomEffectFallsWithinTheDelayRange) {
  for (const std::string range : {R"({"x":2,"y":5})", R"({"x":5,"y":2})"}) {
    SCOPED_TRACE(range);
    for (int run = 0; run < 10; ++run) {
      Config({Group("G" + std::to_string(run), "", "", "",
                    R"({"loopTimes":-1,"delayRange":)" + range + R"(,"SFXDatas":[)" + Sfx("button") + "]}")});
      // Makes Play read the configuration just written instead of keeping the previous run's. The
      // key also changes with the run, because a group that is already playing would not start
      // again.
      AudioGroupSystem::isInit = false;
      AudioGroupSystem::Play("G" + std::to_string(run), 1);
      auto& loop = *AudioGroupSystem::instance->randomLoopSFXDatas.at(0);
      // Both spellings of the range must end with the smaller limit in x.
      EXPECT_EQ(loop.configData.delayRange.x, 2);
      int frames = 0;
      // The cap of 1000 updates is about 31 s, far above the longest wait, so an effect that never
      // comes ends the loop and fails the upper bound instead of hanging.
      while (calls.empty() && frames < 1000) {
        Update();
        ++frames;
      }
      // The update that plays the effect is not counted as waiting: 65 updates read as 64/32 = 2
      // s. The bounds below leave one frame of slack on either side.
      const float seconds = (frames - 1) * kFrame;
      EXPECT_GE(seconds, 2 - kFrame);
      EXPECT_LE(seconds, 5 + kFrame);
      EXPECT_GE(loop.currentTime, 2) << "a new wait is drawn after each effect";
      calls.clear();
    }
  }
}

TEST_F(AudioGroupTest, AnEffectLoopWithoutEffectsStillCountsItsTurnsAndEnds) {
  Config({Group("G", "", "", "", R"({"loopTimes":3,"delayRange":{"x":0,"y":0},"SFXDatas":[]})")});
  AudioGroupSystem::Play("G", 1);
  // With a delay of zero an update is one turn, so three updates use up loopTimes 3. The loop is
  // still listed then, with runTime 3, and is removed only by the fourth update.
  Update(3);
  EXPECT_EQ(AudioGroupSystem::instance->randomLoopSFXDatas.at(0)->runTime, 3);
  Update();
  EXPECT_TRUE(AudioGroupSystem::instance->randomLoopSFXDatas.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(log.CountStartingWith("runTime:"), 3u);
}

// Each entry plays once the one before it is reported stopped with the playlist's flag.
TEST_F(AudioGroupTest, AnOrderedPlaylistOfTwoOnceOverPlaysOneTwoOneThenEnds) {
  Config({Group("G", "", "", R"({"loopTimes":1,"musicDatas":[)" + Music("long", 1, false) + "," +
                                 Music("gold", 1, false) + "]}")});
  AudioGroupSystem::Play("G", 1);
  // Plays the facade's part by reporting a clip as stopped. Channel 1 is fixed because both
  // entries use it.
  auto stopped = [&](const std::string& name, const std::string& flag) {
    AudioPlayManager::OnMusicStopCallBack(name, 1, flag);
  };
  std::vector<std::string> played;
  // Six turns are twice the three plays expected, so a playlist that failed to end would show
  // extra entries.
  for (int i = 0; i < 6; ++i) {
    Update();
    for (auto& c : Take()) played.push_back(c);
    // Cuts the name out of the recorded text: in "music long@1 flagged" it starts at 6 and '@' is
    // at 10, giving the four letters "long". A turn that plays nothing new reports the last clip
    // again, which must not start another one.
    if (!flags.empty()) stopped(played.back().substr(6, played.back().find('@') - 6), flags.back());
  }
  EXPECT_EQ(played, (std::vector<std::string>{"music long@1 flagged", "music gold@1 flagged", "music long@1 flagged"}));
  EXPECT_TRUE(AudioGroupSystem::instance->randomLoopMusicDatas.empty());
}

TEST_F(AudioGroupTest, PlaylistsAreToldApartByTheirOwnFlags) {
  // Both playlists of G hold the same clip, so the name alone cannot tell which of them a stop
  // report belongs to.
  Config({Group("G", "", "",
                R"({"musicDatas":[)" + Music("long", 1, false) + R"(]},{"musicDatas":[)" + Music("long", 2, false) +
                    "]}",
                ""),
          Group("Zero", "", "", R"({"loopTimes":0,"musicDatas":[)" + Music("long", 1) + "]}")});
  AudioGroupSystem::Play("G", 1);
  Update();
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_NE(flags[0], flags[1]);
  Take();
  AudioPlayManager::OnMusicStopCallBack("long", 2, flags[1]);
  // The flag is that of the first playlist but the name is not in it, so the report must be
  // ignored. Only the playlist on channel 2 plays again after the update.
  AudioPlayManager::OnMusicStopCallBack("other", 1, flags[0]);  // not one of its entries
  Update();
  EXPECT_EQ(Take(), std::vector<std::string>{"music long@2 flagged"});

  AudioGroupSystem::Play("Zero", 1);
  // Drops the stops of G's channels, so that only calls made by Zero's playlist could appear
  // below.
  Take();
  Update(3);
  EXPECT_TRUE(Take().empty()) << "loopTimes 0 ends before anything plays";
}

TEST_F(AudioGroupTest, TheShippedConfigurationReadsAndNamesShippedClips) {
  std::vector<audio::AudioGroupData> groups;
  ASSERT_TRUE(core::JsonUtils::TryFromJson(groups, Shipped("Config/AudioGroupConfig.json")));
  ASSERT_GE(groups.size(), 2u);
  const std::string manifest = Shipped("ResourcesManifest.txt");
  // A manifest line is looked up as lower-case key, tab, path: "Laser" searches for "laser", a tab
  // and "Sounds/". The newline in front makes the key match as a whole, so "gold" is not found
  // inside a longer key ending in it.
  auto listed = [&](const std::string& clip) {
    std::string key = clip;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return manifest.find("\n" + key + "\tSounds/") != std::string::npos;
  };
  std::set<std::string> keys;
  for (const auto& g : groups) {
    // insert reports false for a key already present, so a group key used twice fails here and is
    // named in the message.
    EXPECT_TRUE(keys.insert(g.keyName).second) << g.keyName;
    for (const auto& m : g.fixedMusicDatas) EXPECT_TRUE(listed(m.name)) << m.name;
    for (const auto& s : g.fixedSFXDatas) EXPECT_TRUE(listed(s.name)) << s.name;
    for (const auto& l : g.loopMusicDatas)
      for (const auto& m : l.musicDatas) EXPECT_TRUE(listed(m.name)) << m.name;
    for (const auto& l : g.sFXRandomLoopDatas)
      for (const auto& s : l.SFXDatas) EXPECT_TRUE(listed(s.name)) << s.name;
  }
  EXPECT_TRUE(manifest.find("audiogroupconfig\tConfig/AudioGroupConfig.json") != std::string::npos);
}

// Through the real facade: the group's music plays on its channel, and the next group's replaces it.
class AudioGroupFacadeTest : public testing_support::AudioFixture {};

TEST_F(AudioGroupFacadeTest, AGroupPlaysItsMusicOnItsChannel) {
  // The audio fixture resets the managers and the facade but not the group system, so this case
  // does it here and again at its end.
  AudioGroupSystem::ResetForTests();
  Put("Config/AudioGroupConfig.json", "[" + Group("Home", Music("long", 0)) + "," + Group("Other", Music("gold", 0)) + "]");
  // The fixture's manifest does not list the group configuration, so it is written again with that
  // entry. The resource manager was already started with the earlier one and is therefore reset
  // and initialized once more.
  Manifest({{"long", "Sounds/long"}, {"gold", "Sounds/gold"}, {"audiogroupconfig", "Config/AudioGroupConfig.json"}});
  res::ResourceManager::ResetForTests();
  res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  ASSERT_TRUE(AudioGroupSystem::Play("Home", 0));
  Step(3);
  // Checks for the channel first, since at would throw if no music had started on it.
  ASSERT_NE(Player2D().bgMusicDic.find(0), Player2D().bgMusicDic.end());
  EXPECT_EQ(Player2D().bgMusicDic.at(0)->AssetName(), "long");
  ASSERT_TRUE(AudioGroupSystem::Play("Other", 0));
  // Forty frames are 1.25 s, which gives the replacement time to finish before the channel's clip
  // is read.
  Step(40);
  EXPECT_EQ(Player2D().bgMusicDic.at(0)->AssetName(), "gold");
  AudioGroupSystem::ResetForTests();
}

}  // namespace
