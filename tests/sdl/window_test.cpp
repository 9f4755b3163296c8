// The game in its window under a (virtual) display: it runs, saves screenshots, and the pixels show what the
// scene puts where. Run by run_windowed.sh, which supplies the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>

#include "engine/base/application.h"
#include "engine/render/camera.h"
#include "engine/ui/gui.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/scene/scene_object.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/image_decode.h"
#include "engine/scene/world.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::sdl::RgbaImage;

struct Rgb {
  int r, g, b;
};

class WindowTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;

  // Runs the game in a 540 x 960 window (half its 1080 x 1920 screen); the exit code.
  int RunGame(const std::string& args, const std::string& shot, const std::string& window = "540x960") {
    const std::string command = std::string("'") + PLANET_BINARY + "' --window " + window + " --data-root '" +
                                (dir.Path() / "data").string() + "' --screenshot '" + shot + "' " + args +
                                " > '" + (dir.Path() / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(dir.Path() / "log.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static RgbaImage Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto image = engine::sdl::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    EXPECT_TRUE(image) << path << ": " << error;
    return image ? *image : RgbaImage{};
  }
  // The pixel at (x, y) counted from the image's top-left corner.
  static Rgb At(const RgbaImage& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
  }
  // The pixel at screen point (sx, sy) of the 1080 x 1920 screen (y up) in a half-size picture.
  static Rgb AtScreen(const RgbaImage& image, int sx, int sy) { return At(image, sx / 2, (1920 - sy) / 2); }
  static bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }
};

#define EXPECT_COLOR(image, x, y, expected)                                                      \
  do {                                                                                           \
    const Rgb got = At(image, x, y);                                                             \
    EXPECT_TRUE(Near(got, expected)) << "at (" << (x) << ", " << (y) << "): " << got.r << " " << got.g << " " \
                                     << got.b;                                                   \
  } while (0)

#define EXPECT_SCREEN_COLOR(image, sx, sy, expected)                                                        \
  do {                                                                                                     \
    const Rgb got = AtScreen(image, sx, sy);                                                               \
    EXPECT_TRUE(Near(got, expected)) << "at screen (" << (sx) << ", " << (sy) << "): " << got.r << " " << got.g \
                                     << " " << got.b;                                                      \
  } while (0)

TEST_F(WindowTest, CanvasElementsLandWhereTheSceneLaysThemOut) {
  const std::string shot = (dir.Path() / "draw.png").string();
  ASSERT_EQ(RunGame(std::string("--frames 2 --scene DrawCheck --assets '") + FIXTURE_ASSETS + "'", shot), 0) << Log();
  EXPECT_NE(Log().find("screenshot of frame 2 saved"), std::string::npos) << Log();
  const RgbaImage image = Load(shot);
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  const Rgb background{26, 26, 77}, red{255, 0, 0}, yellow{255, 255, 0}, blue{0, 0, 255}, green{0, 255, 0};
  EXPECT_SCREEN_COLOR(image, 300, 1300, background);
  // Bottom-left: the red box (100..300), with the later canvas's yellow box (200..400) over part of it.
  EXPECT_SCREEN_COLOR(image, 120, 120, red);
  EXPECT_SCREEN_COLOR(image, 250, 250, yellow);
  EXPECT_SCREEN_COLOR(image, 380, 380, yellow);
  EXPECT_SCREEN_COLOR(image, 350, 150, background);
  // Top-left: the raw image (x 100..400, y 1520..1820), its texture's top half at the top.
  EXPECT_SCREEN_COLOR(image, 250, 1790, (Rgb{255, 0, 255}));
  EXPECT_SCREEN_COLOR(image, 250, 1560, (Rgb{0, 255, 255}));
  // Bottom-right: the masked window (x 680..980) clips its child at its own right edge.
  EXPECT_SCREEN_COLOR(image, 720, 350, blue);
  EXPECT_SCREEN_COLOR(image, 910, 150, green);
  EXPECT_SCREEN_COLOR(image, 1020, 150, background);

  // The Chinese label in the middle (900 x 300 about the centre) leaves white ink, and only there.
  int ink = 0, stray = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = At(image, x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) (y > 400 && y < 560 && x > 40 && x < 500 ? ink : stray)++;
    }
  EXPECT_GT(ink, 2000) << "no CJK text drawn (is fonts-wqy-microhei installed?)";
  EXPECT_EQ(stray, 0);

  // Top-right: a label of size 80 in an element at half scale (its box 200 x 100 on the screen, x 800..1000,
  // y 1720..1820): its two characters are drawn at half size too, well inside the box.
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 300; x < image.width; ++x) {
      const Rgb p = At(image, x, y);
      if (p.g > 150 && p.r < 100 && p.b < 100) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  ASSERT_GE(right, 0) << "the scaled label drew nothing";
  EXPECT_GE(left, 400);   // screen x 800
  EXPECT_LE(right, 500);  // screen x 1000
  EXPECT_GE(top, 50);     // screen y 1820
  EXPECT_LE(bottom, 100);
  EXPECT_LE(right - left, 50) << "the letters kept their full size (about 80 pixels here)";
  EXPECT_GE(right - left, 25);
}

