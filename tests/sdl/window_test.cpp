// The game in its window under a (virtual) display: it runs, saves screenshots, and the pixels show what the
// scene puts where. Run by run_windowed.sh, which supplies the display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/gui.h"
#include "engine/material.h"
#include "engine/mesh_renderer.h"
#include "engine/render_texture.h"
#include "engine/scene_object.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/image_decode.h"
#include "engine/world.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::sdl::RgbaImage;

struct Rgb {
  int r, g, b;
};

class WindowTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;

  // Runs the game for `frames` frames in a 540 x 960 window (half the 1080 x 1920 screen); the exit code.
  int RunGame(const std::string& args, const std::string& shot) {
    const std::string command = std::string("'") + PLANET_BINARY + "' --window 540x960 --data-root '" +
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
  static bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }
};

#define EXPECT_COLOR(image, x, y, expected)                                                      \
  do {                                                                                           \
    const Rgb got = At(image, x, y);                                                             \
    EXPECT_TRUE(Near(got, expected)) << "at (" << (x) << ", " << (y) << "): " << got.r << " " << got.g << " " \
                                     << got.b;                                                   \
  } while (0)

TEST_F(WindowTest, CanvasElementsLandWhereTheSceneLaysThemOut) {
  const std::string shot = (dir.Path() / "draw.png").string();
  ASSERT_EQ(RunGame(std::string("--frames 2 --scene DrawCheck --assets '") + FIXTURE_ASSETS + "'", shot), 0) << Log();
  EXPECT_NE(Log().find("screenshot of frame 2 saved"), std::string::npos) << Log();
  const RgbaImage image = Load(shot);
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  const Rgb background{26, 26, 77}, red{255, 0, 0}, yellow{255, 255, 0}, blue{0, 0, 255}, green{0, 255, 0};
  EXPECT_COLOR(image, 270, 300, background);
  // Bottom-left: the red box, with the later canvas's yellow box over part of it.
  EXPECT_COLOR(image, 60, 900, red);
  EXPECT_COLOR(image, 125, 835, yellow);
  EXPECT_COLOR(image, 190, 770, yellow);
  EXPECT_COLOR(image, 240, 900, background);
  // Top-left: the raw image, its texture's top half at the top.
  EXPECT_COLOR(image, 125, 70, (Rgb{255, 0, 255}));
  EXPECT_COLOR(image, 125, 180, (Rgb{0, 255, 255}));
  // Bottom-right: the masked window clips its child at its own right edge.
  EXPECT_COLOR(image, 370, 780, blue);
  EXPECT_COLOR(image, 450, 880, green);
  EXPECT_COLOR(image, 505, 880, background);

  // The Chinese label in the middle leaves white ink, and only there.
  int ink = 0, stray = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = At(image, x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) (y > 400 && y < 560 && x > 40 && x < 500 ? ink : stray)++;
    }
  EXPECT_GT(ink, 2000) << "no CJK text drawn (is fonts-wqy-microhei installed?)";
  EXPECT_EQ(stray, 0);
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

TEST_F(WindowTest, PlanetIsDrawnLitWithItsMarker) {
  const std::string shot = (dir.Path() / "planet.png").string();
  ASSERT_EQ(RunGame(std::string("--frames 2 --scene PlanetCheck --assets '") + FIXTURE_ASSETS + "'", shot), 0)
      << Log();
  const RgbaImage image = Load(shot);
  ASSERT_EQ(image.width, 540);
  // The planet covers the centre, in its blue, lit: brighter towards the light (upper right).
  const Rgb centre = At(image, 270, 480);
  EXPECT_GT(centre.b, 100);
  EXPECT_GT(centre.b, centre.r + 50);
  EXPECT_GT(At(image, 380, 380).b, At(image, 160, 600).b);
  // The marker: red around the world point (10, 10, -14.1), which the camera sees up and to the right.
  EXPECT_COLOR(image, 419, 331, (Rgb{255, 0, 0}));
  // Space around it is the camera's black background.
  EXPECT_COLOR(image, 10, 10, (Rgb{0, 0, 0}));
  EXPECT_COLOR(image, 530, 950, (Rgb{0, 0, 0}));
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
