#pragma once
// The guide system: data-driven tutorials over the step table "GuideData" (one row a step, in table order).
// A guide starts at a step marked "StartPoint" and moves from step to step: a step may name one window, raise
// some of its objects and items above the overlay's darkening mask and show a tip; it moves on when the player
// clicks a raised target ("ClickToNext"), when game code calls Next ("CallToNext"), when the per-frame condition
// holds ("ConditionToNextKey") or through a subclass's hooks. Leaving a step marked "EndPoint" stores progress
// in the record "GuideRecord" ("CurrentGuide" and one flag per start step); leaving a "ClosePoint" ends the
// guide. The overlay is the window "GuideWindow" (a GuideWindowBase).
//
// A click moves on only when every configured name matches a whole part of the click's event key: the window
// name and the object and item names (after their last ".", an item without its "[index]") must each be a
// whole "."-separated segment of the key, or the name of an element in its element-key segment
// ("Window@0_Item@2" names "Window" and "Item"), so "Start" never matches the button "BtnStart".
//
// GuideSyetem (spelled so) is the process-wide instance, made and initialised on first use. A disposed system
// refuses to start until it is initialised again. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/input/input_event.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "ui/ui_event.h"

namespace ui {

class GuideWindowBase;
class UIWindowBase;

class GuideSystemBase {
 public:
  static constexpr const char* c_guideDataName = "GuideData";
  static constexpr const char* c_guideRecordName = "GuideRecord";
  static constexpr const char* c_currentGuideKey = "CurrentGuide";
  static constexpr const char* c_guideSwitchKey = "GuideSwitch";
  static constexpr const char* c_guideWindowName = "GuideWindow";

  GuideSystemBase() = default;
  GuideSystemBase(const GuideSystemBase&) = delete;
  GuideSystemBase& operator=(const GuideSystemBase&) = delete;
  virtual ~GuideSystemBase();

  // Starts a guide at the step `guideKey`, or with an empty key resumes at the stored (or last current) step,
  // else the first. Nothing starts while a guide runs, at a step that is no start point, or with the switch off.
  void Start(const std::string& guideKey = {});
  bool CanStartGuide(const std::string& guideKey);
  // Moves on from a step that allows it ("CallToNext") when GuideCallFilter holds.
  void Next();
  void NextGuide();
  // Ends the guide and drops the table; the system is unusable until initialised again.
  void Dispose();
  bool IsStart() const { return m_isStart; }
  bool IsInit() const { return m_isInit; }

  // Whether guides may start: in a repackaged build the channel property "CloseGuide" must read "false";
  // otherwise the record's "GuideSwitch" (default true) decides.
  static bool GetGuideSwitch();

  // ---- steps
  const core::SingleData& GetGuideDataByName(const std::string& key) const;
  const core::SingleData* GetGuideDataByIndex(int index) const;
  const core::SingleData* GetNextGuideData(const core::SingleData& data) const;
  void SetCurrent(const core::SingleData* data);
  const core::SingleData* CurrentGuideData() const { return m_currentGuideData; }
  const std::string& CurrentGuideKey() const { return m_currentGuideKey; }
  const std::string& StartGuideKey() const { return m_startGuideKey; }
  GuideWindowBase* GuideWindow() const { return m_guideWindowBase.Get(); }
  UIWindowBase* CurrentOperationWindow() const { return m_currentOperationWindow.Get(); }
  bool IsOperationUI() const { return m_isOperationUI; }

