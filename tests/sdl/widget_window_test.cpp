// The widget show scenes in their window under a (virtual) display: the scroll list, the joysticks and the
// model view, each pictured as it opens and after a scripted finger drove it. Run by run_windowed.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "engine/sdl/image_decode.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::sdl::RgbaImage;

struct Rgb {
  int r, g, b;
};

class WidgetWindowTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;

  // Runs a show scene for `frames` frames in a 540 x 960 window (half its screen), with a script when given.
  RgbaImage Run(const std::string& scene, const std::string& script = {}, int frames = 30) {
    const std::string shot = (dir.Path() / (scene + script + ".png")).string();
    std::string command = std::string("'") + PLANET_BINARY + "' --window 540x960 --frames " + std::to_string(frames) +
                          " --scene " + scene + " --data-root '" + (dir.Path() / "data").string() + "' --screenshot '" +
                          shot + "'";
    if (!script.empty()) command += std::string(" --input '") + FIXTURE_DIR + "/" + script + "'";
    command += " > '" + (dir.Path() / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto image = engine::sdl::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    EXPECT_TRUE(image) << shot << ": " << error << "\n" << Log();
    return image ? *image : RgbaImage{};
  }
  std::string Log() const {
    std::ifstream in(dir.Path() / "log.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The pixel at screen point (sx, sy) of the 1080 x 1920 screen (y up) in the half-size picture.
  static Rgb At(const RgbaImage& image, int sx, int sy) {
    const std::size_t i = (static_cast<std::size_t>((1920 - sy) / 2) * image.width + sx / 2) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
  }
  static bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }
  static bool Far(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40; }
  static bool White(Rgb a) { return a.r > 230 && a.g > 230 && a.b > 230; }
  static bool Yellow(Rgb a) { return a.r > 230 && a.g > 190 && a.b < 60; }
};

#define EXPECT_AT(image, sx, sy, test)                                                                  \
  do {                                                                                                 \
    const Rgb got = At(image, sx, sy);                                                                 \
    EXPECT_TRUE(test) << "at screen (" << (sx) << ", " << (sy) << "): " << got.r << " " << got.g << " " \
                      << got.b;                                                                        \
  } while (0)

const Rgb kBackground{20, 20, 31}, kEvenRow{51, 115, 204}, kOddRow{230, 153, 51};

// The list (800 x 1400 about the centre, rows 140 high from its top at y 1660) shows its first rows in turn;
// a drag of about a row brings row 1 to the top.
TEST_F(WidgetWindowTest, TheScrollListShowsItsRowsAndADragScrollsThem) {
  const RgbaImage still = Run("ScrollListShow", {}, 5);
  ASSERT_EQ(still.width, 540);
  EXPECT_AT(still, 200, 1590, Near(got, kEvenRow));  // row 0, left of its label
  EXPECT_AT(still, 200, 1450, Near(got, kOddRow));   // row 1
  EXPECT_AT(still, 200, 330, Near(got, kOddRow));    // row 9 at the bottom
  EXPECT_AT(still, 540, 150, Near(got, kBackground));
  // Labels in white ink inside the first row.
  int ink = 0;
  for (int x = 440; x < 640; x += 2)
    for (int y = 1560; y < 1620; y += 2) ink += White(At(still, x, y));
  EXPECT_GT(ink, 20) << "no label drawn in row 0";

  const RgbaImage dragged = Run("ScrollListShow", "scroll_drag.input");
  EXPECT_AT(dragged, 200, 1590, Near(got, kOddRow));  // row 1 on top now
  EXPECT_AT(dragged, 200, 1450, Near(got, kEvenRow));
  EXPECT_AT(dragged, 540, 150, Near(got, kBackground));
}

// The left joystick (ring 300 wide at (300, 400), knob 120) pushed right holds its knob on the rim and moves the
// yellow marker right from (540, 1260); a touch on the right half shows the hidden one there, pushed up.
TEST_F(WidgetWindowTest, TheJoysticksFollowTheFingers) {
  const RgbaImage still = Run("JoyStickShow", {}, 5);
  EXPECT_AT(still, 300, 400, White(got));
  EXPECT_AT(still, 420, 400, !White(got) && Far(got, kBackground));  // the ring
  EXPECT_AT(still, 540, 1260, Yellow(got));
  EXPECT_AT(still, 800, 790, !Far(got, kBackground));  // no rocker yet (only the faint touch area)

  const RgbaImage pushed = Run("JoyStickShow", "joystick_drag.input");
  EXPECT_AT(pushed, 390, 400, White(got));  // the knob 90 to the right, on the rim
  EXPECT_AT(pushed, 260, 400, !White(got) && Far(got, kBackground));
  EXPECT_AT(pushed, 540, 1260, !Yellow(got));
  int right = 0;
  for (int x = 620; x < 1000; x += 4) right += Yellow(At(pushed, x, 1260));
  EXPECT_GT(right, 5) << "the marker did not move right";
  // The rocker under the second finger (800, 700), its knob pushed up to the rim (90 above).
  EXPECT_AT(pushed, 800, 790, Near(got, (Rgb{77, 230, 102})));
  EXPECT_AT(pushed, 700, 620, Far(got, kBackground));  // its ring
}

// The planet's view (700 x 700 about the centre) shows the turning model where it lies and the window's
// background around it; a drag across it turns it.
TEST_F(WidgetWindowTest, TheModelViewShowsThePlanetAndADragTurnsIt) {
  const RgbaImage still = Run("ModelViewShow", {}, 5);
  EXPECT_AT(still, 540, 960, Far(got, kBackground));
  EXPECT_AT(still, 540 + 150, 960 - 150, Far(got, kBackground));
  EXPECT_AT(still, 540 + 320, 960 + 320, Near(got, kBackground));  // inside the view, outside the ball
  EXPECT_AT(still, 540, 1400, Near(got, kBackground));

  const RgbaImage turned = Run("ModelViewShow", "model_drag.input");
  EXPECT_AT(turned, 540 + 320, 960 + 320, Near(got, kBackground));
  int changed = 0;
  for (int dx = -200; dx <= 200; dx += 50)
    for (int dy = -200; dy <= 200; dy += 100) changed += Far(At(still, 540 + dx, 960 + dy), At(turned, 540 + dx, 960 + dy));
  EXPECT_GT(changed, 10) << "the planet did not turn";
}

}  // namespace
