// The sounds the game names are shipped, listed in the packaged manifest and decode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/wav.h"

namespace {

TEST(ShippedSounds, EveryNamedSoundIsListedAndDecodes) {
  const std::string root = PLANET_TEST_SOURCE_DIR "/assets/Resources/";
  std::ifstream manifestFile(root + "ResourcesManifest.txt");
  const std::string manifest((std::istreambuf_iterator<char>(manifestFile)), {});
  struct Sound {
    const char* name;
    bool loops;
  };
  for (const Sound& s : {Sound{"button", false}, Sound{"gold", false}, Sound{"Laser", true}, Sound{"boom_stone", false},
                         Sound{"boom_missile", false}, Sound{"boom_moon", false}, Sound{"music_loop", true}}) {
    const std::string file = std::string("Sounds/") + s.name + ".wav";
    EXPECT_NE(manifest.find("\t" + file), std::string::npos) << s.name;
    std::ifstream in(root + file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto clip = engine::DecodeWav(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error);
    ASSERT_TRUE(clip) << s.name << ": " << error;
    EXPECT_GT(clip->Length(), 0.05) << s.name;
    // A loop must not click where it wraps: the step from its last sample to its first is no larger than
    // the steps inside it.
    if (s.loops) {
      float largest = 0;
      for (std::size_t i = 1; i < clip->samples.size(); ++i)
        largest = std::max(largest, std::abs(clip->samples[i] - clip->samples[i - 1]));
      EXPECT_LE(std::abs(clip->samples.back() - clip->samples.front()), largest * 1.01f) << s.name;
    }
  }
}

}  // namespace