  // ---- cells of a step
  static bool GetGuideStartPoint(const core::SingleData& data);
  static bool GetGuideEndPoint(const core::SingleData& data);
  static bool GetGuideClosePoint(const core::SingleData& data);  // false when the table has no such column
  static std::optional<std::string> GetPremise(const core::SingleData& data);
  static std::optional<std::string> GetNextGuideNeme(const core::SingleData& data);
  static bool GetCallToNext(const core::SingleData& data);
  static bool GetClickToNext(const core::SingleData& data);
  static std::vector<std::string> GetCustomEvent(const core::SingleData& data);
  static bool GetConditionToNext(const core::SingleData& data);  // false when the table has no such column
  static std::optional<std::string> GetGuideWindowName(const core::SingleData& data);
  static std::vector<std::string> GetGuideObjectNames(const core::SingleData& data);
  static std::vector<std::string> GetGuideItemNames(const core::SingleData& data);
  static engine::Vector3 GetTipContentPos(const core::SingleData& data);
  static float GetMaskAlpha(const core::SingleData& data);

  // Whether `name` is a whole part of the event key (see the header comment).
  static bool EventKeyHasName(std::string_view eventKey, std::string_view name);

  // ---- listeners (public so that the input bus, the window events and the frame chain can reach them)
  void ReceviceClickEvent(core::InputUIOnClickEvent& e);
  void ReceviceUIOpenEvent(UIWindowBase& ui, const UIParams& objs);
  void ReceviceUIShowEvent(UIWindowBase& ui, const UIParams& objs);
  void ReceviceUICloseEvent(UIWindowBase&, const UIParams&) {}
  void AddCustomEventListener(const std::vector<std::string>& eventKey);
  void RemoveCustomEventListener(const std::vector<std::string>& eventKey);
  void Update();

  // ---- hooks, in slot order
  virtual void OnInit() {}
  virtual void OnStart() {}
  virtual void OnCloseGuide() {}
  virtual void OnEndGuide() {}
  virtual void GetGuideRecord();
  virtual void SaveGuideRecord(const std::string& startKey, const std::string& currentKey);
  virtual bool GuideStartCondition(const std::string& currentGuideKey, const core::SingleData& data);
  virtual bool GuideEndCondition();
  virtual bool GuideCloseCondition();
  virtual bool GuideNextCondition() { return true; }
  virtual void GuideBehave() {}
  virtual void GuideBehaveByUI(UIWindowBase& ui);
  virtual void ClearGuideBehaveByUI(UIWindowBase& ui);
  virtual void ClearGuideBehave() {}
  virtual GuideWindowBase* OpenGuideWindow();
  virtual bool GuideClickFilter(core::InputUIOnClickEvent& e);
  virtual bool GuideCallFilter() { return true; }
  virtual void ReceviceCustomEvent(core::IInputEventBase&) {}
  virtual void CloseGuideWindow(GuideWindowBase* window);
  virtual void OnCurrentGuideFinish() {}
  virtual std::optional<std::string> GetTipContent(const core::SingleData& data);

 protected:
  void Init();
  void LoadGuideData();

  bool m_isInit = false;
  bool m_isStart = false;
  bool m_isRegister = false;
  bool m_isOperationUI = false;
  engine::Ref<GuideWindowBase> m_guideWindowBase;
  engine::Ref<UIWindowBase> m_currentOperationWindow;
  std::shared_ptr<core::DataTable> m_guideData;
  const core::SingleData* m_currentGuideData = nullptr;  // a row of m_guideData
  std::string m_currentGuideKey;
  std::string m_startGuideKey;

 private:
  const core::SingleData* LoadFirstGuide();
  void StartGuide(const core::SingleData& data);
  void GuideLogic();
  void ClearGuideLogic();
  void ApplyToWindow(UIWindowBase& ui, const char* failureText);
  void EndGuide();
  void CloseGuide();
  void Register();
  void Unregister();
};

// The process-wide guide system.
class GuideSyetem : public GuideSystemBase {
 public:
  // Made and initialised on first read.
  static GuideSyetem& Instance();
  static void SetInstance(std::unique_ptr<GuideSyetem> instance) { s_instance() = std::move(instance); }

 private:
  // Made on first use, so it goes (and takes its listeners off) before the buses it listens on.
  static std::unique_ptr<GuideSyetem>& s_instance();
};

}  // namespace ui
