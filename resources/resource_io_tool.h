#pragma once
// ResourceIOTool: whole text files and packaged text resources, for records, tables and other readers; and, as a
// scene component on its own persistent object, asynchronous loads of packaged resources, bundle files and URLs
// that report their progress through a LoadState, texture files and file deletion.
//
// Writes replace the file atomically (temporary file, then rename): a crash or a full disk leaves the old file
// or the new one, never a half-written mix, and the result says whether the write happened, so a caller never
// takes a failed write for a stored one. Failures are still logged, never thrown.
//
// The static file operations keep no state: safe on any thread (two writers of one file are not coordinated;
// the last rename wins). The component and its loads are main-thread only.
//
// The loads' callbacks hear from every frame the load is running with the state so far, and once more when it
// is done (isDone true, progress 1) with the result, which is null when the load failed (logged). A load stops
// with the component, without a last call.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/app/singleton.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/assets.h"
#include "engine/net/http.h"
#include "engine/scene/routine.h"
#include "resources/assets_data.h"

namespace res {

class ResourceIOTool : public core::SceneSingleton<ResourceIOTool> {
 public:
  using AssetLoadCallBack = std::function<void(const LoadState&, const engine::AssetPtr&)>;
  using BundleLoadCallBack = std::function<void(const LoadState&, const std::shared_ptr<engine::AssetBundle>&)>;
  using UrlLoadCallBack = std::function<void(const LoadState&, const engine::HttpRequest&)>;

  // The whole file; empty (logged) when it is missing or cannot be read.
  static std::string ReadStringByFile(const std::string& path);
  // The same, telling a missing or unreadable file (empty) from an empty one.
  static std::optional<std::string> TryReadStringByFile(const std::string& path);
  // The packaged text resource at `path` (extension cut); empty when there is none.
  static std::string ReadStringByResource(const std::string& path);
  // UTF-8 without a byte-order mark. False (logged) when the file was not written.
  static bool WriteStringByFile(const std::string& path, std::string_view content);
  // Creates the folder when missing, then replaces the file. False (logged) when it was not written.
  static bool CreateFile(const std::string& path, std::span<const std::uint8_t> byt);

  // A texture from an image file (PNG); null (logged) when the file is missing or not an image.
  static std::shared_ptr<engine::Texture2D> LoadTextureByFile(const std::string& path);
  // The texture's encoded image bytes to a file, replaced atomically. False (logged) when not written.
  static bool SaveTextureToFile(const std::string& path, const engine::Texture2D& texture);
  // Removes a file. False when there was none; false (logged) when it could not be removed.
  static bool DeleteFile(const std::string& path);

  // The component, on its persistent object "ResourceIOTool", made on first use.
  static ResourceIOTool* GetInstance() { return Instance(); }

  // The packaged resource at `path` (extension cut), of `kind` when given.
  void LoadResourceAsync(std::string path, std::optional<engine::AssetKind> kind, AssetLoadCallBack callBack);
  // A bundle file, opened; nothing of it is loaded yet.
  void LoadBundleAsync(std::string path, BundleLoadCallBack callBack);
  // A GET of `url` (http or https only); on completion the request holds the bytes or the error text.
  void LoadUrlAsync(std::string url, UrlLoadCallBack callBack, double timeoutSeconds = 0);

  BOOST_DESCRIBE_CLASS(ResourceIOTool, (core::SceneSingleton<ResourceIOTool>), (), (), ())

 private:
  static engine::Routine ResourceRoutine(std::string path, std::optional<engine::AssetKind> kind,
                                         AssetLoadCallBack callBack);
  static engine::Routine BundleRoutine(std::string path, BundleLoadCallBack callBack);
  static engine::Routine UrlRoutine(std::string url, UrlLoadCallBack callBack, double timeoutSeconds);
};

}  // namespace res
