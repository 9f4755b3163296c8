/*
 * Runs a queue of timed opacity steps on one component, created on first use. FadeIn, FadeOut and
 * FadeInToOut build step records and pass them to StartFadeFunc, which replaces the queue; OnFrame
 * then drives Step on the front record, and RunComplete retires it. Retired records go to the
 * static cacheData and are filled again for later fades, so a record must not be used once its
 * step has completed. OnGuiPass only reads the resulting alpha.
 */
#include "ui/camera_fade.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "engine/scene/world.h"

namespace ui {

void CameraFade::CameraFadeData::SetCameraFadeData(CameraFadeType type, bool force, float delaySeconds, float time,
                                                   engine::CallBack callBack) {
  fadeType = type;
  isForceAlpha = force;
  delay = delaySeconds;
  fadeTime = time;
  completeCallBack = std::move(callBack);
  // The timer starts full, which suits a fade-out waiting behind another step. For the step at the
  // front of a new queue, StartFadeFunc overwrites it from the current opacity.
  tempFadeCaculateTime = time;
}

CameraFade& CameraFade::Instance() {
  if (auto* live = instance.Get()) return *live;
  auto& object = engine::World::Current().CreateObject("[CameraFade]");
  auto& fade = object.AddComponent<CameraFade>();
  instance = &fade;
  fade.Init();
  return fade;
}

void CameraFade::Init() {
  alpha = 0;
  tempColor = {1, 1, 1, 1};  // the GUI colour the overlay keeps r, g, b of
}

std::unique_ptr<CameraFade::CameraFadeData> CameraFade::GetCameraFadeData(CameraFadeType fadeType, bool isForceAlpha,
                                                                          float delay, float fadeTime,
                                                                          const engine::CallBack& completeCallBack) {
  std::unique_ptr<CameraFadeData> data;
  if (cacheData.empty()) {
    data = std::make_unique<CameraFadeData>();
  } else {
    data = std::move(cacheData.front());
    cacheData.erase(cacheData.begin());
  }
  data->SetCameraFadeData(fadeType, isForceAlpha, delay, fadeTime, completeCallBack);
  return data;
}

void CameraFade::FadeIn(float fadeTime, const engine::CallBack& completeCallBack, bool isForceAlpha, float delay) {
  CameraFade& f = Instance();
  std::vector<std::unique_ptr<CameraFadeData>> steps;
  steps.push_back(f.GetCameraFadeData(CameraFadeType::FadeIn, isForceAlpha, delay, fadeTime, completeCallBack));
  f.StartFadeFunc(std::move(steps));
}

void CameraFade::FadeOut(float fadeTime, const engine::CallBack& completeCallBack, bool isForceAlpha, float delay) {
  CameraFade& f = Instance();
  std::vector<std::unique_ptr<CameraFadeData>> steps;
  steps.push_back(f.GetCameraFadeData(CameraFadeType::FadeOut, isForceAlpha, delay, fadeTime, completeCallBack));
  f.StartFadeFunc(std::move(steps));
}

// The pause at full black is simply the delay of the second step. Forcing matters for the first
// step alone, because StartFadeFunc reads the flag of the front record and Step never looks at it.
void CameraFade::FadeInToOut(float fadeInTime, float afterInDelayTime, float fadeOutTime,
                             const engine::CallBack& afterFadeInCallback,
                             const engine::CallBack& afterFadeOutCallback, float delay, bool isForceAlpha) {
  CameraFade& f = Instance();
  std::vector<std::unique_ptr<CameraFadeData>> steps;
  steps.push_back(f.GetCameraFadeData(CameraFadeType::FadeIn, isForceAlpha, delay, fadeInTime, afterFadeInCallback));
  steps.push_back(
      f.GetCameraFadeData(CameraFadeType::FadeOut, isForceAlpha, afterInDelayTime, fadeOutTime, afterFadeOutCallback));
  f.StartFadeFunc(std::move(steps));
}

void CameraFade::StartFadeFunc(std::vector<std::unique_ptr<CameraFadeData>> paras) {
  // The replaced steps leave the queue before their callbacks run: a callback may start a fade of its own.
  auto replaced = std::move(currentFadeDatas);
  currentFadeDatas.clear();
  for (auto& step : replaced) {
    // The callback is moved out first because the record is back in the cache when it runs: a fade
    // started by the callback may take this very record and fill it anew.
    engine::CallBack callBack = std::move(step->completeCallBack);
    step->completeCallBack.Clear();
    cacheData.push_back(std::move(step));
    if (callBack) callBack.Raise();
  }
  // An empty list therefore cancels: the old callbacks have run, alpha stays as it is, and the
  // next Step clears isFading.
  if (paras.empty()) return;
  const bool wasFading = isFading;
  for (auto& step : paras) currentFadeDatas.push_back(std::move(step));
  CameraFadeData& first = *currentFadeDatas.front();
  // A forced step jumps to its starting opacity and keeps its delay; an unforced one that takes
  // over a running fade starts at once.
  if (first.isForceAlpha)
    alpha = first.fadeType == CameraFadeType::FadeOut ? 1.0f : 0.0f;
  else if (wasFading)
    first.delay = 0;
  isFading = true;
  // The timer is set to match the opacity on screen. A 2 second fade-out begun at alpha 0.5 gets a
  // timer of 1, so it needs only 1 more second.
  first.tempFadeCaculateTime = first.fadeTime * alpha;
}

void CameraFade::RunComplete(CameraFadeData& data) {
  // The callback is copied and the record leaves the queue before anything is raised. Otherwise a
  // fade started by the callback would find the finished step still queued and raise its callback
  // again. isFading is still true at this point, so such a fade drops its delay unless forced.
  engine::CallBack callBack = data.completeCallBack;
  auto it = std::find_if(currentFadeDatas.begin(), currentFadeDatas.end(), [&](auto& d) { return d.get() == &data; });
  if (it != currentFadeDatas.end()) {
    (*it)->completeCallBack.Clear();
    cacheData.push_back(std::move(*it));
    currentFadeDatas.erase(it);
  }
  if (callBack) callBack.Raise();
  if (FadeCompleteCallBack) FadeCompleteCallBack.Raise();
}

void CameraFade::Step(float unscaledDelta) {
  if (currentFadeDatas.empty()) {
    isFading = false;
    return;
  }
  CameraFadeData& d = *currentFadeDatas.front();
  // The frame that uses up the delay does not move the timer, and its surplus is not carried over:
  // with a delay of 0.1 and frames of 0.06, the third call is the first to fade.
  if (d.delay > 0) {
    d.delay -= unscaledDelta;
    return;
  }
  if (d.fadeType == CameraFadeType::FadeOut) {
    // The end is tested before the timer moves, so completion comes on the call after the timer
    // reaches it, and that call sets the exact end opacity. A step of zero length completes on its
    // first call past the delay. RunComplete may hand the record to a new fade, so d is not
    // touched afterwards.
    if (d.tempFadeCaculateTime <= 0) {
      alpha = 0;
      RunComplete(d);
      return;
    }
    d.tempFadeCaculateTime -= unscaledDelta;
  } else {
    if (d.tempFadeCaculateTime >= d.fadeTime) {
      alpha = 1;
      RunComplete(d);
      return;
    }
    d.tempFadeCaculateTime += unscaledDelta;
  }
  alpha = d.fadeTime > 0 ? d.tempFadeCaculateTime / d.fadeTime : (d.fadeType == CameraFadeType::FadeIn ? 1.0f : 0.0f);
}

void CameraFade::OnFrame() { Step(engine::Time::UnscaledDeltaTime()); }

void CameraFade::OnGuiPass() {
  if (DrawOverlay && alpha != 0) DrawOverlay({tempColor.r, tempColor.g, tempColor.b, alpha});
}

void CameraFade::ResetForTests() {
  instance.Reset();
  isFading = false;
  cacheData.clear();
  FadeCompleteCallBack.Clear();
  DrawOverlay = nullptr;
}

}  // namespace ui