// The guide's overlay darkens the demo window and leaves its step's button bright above the mask, with the tip
// panel; a tap on that button moves the guide on to the next button.
TEST_F(WindowTest, TheGuideDarkensTheScreenAndRaisesTheButtonOfItsStep) {
  // The demo window (a green background, "BtnStart" orange at the centre, "BtnShop" purple 400 below), under a
  // mask of black at 0.6 opacity: what lies below the mask keeps 0.4 of its colour.
  const Rgb dimmedBackground{16, 46, 22}, orange{230, 128, 26}, dimmedOrange{92, 51, 10}, purple{191, 38, 140},
      dimmedPurple{77, 15, 56}, tipBlue{20, 89, 191};
  const std::string first = (dir.Path() / "guide.png").string();
  ASSERT_EQ(RunGame("--frames 10 --scene GuideDemo", first), 0) << Log();
  RgbaImage image = Load(first);
  ASSERT_EQ(image.width, 540);
  EXPECT_SCREEN_COLOR(image, 100, 300, dimmedBackground);
  EXPECT_SCREEN_COLOR(image, 400, 960, orange);  // raised: not dimmed
  EXPECT_SCREEN_COLOR(image, 400, 560, dimmedPurple);
  EXPECT_SCREEN_COLOR(image, 200, 1260, tipBlue);  // the tip panel 300 above the centre

  const std::string second = (dir.Path() / "guide_next.png").string();
  ASSERT_EQ(RunGame(std::string("--frames 14 --scene GuideDemo --input '") + FIXTURE_DIR + "/guide_click.input'",
                    second),
            0)
      << Log();
  EXPECT_NE(Log().find("NextGuide m_currentGuideData 1001"), std::string::npos) << Log();
  image = Load(second);
  EXPECT_SCREEN_COLOR(image, 400, 560, purple);
  EXPECT_SCREEN_COLOR(image, 400, 1010, dimmedOrange);  // above the tip, which now sits 200 below the centre
  EXPECT_SCREEN_COLOR(image, 200, 760, tipBlue);
}

