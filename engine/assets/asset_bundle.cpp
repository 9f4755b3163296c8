/*
 * Reads and writes two binary containers: bundles of named payloads, and the manifest that records
 * how bundles depend on each other. Both parsers pull their fields through one bounds-checked
 * reader and give up at the first problem, leaving the reason in the caller's error string.
 * Manifest bytes pass through Parse into Make, which checks the dependency graph and fills the
 * name index that the queries look up. Opening a bundle keeps its raw bytes beside a table of
 * offsets; Materialise cuts an entry's range out of them on demand and caches the asset in the
 * entry. Unload drops both the bytes and the cache, so nothing can be loaded from the bundle
 * afterwards.
 */
#include "engine/assets/asset_bundle.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/text.h"

namespace engine {
namespace {

// Both magics hold eight characters and no terminating NUL, so the comparisons and the string
// constructors pass the length 8 explicitly.
constexpr char kBundleMagic[8] = {'P', 'L', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr char kManifestMagic[8] = {'P', 'L', 'M', 'A', 'N', 'I', 'F', 'S'};
constexpr std::uint32_t kVersion = 1;
// Kind, zero byte, name length, payload offset and payload size: 20 bytes before the name.
// BuildBundle uses it to work out where payloads begin, LoadFromMemory to bound the entry count.
constexpr std::size_t kIndexRecordFixed = 1 + 1 + 2 + 8 + 8;

// Bounds-checked little-endian reading: every read says whether the bytes were there.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  // at_ never passes the end, so the subtraction cannot wrap, and comparing n with what is left
  // avoids an overflow in at_ + n. On failure neither the position nor `out` changes.
  bool Take(std::size_t n, const std::uint8_t*& out) {
    if (n > b_.size() - at_) return false;
    out = b_.data() + at_;
    at_ += n;
    return true;
  }
  // Builds the value from single bytes, so the result depends neither on the host's byte order nor
  // on alignment: the bytes 01 02 read as a 16-bit value give 0x0201.
  template <class T>
  bool Read(T& out) {
    const std::uint8_t* p = nullptr;
    if (!Take(sizeof(T), p)) return false;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t{p[i]} << (8 * i);
    out = static_cast<T>(v);
    return true;
  }
  bool ReadText(std::size_t n, std::string& out) {
    const std::uint8_t* p = nullptr;
    if (!Take(n, p)) return false;
    out.assign(reinterpret_cast<const char*>(p), n);
    return true;
  }
  std::size_t Left() const { return b_.size() - at_; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
};

// The counterpart of Reader::Read. The argument's type fixes how many bytes are written, which is
// why callers cast sizes to the exact width of the field first.
template <class T>
void Put(std::string& out, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
}

// Returns false so that it can stand before a comma and nullptr: one return statement then records
// the reason and yields null. A null `error` discards the reason.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Iterative depth-first search with three colours; true when some dependency path returns to where it began.
bool HasCycle(const std::vector<AssetBundleManifest::BundleInfo>& bundles, std::string* where) {
  // White is not reached yet, grey lies on the path being walked, black is finished with all its
  // dependencies. An edge to a grey node closes a cycle; an edge to a black one does not, as when
  // two bundles share a dependency.
  enum : std::uint8_t { kWhite, kGrey, kBlack };
  std::vector<std::uint8_t> colour(bundles.size(), kWhite);
  std::vector<std::pair<std::uint32_t, std::size_t>> stack;  // node, next dependency to visit
  for (std::uint32_t start = 0; start < bundles.size(); ++start) {
    if (colour[start] != kWhite) continue;
    stack.push_back({start, 0});
    colour[start] = kGrey;
    while (!stack.empty()) {
      // Both names refer into the stack's storage, which push_back may move. They must not be used
      // after the push below, so `next` is advanced before it.
      auto& [node, next] = stack.back();
      const auto& deps = bundles[node].dependencies;
      if (next == deps.size()) {
        colour[node] = kBlack;
        stack.pop_back();
        continue;
      }
      std::uint32_t dep = deps[next++];
      if (colour[dep] == kGrey) {
        if (where) *where = bundles[dep].name;
        return true;
      }
      if (colour[dep] == kWhite) {
        colour[dep] = kGrey;
        stack.push_back({dep, 0});
      }
    }
  }
  return false;
}

}  // namespace

// ---- Hash128 ----

Hash128 Hash128::Compute(std::span<const std::uint8_t> data) {
  Hash128 h;
  unsigned int length = 0;
  // MD5 yields 16 bytes, exactly what the array holds.
  EVP_Digest(data.data(), data.size(), h.bytes.data(), &length, EVP_md5(), nullptr);
  return h;
}

std::optional<Hash128> Hash128::ComputeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The smart pointer frees the context on each of the return paths below.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
  std::vector<char> piece(1 << 16);
  // The last read normally comes up short and sets the stream's fail state, which ends the loop,
  // but gcount still tells how many bytes it delivered. A file of 100000 bytes is hashed as pieces
  // of 65536 and 34464.
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), piece.data(), static_cast<std::size_t>(in.gcount())) != 1)
      return std::nullopt;
  }
  // Reaching the end of the file also stops the loop; bad() singles out a real read error, after
  // which the digest would cover just part of the file.
  if (in.bad()) return std::nullopt;
  Hash128 h;
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), h.bytes.data(), &length) != 1) return std::nullopt;
  return h;
}

