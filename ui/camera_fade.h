#pragma once
// CameraFade: covers the screen with black at an opacity and animates it. A fade-in darkens to full black,
// a fade-out clears again. Fades are queued steps, each with a delay, a duration and a completion callback;
// the first step runs. Steps run on unscaled time, so a paused game still fades.
//
// Starting a fade replaces the queued one: the replaced steps' callbacks run at once, and the new first step
// continues from the opacity on screen (without its delay when a fade was running), so a fade-in begun at
// half black takes half its time. The next step of a queue starts the frame after the one before it ends,
// from the timer it was made with (a fade-out after a fade-in starts from full black).
//
// Headless the overlay is state (Alpha); a front end draws it through `DrawOverlay` in the GUI pass.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/base/multicast.h"
#include "engine/scene/object.h"

namespace ui {

class CameraFade : public engine::Component {
 public:
  enum class CameraFadeType : std::int32_t { FadeIn = 0, FadeOut = 1 };

  struct CameraFadeData {
    CameraFadeType fadeType = CameraFadeType::FadeIn;
    bool isForceAlpha = false;
    float delay = 0;
    float fadeTime = 0;
    engine::CallBack completeCallBack;
    float tempFadeCaculateTime = 0;  // the step's timer; opacity = timer / fadeTime

    CameraFadeData() = default;
    CameraFadeData(CameraFadeType type, bool force, float delaySeconds, float time, engine::CallBack callBack) {
      SetCameraFadeData(type, force, delaySeconds, time, std::move(callBack));
    }
    void SetCameraFadeData(CameraFadeType type, bool force, float delaySeconds, float time,
                           engine::CallBack callBack);
  };

  // Called after every step's own callback; nothing in the system sets it.
  static inline engine::CallBack FadeCompleteCallBack;
  // Draws the overlay (colour with the current opacity, over the whole screen) in a GUI pass.
  static inline std::function<void(engine::Color)> DrawOverlay;

  static CameraFade& Instance();
  static bool IsFading() { return isFading; }

  void Init();
  float Alpha() const { return alpha; }
  std::size_t QueuedSteps() const { return currentFadeDatas.size(); }

  static void FadeIn(float fadeTime, const engine::CallBack& completeCallBack = {}, bool isForceAlpha = false,
                     float delay = 0);
  static void FadeOut(float fadeTime, const engine::CallBack& completeCallBack = {}, bool isForceAlpha = false,
                      float delay = 0);
  static void FadeInToOut(float fadeInTime, float afterInDelayTime, float fadeOutTime,
                          const engine::CallBack& afterFadeInCallback = {},
                          const engine::CallBack& afterFadeOutCallback = {}, float delay = 0,
                          bool isForceAlpha = false);

  std::unique_ptr<CameraFadeData> GetCameraFadeData(CameraFadeType fadeType, bool isForceAlpha, float delay,
                                                    float fadeTime, const engine::CallBack& completeCallBack);
  void StartFadeFunc(std::vector<std::unique_ptr<CameraFadeData>> paras);
  void RunComplete(CameraFadeData& data);
  // One frame of the fade (the per-frame callback).
  void Step(float unscaledDelta);

  // Back to no fade, no instance, no spare records. For tests.
  static void ResetForTests();

  BOOST_DESCRIBE_CLASS(CameraFade, (engine::Component), (), (), ())

 protected:
  void OnFrame() override;
  void OnGuiPass() override;

 private:
  static inline engine::Ref<CameraFade> instance;
  static inline bool isFading = false;
  static inline std::vector<std::unique_ptr<CameraFadeData>> cacheData;

  std::vector<std::unique_ptr<CameraFadeData>> currentFadeDatas;
  float alpha = 0;
  engine::Color tempColor{1, 1, 1, 1};
};

}  // namespace ui
