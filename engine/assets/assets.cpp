/*
 * Turns raw bytes into typed assets and finds asset files on disk by a path without extension.
 * Resources::Load checks the path, resolves its folders, lists the files that match the last step
 * and hands their bytes to MakeAsset, which builds the object for the given kind. Asset bundles
 * feed their entries through the same MakeAsset, so both sources accept the same data. The image
 * and audio readers look at headers and chunk structure, without decoding pixels or samples.
 */
#include "engine/assets/assets.h"

#include <boost/json/parse.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/application.h"
#include "engine/assets/asset_bundle.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/scene/scene_file.h"

namespace engine {
namespace json = boost::json;

namespace {

// Plain relative steps only: no root, no "." or "..", no empty step, no back slash, no NUL.
bool IsSafeRelative(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The test is <= so that the empty step after a trailing slash is seen: for "a/b/" the start
  // reaches 4, equal to the size, and the path is refused. For "a/b" it ends at 4, past the size
  // of 3.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

// PNG stores its numbers high byte first, WAV low byte first, hence this reader and the two below.
// None of them checks bounds: the caller must know that all the bytes from `at` on are there.
std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}
std::uint32_t ReadLittle32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t ReadLittle16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}


// An empty optional means that the file could not be read; a file without content gives an empty
// string.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

struct Candidate {
  std::filesystem::path file;
  AssetKind kind;
};

// The files in `folder` whose name without extension is `stem` and whose extension names a kind, in name order;
// exact matches first, then matches that differ only in letter case.
std::vector<Candidate> FindFiles(const std::filesystem::path& folder, std::string_view stem) {
  std::vector<Candidate> exact, loose;
  std::error_code ec;
  std::string want = Lower(stem);
  // The error-code forms make a missing or unreadable folder end the loop instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const auto& p = it->path();
    auto kind = AssetKindForExtension(p.extension().string());
    if (!kind) continue;
    auto s = p.stem().string();
    if (s == stem) exact.push_back({p, *kind});
    else if (Lower(s) == want) loose.push_back({p, *kind});
  }
  // Directory order is unspecified, so sorting makes the choice repeatable: of gold.txt and
  // gold.png, the .png is tried first.
  auto by_name = [](const Candidate& a, const Candidate& b) { return a.file.filename() < b.file.filename(); };
  std::sort(exact.begin(), exact.end(), by_name);
  std::sort(loose.begin(), loose.end(), by_name);
  exact.insert(exact.end(), loose.begin(), loose.end());
  return exact;
}

// The folder of a relative path, each step matched exactly first and then without regard to case.
std::optional<std::filesystem::path> FindFolder(const std::filesystem::path& root, std::string_view relative) {
  std::filesystem::path at = root;
  std::error_code ec;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    // The last step has no slash after it and names the file, so it is not looked up here:
    // "ui/icons/gold" resolves ui and icons.
    if (end == std::string_view::npos) break;
    std::string step(relative.substr(start, end - start));
    start = end + 1;
    if (std::filesystem::is_directory(at / step, ec)) {
      at /= step;
      continue;
    }
    bool found = false;
    // Reached when the exact name is not a folder. The path goes on with the spelling found on
    // disk, which matters on case-sensitive file systems.
    for (std::filesystem::directory_iterator it(at, ec), e; !ec && it != e; it.increment(ec)) {
      if (it->is_directory(ec) && Lower(it->path().filename().string()) == Lower(step)) {
        at = it->path();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return at;
}

}  // namespace

std::string_view AssetKindTypeName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text: return "engine::TextAsset";
    case AssetKind::Template: return "engine::TemplateAsset";
    case AssetKind::Texture: return "engine::Texture2D";
    case AssetKind::Sprite: return "engine::Sprite";
    case AssetKind::AudioClip: return "engine::AudioClip";
    case AssetKind::Material: return "engine::Material";
    case AssetKind::Shader: return "engine::Shader";
    case AssetKind::BundleManifest: return "engine::AssetBundleManifest";
    case AssetKind::Font: return "engine::Font";
  }
  // Serves values outside the enumeration. As the switch has no default label, compilers can warn
  // when a new kind is not handled.
  return "engine::Asset";
}

// Kind numbers come from bundle files, and this keeps an unknown one such as 0 or 10 from becoming
// an enum value. The upper bound must grow along with the enumeration.
std::optional<AssetKind> AssetKindFromNumber(int number) {
  if (number < 1 || number > 9) return std::nullopt;
  return static_cast<AssetKind>(number);
}

// Works with or without the leading dot and in any letter case: ".PNG" and "png" both give
// Texture. No extension maps to BundleManifest, so a loose file is not loaded as one.
std::optional<AssetKind> AssetKindForExtension(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string e = Lower(extension);
  if (e == "txt" || e == "json" || e == "bytes" || e == "csv" || e == "xml" || e == "yaml" || e == "lua")
    return AssetKind::Text;
  if (e == "prefab") return AssetKind::Template;
  if (e == "png" || e == "jpg" || e == "tga") return AssetKind::Texture;
  if (e == "sprite") return AssetKind::Sprite;
  if (e == "wav" || e == "ogg" || e == "mp3") return AssetKind::AudioClip;
  if (e == "mat") return AssetKind::Material;
  if (e == "shader") return AssetKind::Shader;
  if (e == "font") return AssetKind::Font;
  return std::nullopt;
}

