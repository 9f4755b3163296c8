#pragma once
// MenuWindow: the settings menu of the menu status. Switches sound and vibration (stored at once through
// the game settings), goes back to play or home, and opens the agreement, privacy and feedback pages.

#include <boost/describe/class.hpp>

#include "core/input/input_event.h"
#include "ui/ui_window_base.h"

namespace game {

class MenuWindow : public ui::UIWindowBase {
 public:
  void OnOpen() override;
  engine::Routine EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;
  engine::Routine ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;

  void BtnBackClick(core::InputUIOnClickEvent& e);
  void BtnHomeCallBack(core::InputUIOnClickEvent& e);
  void BtnAudioCallBack(core::InputUIOnClickEvent& e);
  void BtnVibrateCallBack(core::InputUIOnClickEvent& e);
  void BtnUserAgreementCallBack(core::InputUIOnClickEvent& e);
  void BtnPrivacyPolicyCallBack(core::InputUIOnClickEvent& e);
  void BtnFeedbackCallBack(core::InputUIOnClickEvent& e);
  // Bound to no control: reset the planet and go back to play; show the contact text of the advert settings.
  void BtnResetPlanetCallBack(core::InputUIOnClickEvent& e);
  void InitContactInformation();

  BOOST_DESCRIBE_CLASS(MenuWindow, (ui::UIWindowBase), (), (), ())

 private:
  void ShowAudio();
  void ShowVibrate();
};

}  // namespace game