// A 2D sprite in the world lies in its object's plane at its pixels-per-unit size (8 pixels at 0.4 a unit: 20
// units, about 475 screen pixels from 70 units away), and a 3D text stands where the camera sees its object.
TEST_F(WindowTest, SpritesAndTextsOfTheWorldAreDrawnWhereTheCameraSeesThem) {
  const std::string shot = (dir.Path() / "sprite.png").string();
  ASSERT_EQ(RunGame(std::string("--frames 2 --scene SpriteCheck --assets '") + FIXTURE_ASSETS + "'", shot), 0) << Log();
  const RgbaImage image = Load(shot);
  ASSERT_EQ(image.width, 540);
  EXPECT_SCREEN_COLOR(image, 540, 1120, (Rgb{255, 0, 255}));  // the picture's top half on top
  EXPECT_SCREEN_COLOR(image, 540, 800, (Rgb{0, 255, 255}));
  EXPECT_SCREEN_COLOR(image, 250, 960, (Rgb{0, 0, 0}));      // left of its 475 pixels
  EXPECT_SCREEN_COLOR(image, 540, 1300, (Rgb{0, 0, 0}));
  // The caption 25 units below the centre (screen y about 366), in yellow, about 190 pixels high.
  int ink = 0, stray = 0, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = At(image, x, y);
      if (p.r > 200 && p.g > 200 && p.b < 80) {
        (y > 680 && y < 880 ? ink : stray)++;
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  EXPECT_GT(ink, 1000) << "no 3D text drawn";
  EXPECT_EQ(stray, 0);
  EXPECT_GE(bottom - top, 50);
}

// A window of another shape shows the whole screen at one scale, centred between black bars: never stretched.
TEST_F(WindowTest, AWideWindowLetterboxesTheScreen) {
  const std::string shot = (dir.Path() / "wide.png").string();
  ASSERT_EQ(RunGame(std::string("--frames 2 --scene DrawCheck --assets '") + FIXTURE_ASSETS + "'", shot, "960x540"), 0)
      << Log();
  const RgbaImage image = Load(shot);
  ASSERT_EQ(image.width, 960);
  ASSERT_EQ(image.height, 540);
  // The screen is 304 x 540 in the middle (x 328..632); the rest is bars.
  EXPECT_COLOR(image, 100, 270, (Rgb{0, 0, 0}));
  EXPECT_COLOR(image, 860, 270, (Rgb{0, 0, 0}));
  EXPECT_COLOR(image, 480, 200, (Rgb{26, 26, 77}));
  // The red box (200 x 200 at screen 100..300) stays square.
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = At(image, x, y);
      if (p.r > 200 && p.g < 60 && p.b < 60)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, 0);
  EXPECT_NEAR(left, 328 + 100 * 0.28125, 2);
  EXPECT_NEAR(bottom, 540 - 100 * 0.28125, 2);
  EXPECT_NEAR(right - left, bottom - top, 2) << "stretched";
}

TEST_F(WindowTest, TheGameRunsInItsWindowAndReportsAScreenshotItCouldNotSave) {
  const std::string shot = (dir.Path() / "game.png").string();
  ASSERT_EQ(RunGame("--frames 3", shot), 0) << Log();
  EXPECT_NE(Log().find("desktop: window 540x960"), std::string::npos) << Log();
  EXPECT_EQ(Load(shot).width, 540);

  // Asked for a screenshot it cannot write, the game says so and fails.
  EXPECT_EQ(RunGame("--frames 1", (dir.Path() / "no" / "such" / "dir.png").string()), 1);
  EXPECT_NE(Log().find("the screenshot was not saved"), std::string::npos) << Log();
}