// Counts the listed path strings, not the font files they point to.
std::size_t Font::MemorySize() const {
  std::size_t n = 0;
  for (const auto& f : files_) n += f.size();
  return n;
}

// One path to a line; a # starts a remark that runs to the line's end, and blank lines are
// dropped. "  fonts/a.ttf  # main" gives "fonts/a.ttf". Trimming also removes the carriage return
// of Windows line endings.
std::vector<std::string> Font::ParseFileList(std::string_view text) {
  std::vector<std::string> files;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    if (!line.empty()) files.emplace_back(line);
  }
  return files;
}

// The order of the list is the order of preference: the first path that is an existing regular
// file wins. Absolute paths are tried as they stand, relative ones under the data folder; empty
// when none exists.
std::string Font::FindFile() const {
  std::error_code ec;
  for (const auto& f : files_) {
    std::filesystem::path path(f);
    if (path.is_relative()) {
      if (!IsSafeRelative(f)) continue;  // a package's own font stays inside the package
      path = std::filesystem::path(Application::DataPath()) / path;
    }
    if (std::filesystem::is_regular_file(path, ec)) return path.string();
  }
  return {};
}

std::string Asset::ToString() const { return name_ + " (" + std::string(AssetKindTypeName(Kind())) + ")"; }

// The flag makes further calls do nothing, so DropContents runs at most once through here.
void Asset::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  DropContents();
}

SceneObject& TemplateAsset::Instantiate(SceneObject* parent) const {
  // The result is a reference, which leaves no null to return, so a missing template becomes an
  // exception that names the asset.
  if (!template_) throw Exception("The template " + Name() + " was unloaded");
  return template_->Instantiate(parent);
}

