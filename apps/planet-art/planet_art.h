#pragma once
// The game's generated pictures: a surface texture for each of the eight planets, the selection picture of
// each (its planet drawn as a lit ball from that same texture), and the five weapon cut-in clips (short
// image animations, their frames side by side in one sheet).
//
// Everything is computed from fixed seeds with plain float arithmetic, so a run writes the same pictures
// (up to a rounding step here and there between compilers, which `Differs` allows for).
//
// Surface textures are equirectangular, north at the top, and use the mapping of the engine's sphere:
// u = 0.5 + atan2(x, z) / 2 pi, v = 0.5 + asin(y) / pi (v up), so the ball in play and the selection picture
// show the same face for the same direction.

#include <cstdint>
#include <string>
#include <vector>

namespace planet_art {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

struct PlanetArt {
  std::string name;     // the planet's template name: "PlanetEarth", ...
  std::string surface;  // resource path of its surface texture, without extension
  std::string picture;  // resource path of its selection picture
};
// The eight planets in the order of their kinds.
const std::vector<PlanetArt>& Planets();

struct CutinArt {
  std::string clip;   // the clip name the play window plays: "cutin1" ... "cutin5"
  std::string sheet;  // resource path of its sheet of frames
  int frames = 6;
};
const std::vector<CutinArt>& Cutins();

constexpr int kSurfaceWidth = 1024, kSurfaceHeight = 512;
constexpr int kPictureSize = 512;
constexpr int kCutinFrame = 256;

// The surface texture of a planet by its template name; an empty picture for an unknown name.
Picture Surface(const std::string& planet);
// The selection picture made from `surface` (a ball lit from the upper right on a clear background; the ringed
// planet with its rings).
Picture SelectionPicture(const std::string& planet, const Picture& surface);
// A cut-in clip's sheet: `frames` frames of kCutinFrame x kCutinFrame side by side.
Picture CutinSheet(const CutinArt& cutin);

// True when two pictures differ by more than rounding: other sizes, or more than a few pixels in a thousand
// off by more than a few steps.
bool Differs(const Picture& a, const Picture& b);

}  // namespace planet_art