// The game itself, played by a script in its window: once up to the play window, once with a tap on the planet
// as well; both pictured at the same frame.
TEST_F(WindowTest, PlayWindowOverThePlanetAndTheTapStrikesIt) {
  auto play = [&](const std::string& script, const std::string& name) {
    const auto data = dir.Path() / ("data-" + name);
    std::filesystem::create_directories(data / "persistent");
    std::ofstream(data / "persistent" / "PlayerPrefs.json") << R"({"AppMode": {"t": "s", "v": "Release"}})";
    const std::string shot = (dir.Path() / (name + ".png")).string();
    const std::string command = std::string("'") + PLANET_BINARY + "' --window 540x960 --frames 400 --data-root '" +
                                data.string() + "' --screenshot '" + shot + "' --input '" + FIXTURE_DIR + "/" +
                                script + "' > '" + (dir.Path() / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    return Load(shot);
  };
  const RgbaImage ready = play("play_ready.input", "ready");
  const RgbaImage struck = play("play_tap.input", "struck");
  ASSERT_EQ(ready.width, 540);
  ASSERT_EQ(struck.width, 540);
  auto at = [](const RgbaImage& image, int sx, int sy) { return AtScreen(image, sx, sy); };
  auto far = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40; };

  // The planet covers the centre: neither the camera's background there nor any button.
  const Rgb background = at(ready, 540, 1600);
  EXPECT_TRUE(far(at(ready, 540, 960), background));
  EXPECT_TRUE(far(at(ready, 540 + 150, 960 + 150), background));
  // The play window's buttons where its template puts them: the menu button at (90, 1840), the weapon buttons
  // along the bottom at y 110, the chosen one (the falling stone, at x 140) lit unlike the others; labels in ink.
  EXPECT_TRUE(far(at(ready, 90, 1840), background));
  EXPECT_TRUE(far(at(ready, 140, 60), background));
  EXPECT_TRUE(far(at(ready, 140, 60), at(ready, 340, 60)));
  EXPECT_TRUE(far(at(ready, 940, 60), background));
  int ink = 0;
  for (int sy = 70; sy < 150; sy += 2)
    for (int sx = 480; sx < 600; sx += 2) {
      const Rgb p = at(ready, sx, sy);
      ink += p.r > 200 && p.g > 200 && p.b > 200;
    }
  EXPECT_GT(ink, 15) << "no label ink on the moon button";
  // The planet is the Earth of its texture, not one flat colour: seas and lands (or clouds) both show.
  int sea = 0, other = 0;
  for (int sy = 700; sy < 1220; sy += 4)
    for (int sx = 300; sx < 780; sx += 4) {
      const Rgb p = at(ready, sx, sy);
      (p.b > p.r + 40 && p.b > p.g + 10 ? sea : other) += 1;
    }
  EXPECT_GT(sea, 500);
  EXPECT_GT(other, 500) << "a flat ball";
  // The struck region changed; the buttons did not.
  int changed = 0;
  for (int sy = 860; sy < 1060; sy += 2)
    for (int sx = 440; sx < 640; sx += 2) changed += far(at(ready, sx, sy), at(struck, sx, sy)) ? 1 : 0;
  EXPECT_GT(changed, 200);
  EXPECT_FALSE(far(at(ready, 90, 1840), at(struck, 90, 1840)));
}

