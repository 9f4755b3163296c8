/*
 * Resolves the text element on creation, then carries text between it and the clipboard through
 * ClipboardManager.
 */
#include "sdk/clipboard_test.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "sdk/device_services.h"

namespace sdk {

void ClipboardTest::OnCreated() {
  // A reference set by code before creation wins: textPath is then not looked up at all.
  if (text) return;
  engine::SceneObject* holder = textPath.empty() ? &Owner() : GetPlacement().Find(textPath);
  if (holder) text = holder->GetComponent<engine::Text>();
  if (!text) engine::Debug::LogError("ClipboardTest: no Text at ->" + textPath + "<- below " + Owner().Name());
}

void ClipboardTest::Copy() { ClipboardManager::ToClipboard(std::string(kTestText)); }

void ClipboardTest::Paste() {
  if (!text) {
    engine::Debug::LogError("ClipboardTest: no Text to paste into on " + Owner().Name());
    return;
  }
  text->text = ClipboardManager::GetClipboard();
}

}  // namespace sdk
