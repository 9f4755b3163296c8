#pragma once
// SaveRecordManager: a small persistent key-value store whose files carry a digest of their body, so that
// changes made outside the program can be detected (an unkeyed MD5: it finds accidents and casual edits,
// it does not stop a determined editor).
//
// Files: <persistent data path>/<converter folder>[/<custom folder>]/<name><converter ending>, UTF-8
// without a byte-order mark:
//   [0, 4)      the digest text's length in decimal, padded to four digits with "0": always "0024"
//   [4, 4 + L)  Base64 of the MD5 of the body's UTF-8 bytes (24 characters ending in "==")
//   [4 + L, )   the body: the converter's text of the file's whole map of key -> value text
// With the JSON converter a stored 5 under "a" and "abc" under "b" give {"a":"5","b":"\"abc\""}.
//
// Every file read or written is cached by its name; the cache is not emptied by a change of folder or
// converter, so a map read before such a change is written under the new folder or ending.
//
// Safety: file names and the custom folder must stay inside the store's folder (no "..", no absolute
// path; names hold no path separator); SaveRecord throws DataError for one that does not, the readers
// log it and answer the default. Files are replaced atomically. A file whose body cannot be read is kept
// aside as "<file>.unreadable-<seconds since 1970>" (logged) before the name starts afresh, so its data
// is never overwritten.
//
// Main thread only: the cache has no lock.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/data_error.h"
#include "core/data/record_converter.h"
#include "engine/base/log.h"
#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_of.h"
#include "engine/reflect/value.h"

namespace core {

class SaveRecordManager {
 public:
  using RecordMap = engine::OrderedMap<std::string, std::string>;

  // JSON converter, no custom folder, the persistent data path read now.
  SaveRecordManager();
  // The shared instance, made with the defaults at first use.
  static SaveRecordManager& standard();

  SaveRecordManager& SetCustomDirectory(std::string dirName);
  SaveRecordManager& SetRecordConverter(std::shared_ptr<IRecordConverter> converter);

  // Stores the value's text under the key and rewrites the whole file. Throws DataError when the value or
  // the map cannot be written or the file cannot be replaced; the cache then keeps what the file holds.
  void SaveRecord(const std::string& fileName, const std::string& key, const engine::Value& value);
  template <class T>
  void SaveRecord(const std::string& fileName, const std::string& key, const T& value) {
    SaveRecord(fileName, key, engine::Value(value));
  }

  // The stored value read back as T (the default of T when its text cannot be read), or `defaultValue`
  // when the key is not stored. Never throws: failures are logged and give `defaultValue`.
  template <class T>
  T GetRecord(const std::string& fileName, const std::string& key, T defaultValue);

  // Forgets the file's cached map and deletes the file when it exists.
  void DeleteRecord(const std::string& fileName);
  // Empties the cache and deletes the store's folder (GetFileDir) with everything in it.
  void DeleteAllRecord();

  // True when no file of the store was changed behind its back. Logs "开始检查保存文件的完整性" first and
  // stops at the first file that fails. Every file below the store's folder is checked at its own path,
  // except the ones kept aside as unreadable.
  bool CheckSaveFileMD5();

  std::filesystem::path GetFilePath(const std::string& fileName) const;
  std::filesystem::path GetFileDir() const;
  // The body of the file, with the stored digest in `md5` (absent when the header is not valid; the whole
  // text is then the body). Absent when there is no file.
  std::optional<std::string> GetFileTextData(const std::string& fileName, std::optional<std::string>& md5) const;

  const std::string& CustomDirectory() const { return customDirectory; }
  const IRecordConverter& Converter() const { return *converter; }
  // Drops the cache (the memory manager's clean-up; the files stay).
  void CleanCache() { allRecords.clear(); }

 private:
  RecordMap& GetRecordMap(const std::string& fileName);
  // The cached map, loading it first; an unreadable body is kept aside, or with `keepAside` false the
  // file is left alone and the result is null.
  RecordMap* LoadRecordMap(const std::string& fileName, bool keepAside);
  void Save2File(const std::string& fileName, const std::string& ss);
  static std::optional<std::string> ReadText(const std::filesystem::path& path);
  static std::optional<std::string> SplitHeader(const std::string& text, std::optional<std::string>& md5,
                                                const std::filesystem::path& path);
  void KeepAside(const std::filesystem::path& path, std::string_view why) const;
  bool TryGetValue(const std::string& text, const engine::TypeInfo& type, engine::Value& out) const;

  engine::OrderedMap<std::string, RecordMap> allRecords;
  std::shared_ptr<IRecordConverter> converter;
  std::string customDirectory;
  std::string persistentDataPath;
};

template <class T>
T SaveRecordManager::GetRecord(const std::string& fileName, const std::string& key, T defaultValue) {
  try {
    RecordMap& map = GetRecordMap(fileName);
    auto it = map.find(key);
    if (it == map.end()) return defaultValue;
    engine::Value value;
    if (!TryGetValue(it->second, engine::TypeOf<T>(), value) || value.Empty()) return T{};
    return std::move(value.As<T>());
  } catch (const std::exception& e) {
    engine::Debug::LogError("SaveRecordManager GetRecord " + fileName + " " + key + "\n" + engine::ExceptionText(e));
    return defaultValue;
  }
}

}  // namespace core
