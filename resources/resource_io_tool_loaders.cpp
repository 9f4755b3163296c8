// The scene-component side of ResourceIOTool: asynchronous loads with their LoadState, texture files, deletion.

#include <filesystem>

#include "core/io/path_utils.h"
#include "engine/base/log.h"
#include "resources/resource_io_tool.h"

namespace res {
namespace {

void Report(const std::function<void(const LoadState&, const engine::AssetPtr&)>& callBack, const LoadState& state,
            const engine::AssetPtr& asset) {
  if (callBack) callBack(state, asset);
}

// The final state is the same for success and failure; only the result passed beside it tells them
// apart.
LoadState Done() {
  LoadState state;
  state.isDone = true;
  state.progress = 1.0f;
  return state;
}

}  // namespace

std::shared_ptr<engine::Texture2D> ResourceIOTool::LoadTextureByFile(const std::string& path) {
  auto bytes = TryReadStringByFile(path);
  // The reader has already logged the reason, so nothing is logged here.
  if (!bytes) return nullptr;
  // Checked before the asset is made, so that a file of another format gets its own message.
  if (!engine::ReadPngInfo({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()})) {
    engine::Debug::LogError("Load texture fail ! path:" + path + " is not a PNG image");
    return nullptr;
  }
  std::string error;
  // The asset is named after the file without folder and last extension: "ui/icon.png" gives
  // "icon". The bytes are moved away in the next statement and must not be used after it.
  auto name = std::filesystem::path(path).stem().string();
  auto texture = engine::AssetCast<engine::Texture2D>(
      engine::MakeAsset(engine::AssetKind::Texture, std::move(name), std::move(*bytes), &error));
  if (!texture) engine::Debug::LogError("Load texture fail ! path:" + path + (error.empty() ? "" : " " + error));
  return texture;
}

bool ResourceIOTool::SaveTextureToFile(const std::string& path, const engine::Texture2D& texture) {
  // A reference can still point to a texture that has been unloaded, so this is tested before its
  // bytes are read.
  if (!engine::IsAlive(&texture)) {
    engine::Debug::LogError("Save texture fail ! the texture was unloaded: " + path);
    return false;
  }
  const std::string& bytes = texture.EncodedBytes();
  return CreateFile(path, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

bool ResourceIOTool::DeleteFile(const std::string& path) {
  std::error_code ec;
  // remove returns false both for an absent file and for a failure; only a failure sets the error
  // code, so an absent file is not logged.
  if (std::filesystem::remove(path, ec)) return true;
  if (ec) engine::Debug::LogError("Delete file fail ! path:" + path + " message:" + ec.message());
  return false;
}

void ResourceIOTool::LoadResourceAsync(std::string path, std::optional<engine::AssetKind> kind,
                                       AssetLoadCallBack callBack) {
  StartRoutine(ResourceRoutine(std::move(path), kind, std::move(callBack)));
}

void ResourceIOTool::LoadBundleAsync(std::string path, BundleLoadCallBack callBack) {
  StartRoutine(BundleRoutine(std::move(path), std::move(callBack)));
}

void ResourceIOTool::LoadUrlAsync(std::string url, UrlLoadCallBack callBack, double timeoutSeconds) {
  StartRoutine(UrlRoutine(std::move(url), std::move(callBack), timeoutSeconds));
}

// The parameters are taken by value because the routine goes on after the caller has returned;
// references to the caller's arguments would dangle after the first wait.
engine::Routine ResourceIOTool::ResourceRoutine(std::string path, std::optional<engine::AssetKind> kind,
                                                AssetLoadCallBack callBack) {
  auto request = engine::Resources::LoadAsync(core::PathUtils::RemoveExtension(path), kind);
  LoadState state;
  // A load found running on three checks reports three times, then once more as done. One that is
  // already done skips the loop, so the callback hears only the final call.
  while (!request->IsDone()) {
    state.progress = request->Progress();
    Report(callBack, state, nullptr);
    co_await engine::NextFrame{};
  }
  const engine::AsyncOperation& pending = *request;
  co_await pending;
  engine::AssetPtr asset = request->GetAsset();
  // An asset that is no longer alive is handed on as null, so the callback needs just one test.
  if (!engine::IsAlive(asset)) {
    engine::Debug::LogError("ResourceIOTool load fail ! path:" + path);
    asset = nullptr;
  }
  Report(callBack, Done(), asset);
}

engine::Routine ResourceIOTool::BundleRoutine(std::string path, BundleLoadCallBack callBack) {
  auto request = std::make_shared<engine::AssetBundleCreateRequest>(path);
  LoadState state;
  while (!request->IsDone()) {
    state.progress = request->Progress();
    if (callBack) callBack(state, nullptr);
    co_await engine::NextFrame{};
  }
  const engine::AsyncOperation& pending = *request;
  co_await pending;
  // A failure does not end the routine: the callback still gets isDone true and progress 1, and
  // must test the bundle itself.
  if (!request->Bundle()) engine::Debug::LogError("ResourceIOTool bundle load fail ! path:" + path + " " + request->Error());
  if (callBack) callBack(Done(), request->Bundle());
}

engine::Routine ResourceIOTool::UrlRoutine(std::string url, UrlLoadCallBack callBack, double timeoutSeconds) {
  // The callback gets a reference to this local, which ends with the routine, so it must take what
  // it needs during the call.
  engine::HttpRequest request = engine::Http::Get(url, timeoutSeconds);
  LoadState state;
  while (!request.isDone()) {
    state.progress = request.progress();
    if (callBack) callBack(state, request);
    co_await engine::NextFrame{};
  }
  // The error is logged here and also stays in the request, where the final call can read it.
  if (!request.error().empty()) engine::Debug::LogError("ResourceIOTool download fail ! url:" + url + " " + request.error());
  if (callBack) callBack(Done(), request);
}

}  // namespace res
