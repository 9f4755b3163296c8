/*
 * Computes each planet's picture from a colour function that maps a unit direction from the ball's
 * centre to a colour, built mostly from seeded lattice noise. Surface evaluates that function once
 * per texel; SelectionPicture takes the finished texture, reads it back through Sample and shades
 * it with Ball, so Surface has to run first. CutinSheet draws its frames one by one on a clear
 * scratch picture and copies them side by side. Drawing goes through Over, which blends and clips,
 * while Put and Get index pixels directly. The only lasting state is constants and tables built on
 * first use.
 */
#include "planet_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace planet_art {
namespace {

constexpr float kPi = 3.14159265358979f;

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector has no direction, so it yields +z instead of dividing by zero.
V3 Normalized(V3 a) {
  const float m = std::sqrt(Dot(a, a));
  return m > 0 ? a * (1 / m) : V3{0, 0, 1};
}

// Colours are linear 0..1 with an alpha.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
// Clamping t lets callers pass sums that overshoot 0..1 without leaving the range between the two
// colours.
Rgba Mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba Scaled(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Rises from 0 at e0 to 1 at e1 with flat ends: Smooth(0.40, 0.53, 0.465) has t = 0.5 and gives
// 0.5. The two edges must differ, as their distance is the divisor.
float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// ---- noise: smooth value noise over a hashed integer lattice, and its sum over octaves ----

std::uint32_t Hash(int x, int y, int z, std::uint32_t seed) {
  // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way. The
  // rotations between the steps make the order of x, y and z matter, so swapped coordinates do not
  // simply cancel.
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}
// Keeps 24 bits, which a float holds exactly, so the result spans 0 to 1 with both ends included.
float Lattice(int x, int y, int z, std::uint32_t seed) { return static_cast<float>(Hash(x, y, z, seed) & 0xFFFFFF) / 16777215.0f; }

float Noise(V3 p, std::uint32_t seed) {
  // floor, not a plain cast, keeps cells even across zero: -0.3 falls in cell -1 with fraction
  // 0.7, where a cast would give cell 0.
  const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  // The curve's slope and curvature are zero at 0 and 1, so neighbouring cells join without
  // visible creases.
  auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const float u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  // Blends the cell's eight corners along x first, then y, then z. The two digits in each name are
  // the y and z offsets.
  const float x00 = lerp(Lattice(x, y, z, seed), Lattice(x + 1, y, z, seed), u);
  const float x10 = lerp(Lattice(x, y + 1, z, seed), Lattice(x + 1, y + 1, z, seed), u);
  const float x01 = lerp(Lattice(x, y, z + 1, seed), Lattice(x + 1, y, z + 1, seed), u);
  const float x11 = lerp(Lattice(x, y + 1, z + 1, seed), Lattice(x + 1, y + 1, z + 1, seed), u);
  return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

// 0..1, about 0.5 on average.
float Fbm(V3 p, int octaves, std::uint32_t seed) {
  // Each octave has half the weight of the one before. Three octaves weigh 0.5 + 0.25 + 0.125 =
  // 0.875, and dividing by that total keeps the result in 0..1. At least one octave is needed, or
  // the division is 0 / 0.
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // A seed of its own keeps an octave from being a shrunken copy of the last one.
    sum += Noise(p, seed + static_cast<std::uint32_t>(i) * 101u) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    // Slightly more than doubling keeps the lattice lines of successive octaves from falling on
    // each other.
    p = p * 2.03f;
  }
  return sum / total;
}

// A few pseudo-random numbers in 0..1 from a seed.
float Rand(std::uint32_t seed, int i) { return Lattice(i, 7, 13, seed); }

// Rounding can push y of a unit vector just past 1, where asin would return NaN.
float Latitude(V3 d) { return std::asin(std::clamp(d.y, -1.0f, 1.0f)); }
// Zero at +z and a quarter turn at +x; the jump between pi and -pi lies at -z, the side the camera
// sees.
float Longitude(V3 d) { return std::atan2(d.x, d.z); }

// ---- the planets: a colour for each direction from the centre ----

Rgba Earth(V3 d) {
  const float h = Fbm(d * 1.8f + V3{3, 1, 7}, 6, 11);
  // 0 at the equator, 1 at either pole.
  const float lat = std::fabs(Latitude(d)) / (kPi / 2);
  Rgba c;
  // Height below 0.53 is sea. The shallow ramp ends at the same value, so the water has its
  // lightest colour right at the coast.
  if (h < 0.53f) {
    const Rgba deep{0.03f, 0.12f, 0.38f}, shallow{0.08f, 0.33f, 0.62f};
    c = Mix(deep, shallow, Smooth(0.40f, 0.53f, h));
  } else {
    const float dry = Fbm(d * 3.5f + V3{9, 2, 4}, 4, 23);
    const Rgba green{0.16f, 0.42f, 0.14f}, brown{0.55f, 0.44f, 0.27f}, sand{0.78f, 0.68f, 0.45f};
    // Nearness to the equator adds up to 0.12 to the dryness, and the sand below fades out
    // entirely towards the poles.
    c = Mix(green, brown, Smooth(0.5f, 0.68f, dry + (1 - lat) * 0.12f));
    c = Mix(c, sand, Smooth(0.62f, 0.75f, dry) * (1 - lat));
    c = Mix(c, Rgba{0.45f, 0.42f, 0.38f}, Smooth(0.66f, 0.76f, h));  // mountains
  }
  // Noise moves the ice edge by up to 0.06 either way, so it is ragged instead of a circle of
  // latitude. Ice goes on after land and sea to cover both, and cloud goes on last.
  const float ice = Smooth(0.78f, 0.84f, lat + (Fbm(d * 4, 3, 31) - 0.5f) * 0.12f);
  c = Mix(c, Rgba{0.93f, 0.95f, 0.98f}, ice);
  // The larger factor on y makes the noise change faster from north to south, which draws the
  // clouds out along the parallels.
  const float cloud = Smooth(0.56f, 0.74f, Fbm(V3{d.x * 2.5f, d.y * 4.0f, d.z * 2.5f} + V3{40, 0, 5}, 5, 47));
  return Mix(c, Rgba{1, 1, 1}, cloud * 0.85f);
}

Rgba Venus(V3 d) {
  const float swirl = Fbm(d * 2.0f + V3{5, 5, 5}, 4, 61);
  // The swirl shifts the phase by up to 6 radians, nearly a full cycle, which bends the bands out
  // of straight parallels.
  const float bands = 0.5f + 0.5f * std::sin(Latitude(d) * 9 + swirl * 6);
  const float fine = Fbm(d * 6.0f, 4, 67);
  const Rgba dark{0.72f, 0.55f, 0.30f}, light{0.96f, 0.86f, 0.62f};
  return Mix(dark, light, bands * 0.6f + fine * 0.4f);
}

// Stripes come from a sine of latitude: `bands` = 16 over the half turn from pole to pole makes 8
// full cycles. `t` blends within each palette pair and the slower `u` blends between the pairs, so
// neighbouring cycles differ in colour.
Rgba BandedGiant(V3 d, const std::array<Rgba, 4>& palette, float bands, float turbulence, std::uint32_t seed) {
  const float lat = Latitude(d);
  // Centred on zero so that noise bends the stripes both ways; a turbulence of 1.2 gives at most
  // 0.6, or 3.6 radians of phase in `t`.
  const float warp = (Fbm(d * 3.0f + V3{1, 2, 3}, 5, seed) - 0.5f) * turbulence;
  const float t = 0.5f + 0.5f * std::sin(lat * bands + warp * 6);
  const float u = 0.5f + 0.5f * std::sin(lat * bands * 0.37f + 1.3f + warp * 3);
  Rgba c = Mix(Mix(palette[0], palette[1], t), Mix(palette[2], palette[3], t), u);
  return Scaled(c, 0.9f + 0.2f * Fbm(d * 8.0f, 3, seed + 5));
}

Rgba Jupiter(V3 d) {
  Rgba c = BandedGiant(d,
                       {Rgba{0.93f, 0.87f, 0.74f}, Rgba{0.76f, 0.58f, 0.40f}, Rgba{0.88f, 0.76f, 0.58f},
                        Rgba{0.55f, 0.38f, 0.26f}},
                       16, 1.2f, 71);
  // The great red spot, in the southern belt, facing the camera's side.
  const float lat = Latitude(d), lon = Longitude(d);
  float dlon = lon - 2.6f;
  // Takes the short way round the globe: longitude -3.0 is first -5.6 from the spot and becomes
  // about 0.68.
  dlon = std::remainder(dlon, 2 * kPi);
  // Ellipse equation: 0 at the spot's centre, 1 on an outline 0.30 radians from it in longitude
  // and 0.11 in latitude.
  const float e = (dlon / 0.30f) * (dlon / 0.30f) + ((lat + 0.38f) / 0.11f) * ((lat + 0.38f) / 0.11f);
  const float spot = 1 - Smooth(0.6f, 1.0f, e);
  // Zero at the centre and at the outline, so the pale tint forms a band between them.
  const float ring = Smooth(0.2f, 0.8f, e) * spot;
  c = Mix(c, Rgba{0.78f, 0.34f, 0.20f}, spot * 0.9f);
  return Mix(c, Rgba{0.92f, 0.75f, 0.6f}, ring * 0.5f);
}

Rgba Saturn(V3 d) {
  return BandedGiant(d,
                     {Rgba{0.93f, 0.85f, 0.62f}, Rgba{0.84f, 0.72f, 0.48f}, Rgba{0.90f, 0.80f, 0.57f},
                      Rgba{0.76f, 0.64f, 0.42f}},
                     12, 0.4f, 73);
}

Rgba Uranus(V3 d) {
  const float lat = Latitude(d);
  const float t = 0.5f + 0.5f * std::sin(lat * 10 + (Fbm(d * 2.0f, 3, 79) - 0.5f));
  // Holds the mix between 0.25 and 0.75, which keeps the stripes faint.
  Rgba c = Mix(Rgba{0.55f, 0.80f, 0.84f}, Rgba{0.66f, 0.88f, 0.90f}, t * 0.5f + 0.25f);
  // Latitude keeps its sign here, so only the northern pole brightens, from 67.5 degrees up.
  return Mix(c, Rgba{0.80f, 0.94f, 0.95f}, Smooth(0.75f, 1.0f, lat / (kPi / 2)) * 0.6f);
}

Rgba Neptune(V3 d) {
  Rgba c = BandedGiant(d,
                       {Rgba{0.22f, 0.38f, 0.88f}, Rgba{0.14f, 0.28f, 0.72f}, Rgba{0.26f, 0.45f, 0.92f},
                        Rgba{0.12f, 0.22f, 0.62f}},
                       10, 0.8f, 83);
  const float lat = Latitude(d), lon = Longitude(d);
  // This spot reaches longitude 2.9 + 0.32 = 3.22, past pi, so the wrap is needed: without it the
  // part beyond the seam would be cut off.
  const float dlon = std::remainder(lon - 2.9f, 2 * kPi);
  const float e = (dlon / 0.32f) * (dlon / 0.32f) + ((lat + 0.35f) / 0.13f) * ((lat + 0.35f) / 0.13f);
  c = Mix(c, Rgba{0.06f, 0.10f, 0.35f}, (1 - Smooth(0.5f, 1.0f, e)) * 0.9f);
  // Bright streaks of high cloud.
  const float streak = Smooth(0.62f, 0.75f, Fbm(V3{d.x * 2, d.y * 14, d.z * 2} + V3{3, 0, 3}, 4, 89));
  return Mix(c, Rgba{0.85f, 0.9f, 1.0f}, streak * 0.8f);
}

// A round mark on the unit sphere; `centre` has to be a unit vector because Cratered takes the
// angle from a dot product.
struct Crater {
  V3 centre;
  float radius;  // as an angle
};
std::vector<Crater> Craters(std::uint32_t seed, int count, float largest) {
  std::vector<Crater> out;
  for (int i = 0; i < count; ++i) {
    // Each crater uses three numbers in a row, so crater 2 takes 6, 7 and 8. Uniform height and
    // uniform angle spread centres evenly over the sphere's area, without crowding at the poles.
    const float z = Rand(seed, i * 3) * 2 - 1, a = Rand(seed, i * 3 + 1) * 2 * kPi;
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const float size = Rand(seed, i * 3 + 2);
    // Cubing makes small craters common: a draw of 0.5 gives 0.15 + 0.85 * 0.125, about 0.26 of
    // the largest. The 0.15 floor keeps the radius above zero, which Cratered divides by.
    out.push_back({V3{r * std::cos(a), z, r * std::sin(a)}, largest * (0.15f + 0.85f * size * size * size)});
  }
  return out;
}

// Darker floors with bright rims, over a grey base.
Rgba Cratered(V3 d, const std::vector<Crater>& craters, Rgba base, Rgba dark, std::uint32_t seed) {
  Rgba c = Mix(dark, base, Fbm(d * 3.0f, 5, seed));
  c = Scaled(c, 0.85f + 0.3f * Fbm(d * 12.0f, 3, seed + 3));
  // Craters apply in list order, so a later one shades over an earlier one where they overlap.
  for (const Crater& k : craters) {
    const float angle = std::acos(std::clamp(Dot(d, k.centre), -1.0f, 1.0f));
    // The rim's tint ends at 1.09 radii, so this early exit drops nothing visible.
    if (angle > k.radius * 1.3f) continue;
    const float t = angle / k.radius;
    // Brightness runs from 0.72 at the centre to 0.92 at the edge.
    if (t < 1) c = Scaled(c, 0.72f + 0.2f * t * t);                                   // the bowl, deepest inside
    c = Mix(c, Scaled(base, 1.15f), (1 - Smooth(0, 0.07f, std::fabs(t - 1.02f))) * 0.35f);  // a thin raised rim
  }
  return c;
}

Rgba Mercury(V3 d) {
  // Built once, on the first call; this function runs for each of the texture's 524288 texels, so
  // rebuilding the list there would be very slow.
  static const std::vector<Crater> craters = Craters(97, 140, 0.32f);
  return Cratered(d, craters, Rgba{0.62f, 0.60f, 0.57f}, Rgba{0.36f, 0.34f, 0.32f}, 101);
}

Rgba Mars(V3 d) {
  const float h = Fbm(d * 2.2f + V3{2, 8, 1}, 6, 103);
  Rgba c = Mix(Rgba{0.42f, 0.18f, 0.09f}, Rgba{0.80f, 0.42f, 0.22f}, Smooth(0.38f, 0.62f, h));
  c = Mix(c, Rgba{0.86f, 0.58f, 0.38f}, Smooth(0.62f, 0.75f, Fbm(d * 5.0f, 3, 107)) * 0.5f);
  const float lat = std::fabs(Latitude(d)) / (kPi / 2);
  // The caps start nearer the pole than Earth's ice, and noise shifts their edge by up to 0.03.
  return Mix(c, Rgba{0.95f, 0.93f, 0.9f}, Smooth(0.86f, 0.9f, lat + (Fbm(d * 5, 3, 109) - 0.5f) * 0.06f));
}

using SurfaceFn = Rgba (*)(V3);
// Matches the names that Planets() builds. A planet added there needs a line here too, or its
// surface comes out empty.
SurfaceFn SurfaceOf(const std::string& planet) {
  if (planet == "PlanetEarth") return Earth;
  if (planet == "PlanetJinXing") return Venus;
  if (planet == "PlanetMuXing") return Jupiter;
  if (planet == "PlanetShuiXing") return Mercury;
  if (planet == "PlanetHuoXing") return Mars;
  if (planet == "PlanetTuXing") return Saturn;
  if (planet == "PlanetTianWangXing") return Uranus;
  if (planet == "PlanetHaiWangXing") return Neptune;
  return nullptr;
}

// Clamping before the cast makes over-bright colours saturate at 255 instead of wrapping round to
// dark values.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Replaces the pixel without blending or a bounds check, so x and y must lie inside the picture.
void Put(Picture& p, int x, int y, Rgba c) {
  std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  px[0] = Byte(c.r), px[1] = Byte(c.g), px[2] = Byte(c.b), px[3] = Byte(c.a);
}

Rgba Get(const Picture& p, int x, int y) {
  const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

// The surface at a direction, read back from its texture with the sphere's mapping (bilinear, wrapping in u).
Rgba Sample(const Picture& surface, V3 d) {
  const float u = 0.5f + Longitude(d) / (2 * kPi), v = 0.5f + Latitude(d) / kPi;
  // Texel centres lie at half positions, hence the 0.5; v grows upwards while rows run down, hence
  // 1 - v. On a 1024-wide surface u = 0.5 gives 511.5, an even blend of columns 511 and 512.
  const float fx = u * surface.width - 0.5f, fy = (1 - v) * surface.height - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  auto at = [&](int x, int y) {
    // The % operator keeps the sign, so the width is added before the second one: column -1
    // becomes 1023. Rows do not wrap; they stop at the poles.
    x = ((x % surface.width) + surface.width) % surface.width;
    y = std::clamp(y, 0, surface.height - 1);
    return Get(surface, x, y);
  };
  return Mix(Mix(at(x0, y0), at(x0 + 1, y0), tx), Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// Alpha compositing of `c` over what is at (x, y).
void Over(Picture& p, int x, int y, Rgba c) {
  // Clipping here lets the drawing functions run past the picture's edges.
  if (x < 0 || y < 0 || x >= p.width || y >= p.height || c.a <= 0) return;
  const Rgba d = Get(p, x, y);
  // Colours are stored without their alpha multiplied in, so the weighted sum is divided by the
  // new alpha. Half-opaque red on a clear pixel therefore stays full red at alpha 0.5 instead of
  // darkening.
  const float a = c.a + d.a * (1 - c.a);
  if (a <= 0) return;
  Put(p, x, y,
      {(c.r * c.a + d.r * d.a * (1 - c.a)) / a, (c.g * c.a + d.g * d.a * (1 - c.a)) / a,
       (c.b * c.a + d.b * d.a * (1 - c.a)) / a, a});
}

// All zero means fully transparent, so only what is drawn shows.
Picture Blank(int w, int h) {
  Picture p;
  p.width = w, p.height = h;
  p.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  return p;
}

// The light of the game's lit shader: from the upper right, in front.
const V3 kLight = Normalized(V3{0.35f, 0.75f, -0.56f});

// A ball of radius `r` (pixels) about (cx, cy), seen from the camera's side (-z), coloured by `surface` and lit,
// its edge smoothed over a pixel. `front` turns the ball about its axis before it is seen.
void Ball(Picture& p, float cx, float cy, float r, float front, const std::function<Rgba(V3)>& surface,
          const std::function<bool(int, int)>& skip = {}) {
  const float c = std::cos(front), s = std::sin(front);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (skip && skip(x, y)) continue;
      // Pixel centre in units of the radius, with y turned to point up.
      const float sx = (x + 0.5f - cx) / r, sy = (cy - (y + 0.5f)) / r;
      const float rr = sx * sx + sy * sy;
      if (rr > 1.05f) continue;
      // Coverage is 0.5 exactly on the outline and reaches 1 half a pixel inside it.
      const float edge = std::clamp((1 - std::sqrt(rr)) * r + 0.5f, 0.0f, 1.0f);
      // z is negative because the visible half faces the camera at -z; max guards the root for
      // edge pixels just outside the circle.
      const V3 n{sx, sy, -std::sqrt(std::max(0.0f, 1 - rr))};
      const V3 turned{n.x * c + n.z * s, n.y, -n.x * s + n.z * c};
      // The turned direction picks the colour but the unturned normal takes the light, so the
      // light stays put while the ball spins. Brightness runs from 0.35 in shadow to 1 facing the
      // light.
      Rgba col = Scaled(surface(turned), 0.35f + 0.65f * std::max(Dot(n, kLight), 0.0f));
      col.a = edge;
      Over(p, x, y, col);
    }
}

// ---- cut-in drawing ----

void Disc(Picture& p, float cx, float cy, float r, Rgba c) {
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      Rgba k = c;
      // Softens the outline over one pixel, as Ball does.
      k.a *= std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      Over(p, x, y, k);
    }
}

// A streak from (x0, y0) (its head, `width` wide, colour `head`) fading to nothing at (x1, y1).
void Streak(Picture& p, float x0, float y0, float x1, float y1, float width, Rgba head) {
  const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  // Head and tail in the same place give no direction, and len2 is a divisor below.
  if (len2 <= 0) return;
  const int minx = static_cast<int>(std::min(x0, x1) - width), maxx = static_cast<int>(std::max(x0, x1) + width);
  const int miny = static_cast<int>(std::min(y0, y1) - width), maxy = static_cast<int>(std::max(y0, y1) + width);
  for (int y = miny; y <= maxy; ++y)
    for (int x = minx; x <= maxx; ++x) {
      const float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // Position along the streak, 0 at the head and 1 at the tail. Clamping makes points ahead of
      // the head measure to the head itself, which rounds it off.
      const float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
      const float d = std::hypot(px - dx * t, py - dy * t);
      // Half the width at this point: a 40-pixel streak has 20.5 at the head and 10.5 midway. The
      // alpha falls with t as well.
      const float w = width * (1 - t) * 0.5f + 0.5f;
      Rgba k = head;
      k.a *= std::clamp(w - d + 0.5f, 0.0f, 1.0f) * (1 - t);
      Over(p, x, y, k);
    }
}

// A convex polygon, filled.
void Polygon(Picture& p, const std::vector<std::array<float, 2>>& pts, Rgba c) {
  // An empty list leaves the minimum above the maximum, so nothing is drawn.
  float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
  for (auto& q : pts) minx = std::min(minx, q[0]), maxx = std::max(maxx, q[0]), miny = std::min(miny, q[1]), maxy = std::max(maxy, q[1]);
  for (int y = static_cast<int>(miny); y <= static_cast<int>(maxy); ++y)
    for (int x = static_cast<int>(minx); x <= static_cast<int>(maxx); ++x) {
      bool inside = true;
      const float px = x + 0.5f, py = y + 0.5f;
      float sign = 0;
      for (std::size_t i = 0; i < pts.size() && inside; ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        // The sign tells which side of the edge the pixel centre is on. Inside a convex shape the
        // signs agree for all edges, so either winding works; a zero lies on the edge's line and
        // decides nothing.
        const float cross = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        if (cross != 0) {
          if (sign == 0) sign = cross;
          else if ((cross > 0) != (sign > 0)) inside = false;
        }
      }
      if (inside) Over(p, x, y, c);
    }
}

Rgba Rock(V3 d) {
  // Few but large craters, up to half a radian, so they still read on a small ball.
  static const std::vector<Crater> craters = Craters(131, 12, 0.5f);
  return Cratered(d, craters, Rgba{0.55f, 0.47f, 0.40f}, Rgba{0.30f, 0.25f, 0.21f}, 137);
}
Rgba MoonFace(V3 d) {
  static const std::vector<Crater> craters = Craters(139, 40, 0.45f);
  return Cratered(d, craters, Rgba{0.86f, 0.86f, 0.84f}, Rgba{0.55f, 0.55f, 0.56f}, 149);
}

// How much of the clip shows at time t (0..1): in quickly, out at the end.
float Presence(float t) { return Smooth(0, 0.15f, t) * (1 - Smooth(0.8f, 1.0f, t)); }

void DrawCutinFrame(Picture& p, int ox, const std::string& clip, float t) {
  const float S = static_cast<float>(kCutinFrame);
  const float a = Presence(t);
  // A scratch frame lets overlapping shapes blend with each other first, so the fade then applies
  // once to the whole. A clip name that matches no branch leaves it clear.
  Picture f = Blank(kCutinFrame, kCutinFrame);
  const Rgba fire{1.0f, 0.62f, 0.15f, 0.9f}, glow{1.0f, 0.9f, 0.5f, 0.6f};
  if (clip == "cutin2") {  // a falling stone, from the upper right down to the left
    const float x = S * (0.85f - 0.45f * t), y = S * (0.15f + 0.45f * t), r = S * (0.12f + 0.08f * t);
    // Drawn before the ball so that the stone covers the streak's head; the tail points up and
    // right, back along the fall.
    Streak(f, x, y, x + S * 0.5f, y - S * 0.5f, r * 1.8f, fire);
    Ball(f, x, y, r, t * 2, Rock);
  } else if (clip == "cutin3") {  // a missile sweeping in from the left
    // The flight ends at t = 0.7, after which the missile holds its place while the clip fades.
    const float x = S * (0.1f + 0.55f * Smooth(0, 0.7f, t)), y = S * 0.5f, len = S * 0.42f, w = S * 0.09f;
    Streak(f, x - len * 0.5f, y, x - len * 0.5f - S * 0.35f, y, w * 1.6f, fire);
    Polygon(f, {{x - len * 0.5f, y - w}, {x + len * 0.3f, y - w}, {x + len * 0.3f, y + w}, {x - len * 0.5f, y + w}},
            Rgba{0.92f, 0.92f, 0.94f});
    Polygon(f, {{x + len * 0.3f, y - w}, {x + len * 0.55f, y}, {x + len * 0.3f, y + w}}, Rgba{0.85f, 0.12f, 0.10f});
    Polygon(f, {{x - len * 0.5f, y - w}, {x - len * 0.3f, y - w}, {x - len * 0.55f, y - w * 2.4f}}, Rgba{0.85f, 0.12f, 0.10f});
    Polygon(f, {{x - len * 0.5f, y + w}, {x - len * 0.55f, y + w * 2.4f}, {x - len * 0.3f, y + w}}, Rgba{0.85f, 0.12f, 0.10f});
  } else if (clip == "cutin1") {  // the moon, rising and growing
    const float r = S * (0.18f + 0.2f * Smooth(0, 0.8f, t));
    Disc(f, S * 0.5f, S * (0.62f - 0.12f * t), r * 1.25f, Rgba{0.8f, 0.85f, 1.0f, 0.25f});
    Ball(f, S * 0.5f, S * (0.62f - 0.12f * t), r, 0.6f + t, MoonFace);
  } else if (clip == "cutin4") {  // the laser: a beam that widens across the frame
    // Half-width of the main beam, growing from about 5 to 36 pixels. The layers go from the wide
    // faint one to the narrow white core, so each stays visible round the next.
    const float w = S * (0.02f + 0.12f * Smooth(0, 0.6f, t)), y = S * 0.5f;
    Polygon(f, {{0, y - w * 2}, {S, y - w * 2}, {S, y + w * 2}, {0, y + w * 2}}, Rgba{0.2f, 0.8f, 1.0f, 0.35f});
    Polygon(f, {{0, y - w}, {S, y - w}, {S, y + w}, {0, y + w}}, Rgba{0.5f, 0.95f, 1.0f, 0.9f});
    Polygon(f, {{0, y - w * 0.35f}, {S, y - w * 0.35f}, {S, y + w * 0.35f}, {0, y + w * 0.35f}}, Rgba{1, 1, 1, 1});
    Disc(f, S * 0.15f, y, w * 2.5f, glow);
  } else if (clip == "cutin5") {  // a shower of stones
    for (int i = 0; i < 6; ++i) {
      // Later stones start later but finish together: stone 5 has lag 0.4, so at t = 0.7 it is
      // halfway. Before its start it waits at its first position.
      const float lag = i * 0.08f;
      const float u = std::clamp((t - lag) / (1 - lag), 0.0f, 1.0f);
      const float x = S * (0.95f - 0.12f * i - 0.5f * u), y = S * (0.05f + 0.1f * (i % 3) + 0.6f * u);
      const float r = S * (0.035f + 0.012f * (i % 3));
      Streak(f, x, y, x + S * 0.3f, y - S * 0.3f, r * 1.8f, fire);
      Ball(f, x, y, r, static_cast<float>(i), Rock);
    }
  }
  for (int y = 0; y < kCutinFrame; ++y)
    for (int x = 0; x < kCutinFrame; ++x) {
      Rgba c = Get(f, x, y);
      // Only alpha is scaled, so colours do not darken as the clip fades.
      c.a *= a;
      Put(p, ox + x, y, c);
    }
}

}  // namespace

const std::vector<PlanetArt>& Planets() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<PlanetArt> planets = [] {
    std::vector<PlanetArt> out;
    // One suffix makes all three strings, which keeps the name and both paths in step.
    for (const char* n : {"Earth", "JinXing", "MuXing", "ShuiXing", "HuoXing", "TuXing", "TianWangXing", "HaiWangXing"})
      out.push_back({std::string("Planet") + n, std::string("Textures/Planets/Surface") + n,
                     std::string("Textures/SelectPlanet/SelectPlanet") + n});
    return out;
  }();
  return planets;
}

const std::vector<CutinArt>& Cutins() {
  // The first string is what DrawCutinFrame compares to choose its drawing, so the two must match
  // exactly.
  static const std::vector<CutinArt> cutins = {
      {"cutin1", "Textures/Cutins/CutinMoon", 6},       {"cutin2", "Textures/Cutins/CutinFallingStone", 6},
      {"cutin3", "Textures/Cutins/CutinMissile", 6},    {"cutin4", "Textures/Cutins/CutinLaser", 6},
      {"cutin5", "Textures/Cutins/CutinFallingStones", 6},
  };
  return cutins;
}

Picture Surface(const std::string& planet) {
  const SurfaceFn fn = SurfaceOf(planet);
  if (!fn) return {};
  Picture p = Blank(kSurfaceWidth, kSurfaceHeight);
  for (int y = 0; y < p.height; ++y) {
    // Taken at the row's centre, from north at the top to south at the bottom.
    const float lat = (0.5f - (y + 0.5f) / p.height) * kPi;
    for (int x = 0; x < p.width; ++x) {
      const float lon = ((x + 0.5f) / p.width - 0.5f) * 2 * kPi;
      // Exact inverse of Latitude and Longitude, so Sample finds the same texel again for this
      // direction.
      const V3 d{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
      Rgba c = fn(d);
      c.a = 1;
      Put(p, x, y, c);
    }
  }
  return p;
}

Picture SelectionPicture(const std::string& planet, const Picture& surface) {
  Picture p = Blank(kPictureSize, kPictureSize);
  // Sample takes columns modulo the width, so an empty surface must not reach it; the result is a
  // clear picture.
  if (surface.width <= 0) return p;
  const float size = static_cast<float>(kPictureSize), centre = size * 0.5f;
  // The face the camera sees in play: the ball's -z side.
  auto read = [&](V3 d) { return Sample(surface, d); };
  if (planet != "PlanetTuXing") {
    Ball(p, centre, centre, size * 0.46f, 0, read);
    return p;
  }
  // The ringed planet: the ring's far half behind the ball, its near half in front.
  const float r = size * 0.24f, tilt = -0.35f, flat = 0.28f;
  const float ct = std::cos(tilt), st = std::sin(tilt);
  auto ring = [&](int x, int y, bool near_half) -> Rgba {
    const float dx = x + 0.5f - centre, dy = y + 0.5f - centre;
    // Undoes the tilt, then stretches the flattened axis, so the ring's ellipse becomes a circle
    // that can be tested by radius.
    const float rx = dx * ct + dy * st, ry = (-dx * st + dy * ct) / flat;
    // Each pixel belongs to one half only, so the two passes never blend the ring twice. Positive
    // ry is the lower, nearer half.
    if ((ry > 0) != near_half) return {0, 0, 0, 0};
    const float q = std::hypot(rx, ry) / r;
    // Distances are in ball radii. The outer edge at 2.05 * 122.88 is about 252 pixels, just
    // inside the 256 from centre to border.
    if (q < 1.25f || q > 2.05f) return {0, 0, 0, 0};
    const float bands = 0.6f + 0.4f * std::sin(q * 38) * std::sin(q * 11);
    Rgba c = Mix(Rgba{0.62f, 0.54f, 0.40f}, Rgba{0.93f, 0.85f, 0.66f}, bands);
    // A narrow gap is nearly clear, and both borders fade instead of ending sharply.
    c.a = (q > 1.62f && q < 1.68f ? 0.15f : 0.9f) * Smooth(1.25f, 1.3f, q) * (1 - Smooth(2.0f, 2.05f, q));
    return c;
  };
  // The order gives the depth: far half, ball, near half.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) Over(p, x, y, ring(x, y, false));
  Ball(p, centre, centre, r, 0, read);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) Over(p, x, y, ring(x, y, true));
  return p;
}

Picture CutinSheet(const CutinArt& cutin) {
  const int frames = std::max(cutin.frames, 1);
  Picture p = Blank(kCutinFrame * frames, kCutinFrame);
  // Frames are taken at the middle of their time slots: six give 1/12, 3/12 up to 11/12. At 0 and
  // 1 Presence is zero, so the end frames would be blank.
  for (int i = 0; i < frames; ++i)
    DrawCutinFrame(p, i * kCutinFrame, cutin.clip, (static_cast<float>(i) + 0.5f) / static_cast<float>(frames));
  return p;
}

bool Differs(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return true;
  std::size_t off = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    int worst = 0;
    // A pixel counts once, by its worst channel, however many channels are off.
    for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
    off += worst > 3;
  }
  // Kept in integers by multiplying out: of 524288 pixels, 1572 may be off and 1573 count as
  // different. Two empty pictures are equal.
  return off * 1000 > a.rgba.size() / 4 * 3;  // more than 3 pixels in a thousand
}

}  // namespace planet_art
