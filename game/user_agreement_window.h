#pragma once
// UserAgreementWindow: asks for the user agreement and privacy policy on the first start. Accepting stores
// the answer at once and asks for the launch splash, after whose close the agreement status goes home.
// Refusing in Release shows a tip and keeps asking; in the other modes it counts as answered and goes home.
// The window opens and closes without movement.

#include <boost/describe/class.hpp>

#include "core/input/input_event.h"
#include "ui/ui_window_base.h"

namespace game {

class UserAgreementWindow : public ui::UIWindowBase {
 public:
  void OnOpen() override;
  void OnClose() override;
  engine::Routine EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;
  engine::Routine ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;

  void BtnAcceptClick(core::InputUIOnClickEvent& e);
  void BtnRefuseClick(core::InputUIOnClickEvent& e);
  void BtnUserAgreementClick(core::InputUIOnClickEvent& e);
  void BtnPrivacyPolicyClick(core::InputUIOnClickEvent& e);

  BOOST_DESCRIBE_CLASS(UserAgreementWindow, (ui::UIWindowBase), (), (), ())
};

}  // namespace game
