// planet-art: writes the game's generated pictures (planet surfaces, selection pictures, weapon cut-in sheets)
// into a resources folder, or checks that the pictures there are what it would write.
//
//   planet-art write <resources-folder>   (then rewrite the manifest with bundle-tool)
//   planet-art check <resources-folder>   exit status 1 naming each picture that is missing or differs
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "planet_art.h"

namespace {

using planet_art::Picture;

struct Item {
  std::string path;  // resource path, without ".png"
  Picture picture;
};

std::vector<Item> Everything() {
  std::vector<Item> items;
  for (const auto& planet : planet_art::Planets()) {
    Picture surface = planet_art::Surface(planet.name);
    items.push_back({planet.picture, planet_art::SelectionPicture(planet.name, surface)});
    items.push_back({planet.surface, std::move(surface)});
  }
  for (const auto& cutin : planet_art::Cutins()) items.push_back({cutin.sheet, planet_art::CutinSheet(cutin)});
  return items;
}

bool Read(const std::filesystem::path& file, Picture& out) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (!data) return false;
  out.width = w, out.height = h;
  out.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "write" && mode != "check") {
    std::fprintf(stderr, "usage: planet-art write|check <resources-folder>\n");
    return 2;
  }
  const std::filesystem::path root = argv[2];
  int bad = 0;
  for (const Item& item : Everything()) {
    const std::filesystem::path file = root / (item.path + ".png");
    if (mode == "write") {
      std::filesystem::create_directories(file.parent_path());
      if (!stbi_write_png(file.string().c_str(), item.picture.width, item.picture.height, 4, item.picture.rgba.data(),
                          item.picture.width * 4)) {
        std::fprintf(stderr, "planet-art: cannot write %s\n", file.string().c_str());
        ++bad;
      } else {
        std::printf("%s\n", file.string().c_str());
      }
      continue;
    }
    Picture there;
    if (!Read(file, there)) {
      std::fprintf(stderr, "planet-art: %s is missing or unreadable\n", file.string().c_str());
      ++bad;
    } else if (planet_art::Differs(there, item.picture)) {
      std::fprintf(stderr, "planet-art: %s is not what planet-art writes (run: planet-art write %s)\n",
                   file.string().c_str(), root.string().c_str());
      ++bad;
    }
  }
  if (mode == "check" && bad == 0) std::printf("planet-art: every picture is up to date\n");
  return bad == 0 ? 0 : 1;
}