// Takes exactly 32 digits in either letter case, high half of each byte first: "a0" becomes 10 *
// 16 + 0 = 160. Whatever ToString writes parses back to the same hash.
std::optional<Hash128> Hash128::Parse(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  Hash128 h;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < 16; ++i) {
    int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    h.bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return h;
}

std::string Hash128::ToString() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (std::size_t i = 0; i < 16; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0xF];
  }
  return out;
}

// A default-constructed hash is all zero, so this tells the answer for an unknown bundle from a
// recorded hash.
bool Hash128::IsValid() const {
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
}

// ---- AssetBundleManifest ----

std::size_t AssetBundleManifest::MemorySize() const {
  // An estimate: names, hashes and 4 bytes for each dependency index. The name index and container
  // overhead are not counted.
  std::size_t size = 0;
  for (const auto& b : bundles_) size += b.name.size() + sizeof(Hash128) + b.dependencies.size() * 4;
  return size;
}

// Establishes what the queries rely on: unique names of legal length, and dependency indices that
// are in range, so that they can index bundles_ without a check. The list is moved in at the very
// end; on failure the half-filled manifest is simply dropped.
std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Make(std::vector<BundleInfo> bundles, std::string* error) {
  auto manifest = std::make_shared<AssetBundleManifest>();
  if (bundles.size() > kMaxBundles) return Fail(error, "too many bundles"), nullptr;
  for (std::uint32_t i = 0; i < bundles.size(); ++i) {
    const auto& b = bundles[i];
    if (b.name.empty() || b.name.size() > kMaxNameLength) return Fail(error, "bundle name of bad length"), nullptr;
    if (!manifest->index_.emplace(b.name, i).second) return Fail(error, "bundle " + b.name + " listed twice"), nullptr;
    std::set<std::uint32_t> seen;
    for (auto d : b.dependencies) {
      if (d >= bundles.size()) return Fail(error, "bundle " + b.name + " depends on an unknown bundle"), nullptr;
      if (d == i) return Fail(error, "bundle " + b.name + " depends on itself"), nullptr;
      if (!seen.insert(d).second) return Fail(error, "bundle " + b.name + " lists a dependency twice"), nullptr;
    }
  }
  std::string where;
  // Must come after the loop, because the search uses each dependency as an index without checking
  // its range.
  if (HasCycle(bundles, &where)) return Fail(error, "dependency cycle through bundle " + where), nullptr;
  manifest->bundles_ = std::move(bundles);
  return manifest;
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::span<const std::uint8_t> bytes, std::string* error) {
  Reader r(bytes);
  const std::uint8_t* magic = nullptr;
  if (!r.Take(8, magic) || std::memcmp(magic, kManifestMagic, 8) != 0) return Fail(error, "not a bundle manifest"), nullptr;
  std::uint32_t version = 0, count = 0;
  if (!r.Read(version) || !r.Read(count)) return Fail(error, "truncated manifest header"), nullptr;
  if (version != kVersion) return Fail(error, "unsupported manifest version " + std::to_string(version)), nullptr;
  if (count > kMaxBundles) return Fail(error, "too many bundles"), nullptr;
  // Each record takes at least 2 + 1 + 16 + 4 bytes: a count the bytes cannot hold is refused before any
  // allocation is sized by it.
  if (count > r.Left() / 23) return Fail(error, "truncated manifest"), nullptr;
  std::vector<BundleInfo> bundles(count);
  for (auto& b : bundles) {
    std::uint16_t length = 0;
    if (!r.Read(length) || length == 0 || length > kMaxNameLength || !r.ReadText(length, b.name))
      return Fail(error, "truncated or bad bundle name"), nullptr;
    const std::uint8_t* hash = nullptr;
    if (!r.Take(16, hash)) return Fail(error, "truncated hash"), nullptr;
    std::copy(hash, hash + 16, b.hash.bytes.begin());
    std::uint32_t deps = 0;
    if (!r.Read(deps)) return Fail(error, "truncated dependency count"), nullptr;
    // A bundle can depend on at most all the others, hence fewer than `count`. The second test
    // keeps the resize within what the remaining bytes can fill: 40 bytes left allow at most 10
    // indices.
    if (deps >= std::max<std::uint32_t>(count, 1) || deps > r.Left() / 4)
      return Fail(error, "bad dependency count for bundle " + b.name), nullptr;
    b.dependencies.resize(deps);
    for (auto& d : b.dependencies)
      if (!r.Read(d)) return Fail(error, "truncated dependencies"), nullptr;
  }
  // The records must use up the input exactly, so a wrong count or length does not pass unnoticed.
  if (r.Left() != 0) return Fail(error, "trailing bytes after the manifest"), nullptr;
  // Parse has checked the layout alone; duplicates, index ranges and cycles are left to Make.
  return Make(std::move(bundles), error);
}