std::optional<ImageInfo> ReadPngInfo(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
  if (b.size() < 24 || !std::equal(kSignature, kSignature + 8, b.begin())) return std::nullopt;
  // The signature fills bytes 0 to 7, the chunk length 8 to 11, the type 12 to 15, width 16 to 19
  // and height 20 to 23, hence the minimum of 24 above.
  if (ReadBigEndian32(b, 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  std::uint32_t w = ReadBigEndian32(b, 16), h = ReadBigEndian32(b, 20);
  // PNG limits both sides to 2^31 - 1, which also keeps the casts to int from turning negative.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
  return ImageInfo{static_cast<int>(w), static_cast<int>(h)};
}

namespace {
// The checksum PNG defines for its chunks, in the usual table-driven form. The table is built
// once, on the first call, and holds for each byte value the result of its eight bit steps.
std::uint32_t Crc32(std::span<const std::uint8_t> b) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t byte : b) c = table[(c ^ byte) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
}  // namespace

// An empty result means that no damage was found. The walk starts after the 8 signature bytes and
// checks the frame and checksum of each chunk up to IEND; the compressed pixels are not unpacked.
std::string PngDamage(std::span<const std::uint8_t> b) {
  if (!ReadPngInfo(b)) return "not a PNG image (no PNG signature and image header)";
  bool data = false;
  std::size_t at = 8;
  while (at < b.size()) {
    // Length, type and checksum take 4 bytes each, so even an empty chunk needs 12. This also
    // keeps the subtraction in the next test from wrapping.
    if (b.size() - at < 12) return "cut short inside a chunk at byte " + std::to_string(at);
    const std::uint32_t length = ReadBigEndian32(b, at);
    if (length > b.size() - at - 12) return "a chunk at byte " + std::to_string(at) + " runs past the end of the file";
    // The checksum covers type and body but not the length field, so the span starts 4 bytes into
    // the chunk.
    const auto typeAndBody = b.subspan(at + 4, 4 + length);
    if (Crc32(typeAndBody) != ReadBigEndian32(b, at + 8 + length))
      return "the chunk at byte " + std::to_string(at) + " fails its checksum";
    const std::string_view type(reinterpret_cast<const char*>(typeAndBody.data()), 4);
    if (type == "IDAT") data = true;
    // Ends the walk, so bytes after the end chunk are not looked at. At least one IDAT must have
    // come before it.
    if (type == "IEND") return data ? std::string() : std::string("no image data");
    // The header chunk at byte 8 has a body of 13, so the next one starts at 8 + 12 + 13 = 33.
    at += 12 + length;
  }
  return "cut short: no end chunk";
}

// The length in seconds is the size of the sound data divided by the bytes per second from the
// format chunk: 176400 bytes at 88200 per second give 2. The format chunk must therefore come
// before the data chunk.
std::optional<float> ReadWavLength(std::span<const std::uint8_t> b) {
  if (b.size() < 12 || !std::equal(b.begin(), b.begin() + 4, "RIFF") || !std::equal(b.begin() + 8, b.begin() + 12, "WAVE"))
    return std::nullopt;
  std::uint32_t byte_rate = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::uint32_t size = ReadLittle32(b, at + 4);
    std::size_t body = at + 8;
    if (std::equal(b.begin() + at, b.begin() + at + 4, "fmt ")) {
      if (size < 16 || body + 16 > b.size()) return std::nullopt;
      if (ReadLittle16(b, body) != 1) return std::nullopt;  // PCM only
      byte_rate = ReadLittle32(b, body + 8);
    } else if (std::equal(b.begin() + at, b.begin() + at + 4, "data")) {
      if (byte_rate == 0) return std::nullopt;
      std::size_t available = b.size() - body;
      // A data chunk that claims more than the file holds is measured by the bytes present.
      std::size_t data = std::min<std::size_t>(size, available);
      return static_cast<float>(static_cast<double>(data) / byte_rate);
    }
    // A chunk reaching past the end leaves nothing further to find, and stopping keeps `at` from
    // running far beyond the buffer.
    if (size > b.size() - body) return std::nullopt;
    // RIFF pads chunks of odd size with one byte: a body at 20 with size 5 puts the next chunk at
    // 26.
    at = body + size + (size & 1u);
  }
  return std::nullopt;
}

// Takes name and bytes by value, so that they can be moved into the asset that keeps them. Null
// means the bytes do not suit the kind.
AssetPtr MakeAsset(AssetKind kind, std::string name, std::string bytes, std::string* error) {
  switch (kind) {
    case AssetKind::Text:
      return std::make_shared<TextAsset>(std::move(name), std::move(bytes));
    case AssetKind::Template: {
      std::string why;
      auto tmpl = ObjectTemplate::Parse(bytes, &why);
      if (!tmpl) {
        if (error) *error = "template " + name + ": " + why;
        return nullptr;
      }
      // The asset keeps the parsed template and not its text, so just the size of the text is
      // passed on.
      return std::make_shared<TemplateAsset>(std::move(name), std::move(tmpl), bytes.size());
    }
    case AssetKind::Texture:
    case AssetKind::Sprite: {
      // A damaged image is refused here, so that it is reported by name rather than drawn as nothing.
      if (std::string why = PngDamage(AsBytes(bytes)); !why.empty()) {
        if (error) *error = "image " + name + ": " + why;
        return nullptr;
      }
      // Can be dereferenced unchecked: PngDamage gives an empty answer only after ReadPngInfo has
      // succeeded on the same bytes.
      auto info = *ReadPngInfo(AsBytes(bytes));
      if (kind == AssetKind::Texture) return std::make_shared<Texture2D>(std::move(name), std::move(bytes), info);
      return std::make_shared<Sprite>(std::move(name), std::move(bytes), info);
    }
    case AssetKind::AudioClip: {
      auto length = ReadWavLength(AsBytes(bytes));
      if (!length) {
        if (error) *error = "audio clip " + name + ": not a PCM WAV file (no readable format and data chunks)";
        return nullptr;
      }
      return std::make_shared<AudioClip>(std::move(name), std::move(bytes), *length);
    }
    case AssetKind::Material:
      return ParseMaterial(std::move(name), bytes, error);
    case AssetKind::Shader:
      return std::make_shared<Shader>(std::move(name), std::move(bytes));
    case AssetKind::Font:
      return std::make_shared<Font>(std::move(name), Font::ParseFileList(bytes));
    case AssetKind::BundleManifest: {
      auto manifest = AssetBundleManifest::Parse(AsBytes(bytes), error);
      // A parsed manifest starts with the fixed name set by its constructor; the name of the entry
      // or file replaces it.
      if (manifest) manifest->SetName(std::move(name));
      return manifest;
    }
  }
  if (error) *error = "unknown asset kind";
  return nullptr;
}

std::filesystem::path Resources::Root() { return std::filesystem::path(Application::DataPath()) / "Resources"; }

// Tries the matching files in turn. One of another kind, unreadable or invalid is passed over, so
// a later file with the same stem can still serve; null when none does.
AssetPtr Resources::Load(std::string_view path, std::optional<AssetKind> kind) {
  if (!IsSafeRelative(path)) return nullptr;
  auto root = Root();
  auto folder = FindFolder(root, path);
  if (!folder) return nullptr;
  auto slash = path.rfind('/');
  auto stem = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& candidate : FindFiles(*folder, stem)) {
    if (kind && candidate.kind != *kind) continue;
    auto bytes = ReadWholeFile(candidate.file);
    if (!bytes) continue;
    std::string error;
    // Named after the file on disk, whose letter case may differ from the path asked for.
    auto asset = MakeAsset(candidate.kind, candidate.file.stem().string(), std::move(*bytes), &error);
    if (!asset) {
      Debug::LogError("Resources: " + candidate.file.string() + " is not a valid asset: " + error);
      continue;
    }
    return asset;
  }
  return nullptr;
}

// The load runs inside this call; the request merely carries the finished result, which may be
// null.
std::shared_ptr<AssetRequest> Resources::LoadAsync(std::string_view path, std::optional<AssetKind> kind) {
  return std::make_shared<AssetRequest>(Load(path, kind));
}

}  // namespace engine
