/*
 * Shrinks a UI rectangle once, at creation, by moving two opposite edges inwards. OnCreated
 * compares the screen with the safe area and applies half the difference to each side through the
 * offset helpers, which convert between edge offsets and the stored position, size and pivot.
 */
#include "ui/fringe_fade.h"

#include <string>

#include "core/app/application_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace ui {
namespace {
std::string Text(engine::Rect r) {
  auto n = [](float v) {
    // to_string writes six decimals; the cut keeps two without rounding, so 12.345678 becomes
    // 12.34.
    std::string s = std::to_string(v);
    return s.substr(0, s.find('.') + 3);
  };
  return "(x:" + n(r.x) + ", y:" + n(r.y) + ", width:" + n(r.width) + ", height:" + n(r.height) + ")";
}
}  // namespace

engine::Vector2 FringeFade::OffsetMin(const engine::RectTransform& r) {
  return {r.anchoredPosition3D.x - r.sizeDelta.x * r.pivot.x, r.anchoredPosition3D.y - r.sizeDelta.y * r.pivot.y};
}

engine::Vector2 FringeFade::OffsetMax(const engine::RectTransform& r) {
  return {r.anchoredPosition3D.x + r.sizeDelta.x * (1 - r.pivot.x),
          r.anchoredPosition3D.y + r.sizeDelta.y * (1 - r.pivot.y)};
}

void FringeFade::SetOffsetMin(engine::RectTransform& r, engine::Vector2 offset) {
  // The opposite edge is read before the size changes, because it is computed from that size and
  // has to stay where it is. With max.x 0, pivot 0.5 and a new offset of 30, the width delta
  // becomes -30 and x becomes 15, which puts the edges at 30 and 0 again.
  const engine::Vector2 max = OffsetMax(r);
  r.sizeDelta = {max.x - offset.x, max.y - offset.y};
  r.anchoredPosition3D.x = offset.x + r.sizeDelta.x * r.pivot.x;
  r.anchoredPosition3D.y = offset.y + r.sizeDelta.y * r.pivot.y;
}

void FringeFade::SetOffsetMax(engine::RectTransform& r, engine::Vector2 offset) {
  const engine::Vector2 min = OffsetMin(r);
  r.sizeDelta = {offset.x - min.x, offset.y - min.y};
  r.anchoredPosition3D.x = min.x + r.sizeDelta.x * r.pivot.x;
  r.anchoredPosition3D.y = min.y + r.sizeDelta.y * r.pivot.y;
}

void FringeFade::OnCreated() {
  const float height = static_cast<float>(engine::Screen::Height());
  const float width = static_cast<float>(engine::Screen::Width());
  const engine::Rect safe = SafeArea.value_or(engine::Rect{0, 0, width, height});
  engine::Debug::Log("safeArea==================》" + Text(safe));
  // The safe area is logged on every platform, but a missing rectangle raises the exception only
  // where the inset applies.
  if (engine::Application::Platform() != engine::RuntimePlatform::IPhonePlayer &&
      core::ApplicationManager::AppMode() != core::AppMode::Developing)
    return;
  auto* rect = Owner().GetComponent<engine::RectTransform>();
  if (!rect) throw engine::Exception("FringeFade needs a RectTransform on " + Owner().Name());
  const bool portrait = height > width;
  // A portrait screen loses height to its notch, a landscape one width.
  const float diff = portrait ? height - safe.height : width - safe.width;
  if (diff > 0) {
    // Both corners are taken up front so that the axis without a notch keeps its offsets. hi stays
    // valid after the first call, since SetOffsetMin leaves the upper-right corner alone.
    const engine::Vector2 lo = OffsetMin(*rect), hi = OffsetMax(*rect);
    if (portrait) {
      SetOffsetMin(*rect, {lo.x, diff / 2});
      SetOffsetMax(*rect, {hi.x, -diff / 2});
    } else {
      // A 2000 wide screen with a 1880 wide safe area has diff 120: the left edge goes to 60 and
      // the right to -60, a width delta of -120.
      SetOffsetMin(*rect, {diff / 2, lo.y});
      SetOffsetMax(*rect, {-diff / 2, hi.y});
    }
  }
  const engine::Vector2 hi = OffsetMax(*rect);
  engine::Debug::LogWarning("offsetMax " + std::to_string(hi.x) + ", " + std::to_string(hi.y));
}

}  // namespace ui
