/*
 * Keeps maps of text keys to text values, one map per file, and checks on demand that the files
 * still match their digests. A read goes from the checked path through the header split to the
 * converter, and the map then stays in allRecords, where later reads of that name find it. A save
 * changes the cached map first, turns the whole map into a body and replaces the file, and undoes
 * the change when a step throws. The integrity check takes its digests from the files on disk, not
 * from the cache.
 */
#include "core/data/save_record_manager.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/io/file_write.h"
#include "core/crypto/md5.h"
#include "core/data/parse_tool.h"
#include "engine/base/application.h"

namespace core {

namespace {

// Pad4 writes the length field with this width and SplitHeader cuts it off with the same one, so a
// change here makes files already written fail to parse.
constexpr std::size_t kHeaderDigits = 4;
// KeepAside puts this after the full file name, and CheckSaveFileMD5 passes over names that hold
// it. With an empty converter ending, the mark alone tells such a file from a live one.
constexpr std::string_view kAsideMark = ".unreadable-";

// A relative path that stays inside its folder: no root, no "..", no empty name.
bool StaysInside(const std::filesystem::path& relative) {
  // is_absolute is not enough on Windows: "C:x" has a root name and "\x" a root directory, neither
  // is absolute, and joining either to the store's folder could replace part of that folder's
  // path.
  if (relative.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
    return false;
  // Whole components are compared, so "a..b" passes while "a/../b" is refused even though it would
  // end up inside.
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

void CheckFileName(const std::string& fileName) {
  // The length 3 keeps the NUL in the searched set; a view made from the bare literal would end
  // before it. Both slashes are refused on every platform.
  if (fileName.empty() || fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos ||
      fileName == "." || fileName == "..") {
    throw DataError("SaveRecordManager: not a file name: ->" + fileName + "<-");
  }
}

std::string Pad4(std::size_t n) {
  std::string digits = std::to_string(n);
  // Pads on the left, so a 24-character digest gives "0024"; a number that already has four or
  // more digits comes back unchanged.
  if (digits.size() < kHeaderDigits) digits.insert(0, kHeaderDigits - digits.size(), '0');
  return digits;
}

}  // namespace

SaveRecordManager::SaveRecordManager()
    : converter(std::make_shared<JsonRecordConverter>()), persistentDataPath(engine::Application::PersistentDataPath()) {}

SaveRecordManager& SaveRecordManager::standard() {
  // The function-local static puts off the constructor, and with it the reading of the persistent
  // data path, until the first call.
  static SaveRecordManager instance;
  return instance;
}

SaveRecordManager& SaveRecordManager::SetCustomDirectory(std::string dirName) {
  // The name is stored unchecked; a bad one shows only when GetFileDir throws on a later use.
  customDirectory = std::move(dirName);
  return *this;
}

SaveRecordManager& SaveRecordManager::SetRecordConverter(std::shared_ptr<IRecordConverter> c) {
  // A null converter is ignored and the current one stays, so the other methods can dereference it
  // without a test.
  if (c) converter = std::move(c);
  return *this;
}

std::filesystem::path SaveRecordManager::GetFileDir() const {
  std::filesystem::path dir = std::filesystem::path(persistentDataPath) / converter->GetSaveDirectoryName();
  // StaysInside refuses an empty path, so the empty name, which stands for no custom folder, has
  // to be passed over first.
  if (!customDirectory.empty()) {
    if (!StaysInside(customDirectory))
      throw DataError("SaveRecordManager: the custom folder must stay inside the store: ->" + customDirectory + "<-");
    dir /= customDirectory;
  }
  return dir;
}

std::filesystem::path SaveRecordManager::GetFilePath(const std::string& fileName) const {
  // Checked before the ending is added, since an empty name plus an ending would look like a
  // proper file name.
  CheckFileName(fileName);
  return GetFileDir() / (fileName + converter->GetFileExtend());
}

std::optional<std::string> SaveRecordManager::ReadText(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file is reported as absent and later loads as an empty map. One that is there but
  // cannot be opened or read throws instead, because an empty map in its place would be saved over
  // its data.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  // Binary mode keeps line ends as stored; a translated CR LF would change the body and its digest
  // would no longer match.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("SaveRecordManager: cannot open " + path.string());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw DataError("SaveRecordManager: cannot read " + path.string());
  // A byte-order mark in front would push the header along, so the first four bytes would be the
  // mark and one digit.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// Cuts a text starting with "0024" at offsets 4 and 28 into length, digest and body. A bad header
// is logged rather than thrown, and the whole text, its first four characters included, then goes
// on to the converter as the body.
std::optional<std::string> SaveRecordManager::SplitHeader(const std::string& text, std::optional<std::string>& md5,
                                                          const std::filesystem::path& path) {
  md5.reset();
  try {
    if (text.size() < kHeaderDigits) throw DataError("the text is shorter than its header");
    int length = ParseTool::GetInt(std::string_view(text).substr(0, kHeaderDigits));
    // The negative case is ruled out before the cast, which would make it a huge number. The
    // subtraction cannot wrap because the size was tested above: a text of 30 characters allows a
    // length of up to 26, and 26 leaves an empty body.
    if (length < 0 || text.size() - kHeaderDigits < static_cast<std::size_t>(length))
      throw DataError("the digest length " + std::to_string(length) + " does not fit the text");
    md5 = text.substr(kHeaderDigits, static_cast<std::size_t>(length));
    return text.substr(kHeaderDigits + static_cast<std::size_t>(length));
  } catch (const std::exception& e) {
    engine::Debug::LogError("SaveRecordManager: " + path.string() + " has no valid header: " + e.what());
    md5.reset();
    return text;
  }
}

std::optional<std::string> SaveRecordManager::GetFileTextData(const std::string& fileName,
                                                              std::optional<std::string>& md5) const {
  // Cleared before the path is built, so neither a refused name nor a missing file leaves a digest
  // from an earlier call.
  md5.reset();
  std::filesystem::path path = GetFilePath(fileName);
  std::optional<std::string> text = ReadText(path);
  if (!text) return std::nullopt;
  return SplitHeader(*text, md5, path);
}

bool SaveRecordManager::TryGetValue(const std::string& text, const engine::TypeInfo& type, engine::Value& out) const {
  return converter->TryString2Object(type, text, out);
}

// Returns only once the old name is free. LoadRecordMap relies on that, since it goes on with an
// empty map that the next save writes under the same name.
void SaveRecordManager::KeepAside(const std::filesystem::path& path, std::string_view why) const {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  std::filesystem::path aside = path;
  aside += std::string(kAsideMark) + std::to_string(seconds);
  // Two files set aside under one name within a second would collide, and rename replaces an
  // existing target on POSIX. So "a.unreadable-100" is followed by "a.unreadable-100-1", then
  // "-2".
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = path;
    aside += std::string(kAsideMark) + std::to_string(seconds) + "-" + std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    // It cannot be moved: the name must not start afresh over it.
    throw DataError("SaveRecordManager: " + path.string() + " cannot be read (" + std::string(why) +
                    ") and cannot be kept aside: " + ec.message());
  }
  engine::Debug::LogError("SaveRecordManager: " + path.string() + " cannot be read (" + std::string(why) +
                          "); kept as " + aside.string());
}

// The pointer leads into allRecords, so erasing the entry or clearing the cache invalidates it.
SaveRecordManager::RecordMap* SaveRecordManager::LoadRecordMap(const std::string& fileName, bool keepAside) {
  if (auto it = allRecords.find(fileName); it != allRecords.end()) return &it->second;
  RemoveStaleTemporaries(GetFileDir());  // the folder is opened: what crashed writes left goes
  std::optional<std::string> md5;
  std::optional<std::string> body = GetFileTextData(fileName, md5);
  RecordMap map;
  if (body) {
    engine::Value read;
    std::string why;
    bool ok = false;
    // A converter can fail by returning false or by throwing; both end up as a reason in why and
    // take the same path below.
    try {
      ok = converter->TryString2Object(engine::TypeOf<RecordMap>(), *body, read);
      if (!ok) why = "the body is not a map of texts";
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (ok) {
      // An empty body (a YAML null) holds no entries.
      if (!read.Empty()) map = std::move(read.As<RecordMap>());
    } else if (keepAside) {
      KeepAside(GetFilePath(fileName), why);
    } else {
      // Nothing is cached here, so a later GetRecordMap meets the file again and sets it aside
      // then.
      return nullptr;
    }
  }
  // A missing file also arrives here and is cached as an empty map; no file is created until a
  // save.
  return &allRecords.insert_or_assign(fileName, std::move(map)).first->second;
}

SaveRecordManager::RecordMap& SaveRecordManager::GetRecordMap(const std::string& fileName) {
  // With keepAside true the load either yields a map or throws, so the pointer is not null.
  return *LoadRecordMap(fileName, true);
}

void SaveRecordManager::Save2File(const std::string& fileName, const std::string& ss) {
  // The digest covers the body alone, the same bytes CheckSaveFileMD5 hashes once SplitHeader has
  // taken the header off.
  std::string digest = MD5Utils::GetMD5Base64(AsBytes(ss));
  std::string text = Pad4(digest.size()) + digest + ss;
  std::string error;
  if (!WriteFileAtomically(GetFilePath(fileName), text, &error))
    throw DataError("SaveRecordManager: cannot write " + GetFilePath(fileName).string() + ": " + error);
}

void SaveRecordManager::SaveRecord(const std::string& fileName, const std::string& key, const engine::Value& value) {
  // Refuses a bad name before GetRecordMap clears temporaries from the folder.
  CheckFileName(fileName);
  RecordMap& map = GetRecordMap(fileName);
  // Converted before the map is touched, so a value without a text leaves nothing to undo.
  std::optional<std::string> text = converter->Object2String(value);
  if (!text) throw DataError("SaveRecordManager: the value of " + key + " cannot be written");

  // The map as it was, so that a failed write leaves the cache equal to the file.
  std::optional<std::string> before;
  // Stays empty for a new key, which tells restore to erase the key rather than put a text back.
  if (auto it = map.find(key); it != map.end()) before = it->second;
  map.insert_or_assign(key, std::move(*text));
  auto restore = [&] {
    if (before) {
      map.insert_or_assign(key, std::move(*before));
    } else {
      map.erase(key);
    }
  };
  std::optional<std::string> body;
  try {
    body = converter->Object2String(engine::Value(map));
    // The map holds at least the key just set, so an empty body can only be a failed conversion,
    // and the file is left as it was.
    if (!body || body->empty()) throw DataError("SaveRecordManager: the map of " + fileName + " cannot be written");
    Save2File(fileName, *body);
  } catch (...) {
    restore();
    throw;
  }
}

void SaveRecordManager::DeleteRecord(const std::string& fileName) {
  // Dropped first and outside the try, so the next read goes to the disk even when the removal
  // fails.
  allRecords.erase(fileName);
  try {
    std::filesystem::path path = GetFilePath(fileName);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) std::filesystem::remove(path);
  } catch (const std::exception& e) {
    engine::Debug::LogError("SaveRecordManager DeleteRecord " + fileName + "\n" + engine::ExceptionText(e));
  }
}

void SaveRecordManager::DeleteAllRecord() {
  allRecords.clear();
  try {
    std::filesystem::path dir = GetFileDir();
    std::error_code ec;
    // With no custom folder set, this also takes the folders of custom stores, which lie below.
    if (std::filesystem::exists(dir, ec)) std::filesystem::remove_all(dir);
  } catch (const std::exception& e) {
    engine::Debug::LogError("SaveRecordManager DeleteAllRecord\n" + engine::ExceptionText(e));
  }
}

bool SaveRecordManager::CheckSaveFileMD5() {
  engine::Debug::Log("开始检查保存文件的完整性");
  std::filesystem::path dir;
  try {
    dir = GetFileDir();
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("SaveRecordManager CheckSaveFileMD5: ") + e.what());
    return false;
  }
  std::error_code ec;
  // A store that has no folder yet has no files to compare and passes.
  if (!std::filesystem::is_directory(dir, ec)) return true;

  RemoveStaleTemporaries(dir);
  // Only the store's files: a name plus the converter's ending, in the store's folder or below it (the folders
  // of custom stores). Temporary files of writes, files kept aside as unreadable and other writers' files in
  // the same folders are not the store's.
  const std::string ending = converter->GetFileExtend();
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // A name no longer than the ending has no record name left in front of it, and CheckFileName
    // refuses an empty one.
    if (file.size() <= ending.size() || !file.ends_with(ending) || file.find(kAsideMark) != std::string::npos) continue;
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    engine::Debug::LogError("SaveRecordManager CheckSaveFileMD5: cannot list " + dir.string() + ": " + ec.message());
    return false;
  }
  // Directory order is unspecified; sorting makes the first failing file, where the check stops,
  // the same on each run.
  std::sort(files.begin(), files.end());