// Mirrors Parse field by field, so a change to one needs the same change in the other. Name
// lengths fit the 16-bit field because Make refuses names above kMaxNameLength.
std::string AssetBundleManifest::Serialize() const {
  std::string out(kManifestMagic, 8);
  Put(out, kVersion);
  Put(out, static_cast<std::uint32_t>(bundles_.size()));
  for (const auto& b : bundles_) {
    Put(out, static_cast<std::uint16_t>(b.name.size()));
    out += b.name;
    out.append(reinterpret_cast<const char*>(b.hash.bytes.data()), 16);
    Put(out, static_cast<std::uint32_t>(b.dependencies.size()));
    for (auto d : b.dependencies) Put(out, d);
  }
  return out;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  out.reserve(bundles_.size());
  for (const auto& b : bundles_) out.push_back(b.name);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  auto it = index_.find(bundle);
  if (it == index_.end()) return out;
  for (auto d : bundles_[it->second].dependencies) out.push_back(bundles_[d].name);
  return out;
}

// Walks breadth first through a list that grows while it is read, hence the loop by index. If A
// depends on B and C, and B on C and D, the list becomes B, C, C, D; the second C is skipped as
// seen, and the result is B, C, D.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  auto it = index_.find(bundle);
  if (it == index_.end()) return out;
  std::vector<bool> seen(bundles_.size(), false);
  seen[it->second] = true;
  std::vector<std::uint32_t> queue = bundles_[it->second].dependencies;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    auto d = queue[i];
    if (seen[d]) continue;
    seen[d] = true;
    out.push_back(bundles_[d].name);
    for (auto next : bundles_[d].dependencies) queue.push_back(next);
  }
  return out;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundle) const {
  auto it = index_.find(bundle);
  return it == index_.end() ? Hash128{} : bundles_[it->second].hash;
}

// ---- building ----

std::string BuildBundle(std::span<const BundleEntry> entries) {
  if (entries.size() > AssetBundle::kMaxEntries) throw Exception("BuildBundle: too many entries");
  std::set<std::string_view> names;
  // The index is measured in a first pass, because the first record already needs a payload
  // offset, and that depends on the length of the whole index.
  std::size_t index_size = 0;
  for (const auto& e : entries) {
    if (e.name.empty() || e.name.size() > AssetBundle::kMaxNameLength)
      throw Exception("BuildBundle: entry name of bad length ->" + e.name + "<-");
    if (!names.insert(e.name).second) throw Exception("BuildBundle: entry ->" + e.name + "<- listed twice");
    index_size += kIndexRecordFixed + e.name.size();
  }
  std::string out(kBundleMagic, 8);
  Put(out, kVersion);
  Put(out, static_cast<std::uint32_t>(entries.size()));
  // Payloads follow the 16 header bytes and the index. Entries "a" with 10 bytes and "bc" with 5
  // have index records of 21 and 22 bytes, so their payloads start at 16 + 43 = 59 and at 69.
  std::uint64_t offset = 16 + index_size;
  for (const auto& e : entries) {
    out.push_back(static_cast<char>(e.kind));
    out.push_back('\0');
    Put(out, static_cast<std::uint16_t>(e.name.size()));
    Put(out, offset);
    Put(out, static_cast<std::uint64_t>(e.bytes.size()));
    out += e.name;
    offset += e.bytes.size();
  }
  // Same order as the index and nothing in between, or the offsets written above would point at
  // the wrong bytes.
  for (const auto& e : entries) out += e.bytes;
  return out;
}