// Pictures a player meets: the chosen planet's own picture on the selection page (not a blank square), and a
// weapon's cut-in drawn over the play window's left side.
TEST_F(WindowTest, TheSelectionPageShowsThePlanetsPictureAndAWeaponItsCutIn) {
  auto run = [&](const std::string& script, const std::string& name) {
    const auto data = dir.Path() / ("data-" + name);
    const std::string shot = (dir.Path() / (name + ".png")).string();
    const std::string command = std::string("'") + PLANET_BINARY + "' --window 540x960 --frames 600 --data-root '" +
                                data.string() + "' --screenshot '" + shot + "' --input '" + FIXTURE_DIR + "/" +
                                script + "' > '" + (dir.Path() / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    return Load(shot);
  };
  const RgbaImage select = run("select.input", "select");
  ASSERT_EQ(select.width, 540);
  // The picture (600 x 600 about (540, 1020)): the Earth's oceans and lands, no white square.
  int white = 0, ocean = 0, land = 0, n = 0;
  for (int sy = 820; sy < 1220; sy += 4)
    for (int sx = 340; sx < 740; sx += 4, ++n) {
      const Rgb p = AtScreen(select, sx, sy);
      white += p.r > 235 && p.g > 235 && p.b > 235;
      ocean += p.b > p.r + 40 && p.b > p.g + 10;
      land += p.g > p.b + 10;
    }
  EXPECT_LT(white * 4, n) << "a blank picture";
  EXPECT_GT(ocean * 10, n);
  EXPECT_GT(land * 20, n);

  const RgbaImage cutin = run("cutin.input", "cutin");
  ASSERT_EQ(cutin.width, 540);
  // The laser's cut-in (its view 300 x 300 about (180, 960)): the beam's bright cyan across it.
  int beam = 0;
  for (int sy = 820; sy < 1100; sy += 2)
    for (int sx = 40; sx < 320; sx += 2) {
      const Rgb p = AtScreen(cutin, sx, sy);
      beam += p.g > 200 && p.b > 220 && p.r < 200;
    }
  EXPECT_GT(beam, 100) << "no cut-in drawn";
}

// The laser held on the planet: its beam runs from the fire point at the lower right (camera space (5, -3.5, 8),
// on the 1080 x 1920 screen about (1579, 233), beyond its right edge) to the finger in the middle of the screen,
// with the end effect's glow there.
TEST_F(WindowTest, TheLaserBeamRunsFromTheFirePointToTheFinger) {
  auto play = [&](const std::string& script, const std::string& name) {
    const auto data = dir.Path() / ("data-" + name);
    std::filesystem::create_directories(data / "persistent");
    std::ofstream(data / "persistent" / "PlayerPrefs.json") << R"({"AppMode": {"t": "s", "v": "Release"}})";
    const std::string shot = (dir.Path() / (name + ".png")).string();
    const std::string command = std::string("'") + PLANET_BINARY + "' --window 540x960 --frames 400 --data-root '" +
                                data.string() + "' --screenshot '" + shot + "' --input '" + FIXTURE_DIR + "/" +
                                script + "' > '" + (dir.Path() / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    return Load(shot);
  };
  const RgbaImage ready = play("play_ready.input", "ready");
  const RgbaImage held = play("play_laser.input", "laser");
  ASSERT_EQ(ready.width, 540);
  ASSERT_EQ(held.width, 540);
  // Red or its warm white core: the beam's colours, which neither the planet's seas, lands and white clouds,
  // the background nor the buttons have.
  auto beamy = [](Rgb p) {
    return (p.r > 170 && p.r > p.g + 60 && p.r > p.b + 60) || (p.r > 215 && p.g > 180 && p.b < p.r - 30);
  };
  // Anywhere within a few pixels across the line at a point (the beam is thin where it meets the planet); the
  // line runs from the lower right up to the left, so across it is up and to the right in the picture.
  auto beamNear = [&](const RgbaImage& image, float sx, float sy) {
    for (int d = -4; d <= 4; ++d) {
      const int x = static_cast<int>(sx / 2) + d, y = static_cast<int>((1920 - sy) / 2) - d;
      if (x >= 0 && x < image.width && y >= 0 && y < image.height && beamy(At(image, x, y))) return true;
    }
    return false;
  };
  const float fx = 1579, fy = 233, tx = 540, ty = 960;
  int onBeam = 0, before = 0;
  for (int i = 0; i < 20; ++i) {
    const float t = 0.55f + 0.3f * static_cast<float>(i) / 19;  // the part on the screen
    onBeam += beamNear(held, fx + (tx - fx) * t, fy + (ty - fy) * t) ? 1 : 0;
    before += beamNear(ready, fx + (tx - fx) * t, fy + (ty - fy) * t) ? 1 : 0;
  }
  EXPECT_GE(onBeam, 18);
  EXPECT_EQ(before, 0);
  // The end effect glows at the finger; away from the beam the picture is as before.
  int glow = 0;
  for (int sy = 940; sy < 980; sy += 2)
    for (int sx = 520; sx < 560; sx += 2) {
      const Rgb p = AtScreen(held, sx, sy);
      glow += p.r > 200 && p.g > 150 ? 1 : 0;
    }
  EXPECT_GT(glow, 10);
  const Rgb far = AtScreen(held, 540, 1300), was = AtScreen(ready, 540, 1300);
  EXPECT_TRUE(Near(far, was)) << far.r << " " << far.g << " " << far.b;
}

TEST_F(WindowTest, PlanetIsDrawnLitWithItsMarker) {
  const std::string shot = (dir.Path() / "planet.png").string();
  ASSERT_EQ(RunGame(std::string("--frames 2 --scene PlanetCheck --assets '") + FIXTURE_ASSETS + "'", shot), 0)
      << Log();
  const RgbaImage image = Load(shot);
  ASSERT_EQ(image.width, 540);
  // The planet covers the centre, in its blue, lit: brighter towards the light (upper right).
  const Rgb centre = AtScreen(image, 540, 960);
  EXPECT_GT(centre.b, 100);
  EXPECT_GT(centre.b, centre.r + 50);
  EXPECT_GT(AtScreen(image, 640, 1060).b, AtScreen(image, 440, 820).b);
  // The marker around the world point (10, 10, -14.1), which the camera sees up and to the right: a red ring,
  // and inside it the planet still shows through a faint red fill.
  EXPECT_SCREEN_COLOR(image, 892, 1257, (Rgb{255, 0, 0}));
  EXPECT_SCREEN_COLOR(image, 760, 1257, (Rgb{255, 0, 0}));
  const Rgb inside = AtScreen(image, 837, 1257), surface = AtScreen(image, 940, 1257);
  EXPECT_GT(inside.b, inside.r);
  EXPECT_GT(inside.r, surface.r + 30);
  // Space around it is the camera's black background.
  EXPECT_COLOR(image, 10, 10, (Rgb{0, 0, 0}));
  EXPECT_COLOR(image, 530, 950, (Rgb{0, 0, 0}));
}

// The player's road (the agreement in Release, home, play with each weapon, the menu, a jump, home again) from
// the very script the headless run plays: in the window it meets every expectation too, and ends on the home
// screen with its title and start button apart.
TEST_F(WindowTest, TheRoadPlaysInTheWindowAsItDoesHeadless) {
  const auto data = dir.Path() / "data-road";
  std::filesystem::create_directories(data / "persistent");
  std::ofstream(data / "persistent" / "PlayerPrefs.json") << R"({"AppMode": {"t": "s", "v": "Release"}})";
  const std::string shot = (dir.Path() / "road.png").string();
  const std::string command = std::string("'") + PLANET_BINARY + "' --window 540x960 --frames 3000 --data-root '" +
                              data.string() + "' --screenshot '" + shot + "' --input '" + ROAD_SCRIPT + "' > '" +
                              (dir.Path() / "log.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << Log();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("input: the road is done"), std::string::npos) << log;
  EXPECT_EQ(log.find("input: line"), std::string::npos) << log;
  const RgbaImage home = Load(shot);
  ASSERT_EQ(home.width, 540);
  // The start button (orange, 420 x 140 about (540, 900)) and the title's white ink (800 x 200 about
  // (540, 1640)), neither over the other.
  const Rgb orange{230, 128, 25};
  EXPECT_SCREEN_COLOR(home, 400, 900, orange);
  EXPECT_SCREEN_COLOR(home, 680, 900, orange);
  int ink = 0, orange_at_title = 0;
  for (int sy = 1550; sy < 1730; sy += 2)
    for (int sx = 160; sx < 920; sx += 2) {
      const Rgb p = AtScreen(home, sx, sy);
      ink += p.r > 200 && p.g > 200 && p.b > 200;
      orange_at_title += Near(p, orange);
    }
  EXPECT_GT(ink, 100) << "no title";
  EXPECT_EQ(orange_at_title, 0);
}

// A camera's image pass through the swirl material, in this process: identity at 0, a turned picture above.
class SwirlPass : public engine::Component {
 public:
  std::shared_ptr<engine::Material> material;

 protected:
  void OnImageRendered(engine::RenderTexture* source, engine::RenderTexture* destination) override {
    engine::Graphics::Blit(source, destination, material.get());
  }
};

class ImagePassTest : public WindowTest {
 protected:
  // One frame of a camera looking at a cube to the right of the view's centre; with the pass when
  // `rot_scale` is set. The screenshot, read back.
  RgbaImage Frame(std::optional<float> rot_scale) {
    engine::Application::ResetForTests();
    engine::World world;
    engine::sdl::DesktopOptions options;
    options.width = 270;
    options.height = 480;
    options.hidden = true;
    options.screenshot = (dir.Path() / "pass.png").string();
    options.screenshot_frame = 1;
    std::string error;
    auto desktop = engine::sdl::Desktop::Open(world, options, error);
    EXPECT_TRUE(desktop) << error;
    if (!desktop) return {};

    engine::SceneObject& cam = world.CreateObject("Camera");
    cam.GetPlacement().SetLocalPosition({0, 0, -10});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.backgroundColor = {0, 0, 0, 1};
    if (rot_scale) {
      auto& pass = cam.AddComponent<SwirlPass>();
      pass.material = std::make_shared<engine::Material>("Swirl");
      pass.material->shader = "Hidden/Swirl";
      pass.material->SetFloat("_RotScale", *rot_scale);
    }
    engine::SceneObject& cube = world.CreateObject("Cube");
    cube.GetPlacement().SetLocalPosition({1.5f, 0, 0});
    cube.AddComponent<engine::MeshFilter>().builtinMesh = "Cube";
    auto& renderer = cube.AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>("White");
    material->shader = "Unlit";
    renderer.SetSharedMaterial(material);
    world.Step(1.0f / 30);
    EXPECT_TRUE(desktop->ScreenshotWritten());
    desktop.reset();
    return Load(options.screenshot);
  }
  static int Differences(const RgbaImage& a, const RgbaImage& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
  }
};

TEST_F(ImagePassTest, SwirlIsTheIdentityAtZeroAndTurnsThePictureAbove) {
  const RgbaImage plain = Frame(std::nullopt);
  ASSERT_EQ(plain.width, 270);
  // The cube is white right of the centre; the left of the centre is background.
  EXPECT_COLOR(plain, 175, 240, (Rgb{255, 255, 255}));
  EXPECT_COLOR(plain, 95, 240, (Rgb{0, 0, 0}));

  EXPECT_EQ(Differences(plain, Frame(0.0f)), 0);
  const RgbaImage turned = Frame(100.0f);
  EXPECT_GT(Differences(plain, turned), 1000);
  // The edges hardly move; the centre turns.
  EXPECT_COLOR(turned, 2, 2, (Rgb{0, 0, 0}));
}

// The engine's immediate GUI drawn by ImGui, over the scene, only once a frame although the engine runs
// several GUI passes.
class GuiProbe : public engine::Component {
 public:
  int calls = 0;

 protected:
  void OnGuiPass() override {
    ++calls;
    engine::Gui::Box({0, 0, 1080, 200}, "控制台");
    engine::Gui::Button({100, 1500, 400, 200}, "按钮");
  }
};

TEST_F(ImagePassTest, ImmediateGuiIsDrawnOverTheScene) {
  engine::Application::ResetForTests();
  engine::World world;
  engine::sdl::DesktopOptions options;
  options.width = 270;
  options.height = 480;
  options.hidden = true;
  options.screenshot = (dir.Path() / "gui.png").string();
  std::string error;
  auto desktop = engine::sdl::Desktop::Open(world, options, error);
  ASSERT_TRUE(desktop) << error;
  auto& probe = world.CreateObject("Probe").AddComponent<GuiProbe>();
  world.Step(1.0f / 30);
  EXPECT_EQ(probe.calls, world.GuiPassesPerFrame());
  ASSERT_TRUE(desktop->ScreenshotWritten());
  desktop.reset();
  EXPECT_FALSE(engine::Gui::Backend());  // the window took its GUI with it

  const RgbaImage image = Load(options.screenshot);
  // The button (screen 100..500 x 1500..1700 from the top: a quarter in the window) is ImGui's blue.
  const Rgb button = At(image, 40, 400);
  EXPECT_GT(button.b, button.r + 40) << button.r << " " << button.g << " " << button.b;
  // Away from the GUI the (empty) screen stays black; the box's text leaves ink in the top band.
  EXPECT_COLOR(image, 200, 300, (Rgb{0, 0, 0}));
  int ink = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 270; ++x) ink += At(image, x, y).r > 150;
  EXPECT_GT(ink, 20);
}

}  // namespace