  for (const auto& path : files) {
    std::string name = path.filename().string();
    // Turns the file name back into the name the cache is keyed by.
    name.resize(name.size() - ending.size());
    std::optional<std::string> md5;
    std::optional<std::string> text;
    try {
      // Read from the disk even when the name is cached, because the cached map would hide a
      // change made to the file since.
      text = ReadText(path);
      if (text) text = SplitHeader(*text, md5, path);
      // The store's own file of that name is loaded into the cache as a read would; one whose body cannot
      // be read stays out of the cache and in its place (the folder may hold other stores' files too).
      if (path.parent_path() == dir) LoadRecordMap(name, false);
    } catch (const std::exception& e) {
      engine::Debug::LogError("SaveRecordManager CheckSaveFileMD5: " + path.string() + "\n" + engine::ExceptionText(e));
      return false;
    }
    if (!md5 || md5->empty()) {
      if (text && text->size() < 3) return false;
      continue;
    }
    std::string computed = MD5Utils::GetMD5Base64(AsBytes(text ? *text : std::string()));
    if (computed != *md5) {
      engine::Debug::LogError("文件：" + name + " md5不正确:" + *md5 + " md5New:" + computed + "\n" +
                              (text ? *text : std::string()));
      return false;
    }
  }
  return true;
}

}  // namespace core