// ---- AssetBundle ----

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path.string()), nullptr;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  std::string bytes;
  // With a known size the buffer is allocated once and filled by one read. Where file_size reports
  // an error, the stream is copied until it ends instead.
  if (!ec) {
    bytes.resize(size);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken is refused; otherwise the buffer would keep zero
    // bytes at its tail.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return Fail(error, "cannot read " + path.string()), nullptr;
  } else {
    std::ostringstream all;
    all << in.rdbuf();
    bytes = std::move(all).str();
  }
  return LoadFromMemory(std::move(bytes), error, path.filename().string());
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string* error, std::string name) {
  auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
  bundle->name_ = std::move(name);
  Reader r(AsBytes(bytes));
  const std::uint8_t* magic = nullptr;
  if (!r.Take(8, magic) || std::memcmp(magic, kBundleMagic, 8) != 0) return Fail(error, "not an asset bundle"), nullptr;
  std::uint32_t version = 0, count = 0;
  if (!r.Read(version) || !r.Read(count)) return Fail(error, "truncated bundle header"), nullptr;
  if (version != kVersion) return Fail(error, "unsupported bundle version " + std::to_string(version)), nullptr;
  // A record takes at least 21 bytes, since its name is not empty. With 100 bytes left at most 4
  // entries are possible, and a larger count is refused before memory is reserved for it.
  if (count > kMaxEntries || count > r.Left() / (kIndexRecordFixed + 1))
    return Fail(error, "bad entry count " + std::to_string(count)), nullptr;
  bundle->entries_.reserve(count);
  std::set<std::string, std::less<>> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t kind = 0, zero = 0;
    std::uint16_t length = 0;
    std::uint64_t offset = 0, size = 0;
    if (!r.Read(kind) || !r.Read(zero) || !r.Read(length) || !r.Read(offset) || !r.Read(size))
      return Fail(error, "truncated bundle index"), nullptr;
    auto asset_kind = AssetKindFromNumber(kind);
    if (!asset_kind) return Fail(error, "unknown asset kind " + std::to_string(kind)), nullptr;
    Entry entry{*asset_kind, {}, 0, 0, nullptr};
    if (length == 0 || length > kMaxNameLength || !r.ReadText(length, entry.name))
      return Fail(error, "truncated or bad entry name"), nullptr;
    // Compares by subtraction because the 64-bit sum of offset and size could wrap around. In a
    // file of 100 bytes, offset 90 allows a size up to 10 and offset 100 allows just 0. Passing
    // this also means that both values fit size_t in the casts below.
    if (offset > bytes.size() || size > bytes.size() - offset)
      return Fail(error, "entry " + entry.name + " lies outside the bundle"), nullptr;
    if (!names.insert(entry.name).second) return Fail(error, "entry " + entry.name + " listed twice"), nullptr;
    entry.offset = static_cast<std::size_t>(offset);
    entry.size = static_cast<std::size_t>(size);
    bundle->entries_.push_back(std::move(entry));
  }
  // Moved last, because the reader looks straight into this string while the index is being read.
  bundle->bytes_ = std::move(bytes);
  return bundle;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

bool AssetBundle::Contains(std::string_view asset_name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == asset_name; });
}

// substr copies the range, so the asset does not refer to the bundle's own bytes and can outlive
// them. A success is cached in the entry; a failure is not, so each further attempt parses and
// logs again.
AssetPtr AssetBundle::Materialise(Entry& entry) {
  if (entry.loaded) return entry.loaded;
  if (unloaded_) return nullptr;
  std::string error;
  auto asset = MakeAsset(entry.kind, entry.name, bytes_.substr(entry.offset, entry.size), &error);
  if (!asset) {
    Debug::LogError("AssetBundle " + name_ + ": entry " + entry.name + " is not a valid asset: " + error);
    return nullptr;
  }
  entry.loaded = asset;
  return asset;
}

std::vector<AssetPtr> AssetBundle::LoadAllAssets(std::optional<AssetKind> kind) {
  std::vector<AssetPtr> out;
  for (auto& e : entries_) {
    if (kind && e.kind != *kind) continue;
    if (auto a = Materialise(e)) out.push_back(std::move(a));
  }
  return out;
}

// Names are unique, so at most one entry can match. A match of another kind counts as no match and
// gives null.
AssetPtr AssetBundle::LoadAsset(std::string_view asset_name, std::optional<AssetKind> kind) {
  for (auto& e : entries_)
    if (e.name == asset_name && (!kind || e.kind == *kind)) return Materialise(e);
  return nullptr;
}

void AssetBundle::Unload(bool unload_all_loaded_objects) {
  // The assets have to be told first: the reset below drops the pointers through which the bundle
  // reaches them.
  if (unload_all_loaded_objects)
    for (auto& e : entries_)
      if (e.loaded) e.loaded->Unload();
  // Gives up the bundle's own share, so an asset that nobody else holds is freed here. The entries
  // themselves stay, which is why names can still be listed after closing.
  for (auto& e : entries_) e.loaded.reset();
  // Swapping with a temporary gives the memory back at once, whereas clear() may keep the
  // capacity.
  std::string().swap(bytes_);
  unloaded_ = true;
}

// The open runs inside the constructor, so the caller can look at the bundle, or at the error when
// it is null, as soon as the request exists.
AssetBundleCreateRequest::AssetBundleCreateRequest(const std::filesystem::path& path)
    : bundle_(AssetBundle::LoadFromFile(path, &error_)) {}

}  // namespace engine
