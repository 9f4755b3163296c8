/*
 * Checks the WAV codec from both ends: clips are encoded, decoded and compared, and damaged byte
 * strings are fed to the decoder. SinePcm supplies the samples, EncodeWav turns them into bytes,
 * and single bytes or the tail are then altered to reach one refusal or recovery path at a time.
 * The last test moves up to the asset layer, where an audio clip hands out its decoded samples
 * until it is unloaded.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "tests/support/test_clips.h"

namespace {

using namespace engine;

TEST(Wav, EncodedClipsDecodeToTheSameSamples) {
  for (int channels : {1, 2}) {
    PcmClip in = testing_support::SinePcm(0.1, 8000, channels);
    auto bytes = EncodeWav(in);
    std::string error;
    auto out = DecodeWav(bytes, &error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->channels, channels);
    EXPECT_EQ(out->sample_rate, 8000);
    ASSERT_EQ(out->samples.size(), in.samples.size());
    // Samples are stored in 16 bits, a step of about 1/32768, so the tolerance allows roughly two
    // steps of rounding.
    for (std::size_t i = 0; i < in.samples.size(); ++i) EXPECT_NEAR(out->samples[i], in.samples[i], 1.0 / 16000);
    EXPECT_NEAR(out->Length(), 0.1, 1e-9);
    // The engine's header reader agrees on the length.
    EXPECT_NEAR(*ReadWavLength(bytes), 0.1f, 1e-6);
  }
}

TEST(Wav, MalformedFilesGiveNoClip) {
  const auto good = EncodeWav(testing_support::SinePcm(0.01));
  // Works on a copy, so each case differs from the good file only in the byte it names.
  auto with = [&](std::size_t at, std::uint8_t value) {
    auto b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Offsets follow the plain 44-byte header: 16-19 format chunk size, 20 format tag, 22 channels,
  // 24-27 sample rate, 34 bits per sample. Numbers are little-endian, so 0x7F at 19 lands in the
  // size's top byte and claims about 2 GB.
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
      {"not RIFF", with(0, 'X')},
      {"not PCM", with(20, 3)},
      {"three channels", with(22, 3)},
      {"8-bit", with(34, 8)},
      {"zero rate", [&] { auto b = with(24, 0); b[25] = b[26] = b[27] = 0; return b; }()},
      {"format chunk larger than the file", with(19, 0x7F)},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeWav(c.bytes)) << c.what;
}

TEST(Wav, TruncatedDataKeepsTheWholeFramesPresent) {
  auto bytes = EncodeWav(testing_support::SinePcm(0.01, 8000, 2));  // 80 frames of 4 bytes
  bytes.resize(bytes.size() - 6);                                   // one and a half frames gone
  auto clip = DecodeWav(bytes);
  ASSERT_TRUE(clip);
  // 320 bytes less 6 leave 314, which is 78 whole frames and 2 bytes over; the partial frame is
  // dropped.
  EXPECT_EQ(clip->FrameCount(), 78u);
}

TEST(Wav, AudioClipDecodesOnceAndDropsSamplesWhenUnloaded) {
  auto clip = testing_support::MakeClip("beep", 0.5);
  auto a = clip->Pcm();
  ASSERT_TRUE(a);
  EXPECT_EQ(a, clip->Pcm());
  clip->Unload();
  // Asking again after Unload does not decode a second time; the result stays empty.
  EXPECT_FALSE(clip->Pcm());
  // Bytes that are no WAV file make no clip (the loaders report it by file), rather than a silent one.
  std::string why;
  EXPECT_EQ(MakeAsset(AssetKind::AudioClip, "noise", "not a wav", &why), nullptr);
  EXPECT_NE(why.find("noise"), std::string::npos) << why;
}

}  // namespace
