/*
 * Turns two global events into two independent panels, TipsPanel and ConfirmTipsPanel. Each
 * handler reads its arguments first, then sets the text, brings the window forward and only then
 * activates its panel. A tip is taken down by a timer, a confirmation by whichever button is
 * pressed.
 */
#include "game/tips_window.h"

#include "core/events/event_keys.h"
#include "engine/base/log.h"
#include "engine/ui/ui_controls.h"
#include "ui/ui_manager.h"

namespace game {

namespace {

// Index 2 needs at least three arguments. The result refers to the string inside the argument, so
// it must not be kept beyond the event.
const std::string& Message(core::EventArgs args, std::size_t index) {
  if (args.size() <= index) throw engine::Exception("TipsWindow: the message is missing");
  return args[index].As<std::string>();
}

// An action argument: nothing, or a TipsAction.
const TipsAction* Action(const engine::Value& arg) {
  if (arg.Empty()) return nullptr;
  return &arg.As<TipsAction>();
}

}  // namespace

void TipsWindow::OnStarted() {
  ui::UIWindowBase::OnStarted();
  core::GlobalEvent::AddEvent(core::EnumUIMsg::ShowTips, core::Handler<&TipsWindow::ShowTipsCallBack>(this));
  core::GlobalEvent::AddEvent(core::EnumUIMsg::ShowConfirmTips,
                              core::Handler<&TipsWindow::ShowConfirmTipsCallBack>(this));
}

// A tip comes up in front of the windows of its layer that were opened before it (the user agreement is one):
// layering the window again puts it last among them, as opening it would.
void TipsWindow::BringToFront() { ui::UIManager::ResetUICamera(*this); }

void TipsWindow::ShowTipsCallBack(core::EventArgs args) {
  // With no arguments Message throws before the text or the panel is touched.
  SetText("TextMsg", Message(args, 0));
  BringToFront();
  SetActive("TipsPanel", true);
  core::TimerCallBack hide;
  hide.Add<&TipsWindow::HideTips>(this, Life());
  core::Timer::AddTimer(kTipSeconds, false, 1, "1", std::move(hide));
}

void TipsWindow::HideTips(core::TimerArgs) { SetActive("TipsPanel", false); }

// All three arguments are read before a button is changed, so a missing one leaves a box already
// on screen as it was.
void TipsWindow::ShowConfirmTipsCallBack(core::EventArgs args) {
  if (args.size() < 3) throw engine::Exception("TipsWindow: a confirmation takes OK, Cancel and the message");
  const TipsAction* ok = Action(args[0]);
  const TipsAction* cancel = Action(args[1]);
  const std::string& message = Message(args, 2);
  engine::Button& btnOk = GetButton("BtnOK");
  engine::Button& btnCancel = GetButton("BtnCancel");
  // The buttons are reused by every confirmation; without clearing, the previous caller's action
  // would run along with the new one.
  btnOk.onClick.Clear();
  btnCancel.onClick.Clear();
  SetText("ConfirmTextMsg", message);
  if (ok) btnOk.onClick.Combine(*ok);
  if (cancel) btnCancel.onClick.Combine(*cancel);
  // Added after the caller's action, and added even when there is none, so that both buttons close
  // the box.
  btnOk.onClick.Add<&TipsWindow::HideConfirmTips>(this, Life());
  btnCancel.onClick.Add<&TipsWindow::HideConfirmTips>(this, Life());
  BringToFront();
  SetActive("ConfirmTipsPanel", true);
}

void TipsWindow::HideConfirmTips() { SetActive("ConfirmTipsPanel", false); }

void TipsWindow::BtnOKClick(core::InputUIOnClickEvent&) {
  SetActive("ConfirmTipsPanel", false);
  GetButton("BtnOK").onClick.Clear();
}

void TipsWindow::BtnCancelClick(core::InputUIOnClickEvent&) {
  SetActive("ConfirmTipsPanel", false);
  GetButton("BtnCancel").onClick.Clear();
}

}  // namespace game
