/*
 * Runs a tutorial as a chain of table rows, one current step at a time. Start picks a row;
 * StartGuide opens the overlay window, applies the step through GuideLogic and registers for
 * clicks, window events and the frame update. A matching click, a met condition or a call to Next
 * leads to NextGuide, which undoes the step, saves progress at an end point and moves to the
 * following row or ends the guide. The current row is a pointer into the table held by
 * m_guideData, so Init must come before Start and the table must outlive the row.
 */
#include "ui/guide_system.h"

#include <algorithm>

#include "core/app/application_manager.h"
#include "core/app/service_slots.h"
#include "core/data/data_manager.h"
#include "core/data/record_manager.h"
#include "core/input/input_manager.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "ui/guide_window_base.h"
#include "ui/ui_manager.h"
#include "ui/ui_system_event.h"
#include "ui/ui_window_base.h"

namespace ui {
namespace {

using core::SingleData;

// A cell of a column the table may leave out altogether: false unless the row or the default row has it.
bool OptionalBool(const SingleData& data, std::string_view column) {
  // Looks in the row first and then in the table's default values, so GetBool is asked only for a
  // column that one of them holds.
  const bool present = data.Contains(column) || (data.data && data.data->m_defaultValue.contains(column));
  return present && data.GetBool(column);
}

// The part of a configured name after its last ".".
std::string AfterLastDot(const std::string& name) {
  // "Panel.Ok" gives "Ok". A name ending in a dot gives an empty string, which EventKeyHasName
  // never matches.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

// The callbacks added by Register carry this object's pointer, so they must be gone before the
// object is.
GuideSystemBase::~GuideSystemBase() { Unregister(); }

// ---- switch

bool GuideSystemBase::GetGuideSwitch() {
  // In a repackaged build the property alone decides, and only the exact text "false" leaves the
  // guide on: "False" or "0" would turn it off. Otherwise the stored switch decides, and it counts
  // as on when nothing is stored.
  if (core::ServiceSlots::IsRePackage())
    return core::ServiceSlots::GetProperties("CloseGuide", "false") == std::optional<std::string>("false");
  return core::RecordManager::GetBoolRecord(c_guideRecordName, c_guideSwitchKey, true);
}

// ---- set-up

void GuideSystemBase::Init() {
  // A repeated call does nothing until Dispose has cleared the flag. The table and the stored key
  // are read before OnInit, so that hook can use both.
  if (m_isInit) return;
  m_isInit = true;
  LoadGuideData();
  GetGuideRecord();
  OnInit();
}

void GuideSystemBase::LoadGuideData() {
  if (!m_guideData) m_guideData = core::DataManager::GetData(c_guideDataName);
}

// After this, Start is refused until Init runs again. It also works when no guide is running,
// because CloseGuide closes the overlay only for a started one.
void GuideSystemBase::Dispose() {
  if (!m_isInit) return;
  m_isInit = false;
  // The step is cleared and the guide ended before the table goes: the current row lives in it.
  ClearGuideLogic();
  EndGuide();
  m_currentGuideData = nullptr;
  m_guideData.reset();
}

// ---- steps

const SingleData& GuideSystemBase::GetGuideDataByName(const std::string& key) const {
  // A missing row and a missing table both end in the exception, so callers get a valid reference
  // or none at all. The reference points into the table and is good only as long as the table is
  // held.
  const SingleData* row = m_guideData ? m_guideData->GetLineFromKey(key) : nullptr;
  if (!row)
    throw engine::Exception("GetGuideDataByName Exception: 没有找到 ->" + key + "<- 记录 ，请检查 GuideData !");
  return *row;
}

const SingleData* GuideSystemBase::GetGuideDataByIndex(int index) const {
  // An index outside the table gives null, whereas an ID that is listed but has no row throws in
  // GetGuideDataByName.
  if (!m_guideData || index < 0 || static_cast<std::size_t>(index) >= m_guideData->TableIDs.size()) return nullptr;
  return &GetGuideDataByName(m_guideData->TableIDs[static_cast<std::size_t>(index)]);
}

// A NextGuide value takes precedence over table order, and one that names no row throws instead of
// falling back. Without it, the row listed after this one follows: with IDs a, b, c, row b leads
// to c, and c gives null, which ends the guide.
const SingleData* GuideSystemBase::GetNextGuideData(const SingleData& data) const {
  if (auto next = GetNextGuideNeme(data)) return &GetGuideDataByName(*next);
  if (!m_guideData) return nullptr;
  const auto& ids = m_guideData->TableIDs;
  auto it = std::find(ids.begin(), ids.end(), data.m_SingleDataKey);
  if (it == ids.end() || ++it == ids.end()) return nullptr;
  return &GetGuideDataByName(*it);
}

// Pointer and key change together, because the key is what gets saved and what LoadFirstGuide
// looks up later.
void GuideSystemBase::SetCurrent(const SingleData* data) {
  m_currentGuideData = data;
  m_currentGuideKey = data ? data->m_SingleDataKey : std::string();
}

// ---- cells

bool GuideSystemBase::GetGuideStartPoint(const SingleData& d) { return d.GetBool("StartPoint"); }
bool GuideSystemBase::GetGuideEndPoint(const SingleData& d) { return d.GetBool("EndPoint"); }
bool GuideSystemBase::GetGuideClosePoint(const SingleData& d) { return OptionalBool(d, "ClosePoint"); }
std::optional<std::string> GuideSystemBase::GetPremise(const SingleData& d) { return d.GetString("Premise"); }
std::optional<std::string> GuideSystemBase::GetNextGuideNeme(const SingleData& d) { return d.GetString("NextGuide"); }
bool GuideSystemBase::GetCallToNext(const SingleData& d) { return d.GetBool("CallToNext"); }
bool GuideSystemBase::GetClickToNext(const SingleData& d) { return d.GetBool("ClickToNext"); }
std::vector<std::string> GuideSystemBase::GetCustomEvent(const SingleData& d) {
  return d.GetStringArray("CustomEvent");
}
bool GuideSystemBase::GetConditionToNext(const SingleData& d) { return OptionalBool(d, "ConditionToNextKey"); }
std::optional<std::string> GuideSystemBase::GetGuideWindowName(const SingleData& d) {
  return d.GetString("GuideWindowName");
}
std::vector<std::string> GuideSystemBase::GetGuideObjectNames(const SingleData& d) {
  return d.GetStringArray("GuideObjectName");
}
std::vector<std::string> GuideSystemBase::GetGuideItemNames(const SingleData& d) {
  return d.GetStringArray("GuideItemName");
}
engine::Vector3 GuideSystemBase::GetTipContentPos(const SingleData& d) { return d.GetVector3("TipContentPos"); }
float GuideSystemBase::GetMaskAlpha(const SingleData& d) { return d.GetFloat("MaskAlpha"); }

// ---- hooks

void GuideSystemBase::GetGuideRecord() {
  // Without a record the key becomes empty, which makes LoadFirstGuide begin at the first row.
  m_currentGuideKey = core::RecordManager::GetStringRecord(c_guideRecordName, c_currentGuideKey, "");
}

// Writes two entries into one record: the start key marked true, and the key of the step just
// finished.
void GuideSystemBase::SaveGuideRecord(const std::string& startKey, const std::string& currentKey) {
  core::RecordManager::SaveRecord(c_guideRecordName, startKey, true);
  core::RecordManager::SaveRecord(c_guideRecordName, c_currentGuideKey, currentKey);
}

// By default only a row marked StartPoint can begin a guide, so starting at a row in the middle of
// a chain does nothing.
bool GuideSystemBase::GuideStartCondition(const std::string&, const SingleData& data) {
  return GetGuideStartPoint(data);
}

bool GuideSystemBase::GuideEndCondition() { return m_currentGuideData && GetGuideEndPoint(*m_currentGuideData); }

bool GuideSystemBase::GuideCloseCondition() { return m_currentGuideData && GetGuideClosePoint(*m_currentGuideData); }

std::optional<std::string> GuideSystemBase::GetTipContent(const SingleData& data) {
  return data.GetString("TipContent");
}

// Gives null when the opened window has another type. StartGuide still goes on then, which is why
// the users of m_guideWindowBase check it for null.
GuideWindowBase* GuideSystemBase::OpenGuideWindow() {
  UIWindowBase& window = UIManager::OpenUIWindow(c_guideWindowName);
  auto* guide = dynamic_cast<GuideWindowBase*>(&window);
  if (!guide) engine::Debug::LogError(std::string(c_guideWindowName) + " is not a guide window: " + window.ToString());
  return guide;
}

void GuideSystemBase::CloseGuideWindow(GuideWindowBase* window) {
  engine::Debug::Log("guide window =>" + (window ? window->ToString() : std::string("null")));
  if (!window) {
    engine::Debug::LogError("Guide Window is null");
    return;
  }
  UIManager::CloseUIWindow(*window, true);
}

// Marks the step's objects and items in its target window, then sets tips and mask on the overlay.
// Marking comes first and does not depend on the overlay being there.
void GuideSystemBase::GuideBehaveByUI(UIWindowBase& ui) {
  if (!m_currentGuideData) return;
  const SingleData& step = *m_currentGuideData;
  for (const auto& name : GetGuideObjectNames(step)) ui.SetGuideMode(name, 1);
  for (const auto& name : GetGuideItemNames(step)) ui.SetItemGuideMode(name, 1);
  if (GuideWindowBase* overlay = m_guideWindowBase.Get()) {
    overlay->ShowTips(GetTipContent(step), GetTipContentPos(step));
    overlay->SetMaskAlpha(GetMaskAlpha(step));
  }
}

void GuideSystemBase::ClearGuideBehaveByUI(UIWindowBase& ui) {
  ui.ClearGuideModel();
  if (GuideWindowBase* overlay = m_guideWindowBase.Get()) {
    overlay->ClearEffect();
    overlay->HideAllGuideUI();
    overlay->ClearTips();
  }
}

// Matches whole names, not substrings. The key is cut at its dots, and a segment matches if it
// equals the name or holds it as an element name. In "Window@0_Item@2", "Item" sits at 9, after
// "_" and before "@", so it matches; "Win" is followed by "d" and "tem" is preceded by "I", so
// neither does. An empty name is refused first, since find would locate it everywhere.
bool GuideSystemBase::EventKeyHasName(std::string_view eventKey, std::string_view name) {
  if (name.empty()) return false;
  while (true) {
    const auto dot = eventKey.find('.');
    const std::string_view segment = eventKey.substr(0, dot);
    if (segment == name) return true;
    // An element key: names joined by "_", each followed by "@" and its id ("Window@0_Item@2").
    if (segment.find('@') != std::string_view::npos) {
      // The search goes on after a rejected place: in "MyItem@1_Item@2" the "Item" at 2 fails
      // because "y" precedes it, and the one at 9 matches.
      for (std::size_t at = segment.find(name); at != std::string_view::npos; at = segment.find(name, at + 1)) {
        const bool starts = at == 0 || segment[at - 1] == '_';
        const std::size_t end = at + name.size();
        if (starts && end < segment.size() && segment[end] == '@') return true;
      }
    }
    if (dot == std::string_view::npos) return false;
    eventKey.remove_prefix(dot + 1);
  }
}

// A click must pass the window, object and item tests, while within the object or item list one
// matching name is enough. An empty window name or list sets no limit, so a step with none of them
// accepts any click.
bool GuideSystemBase::GuideClickFilter(core::InputUIOnClickEvent& e) {
  if (!m_currentGuideData) return false;
  const SingleData& step = *m_currentGuideData;
  const std::string key = e.EventKey();
  const std::optional<std::string> winName = GetGuideWindowName(step);
  engine::Debug::Log("e.EventKey :" + key + "   winName:" + winName.value_or("null"));
  if (winName && !winName->empty() && !EventKeyHasName(key, *winName)) return false;

  const auto objNames = GetGuideObjectNames(step);
  engine::Debug::Log(" objnames :" + std::to_string(objNames.size()));
  if (!objNames.empty()) {
    bool isExist = false;
    for (const auto& configured : objNames) {
      const std::string name = AfterLastDot(configured);
      // Uses "||" on the old value instead of leaving the loop, so the names after a match still
      // reach the log.
      isExist = isExist || EventKeyHasName(key, name);
      engine::Debug::Log("e.EventKey :" + key + "   objName:" + name + " endStr :" + ("." + name + ".") +
                         "  isExist :" + (isExist ? "True" : "False"));
    }
    if (!isExist) return false;
  }

  const auto itemNames = GetGuideItemNames(step);
  engine::Debug::Log(" itemNames :" + std::to_string(itemNames.size()));
  if (itemNames.empty()) return true;
  bool hit = false;
  for (const auto& configured : itemNames) {
    std::string name = AfterLastDot(configured);
    // Configured items may carry an index that is not compared: "Panel.Item[2]" becomes "Item[2]"
    // and then "Item".
    if (auto open = name.find('['); open != std::string::npos) name = name.substr(0, open);
    engine::Debug::Log("GuideClickFilter itemName:" + name);
    hit = hit || EventKeyHasName(key, name);
  }
  return hit;
}

// ---- start

const SingleData* GuideSystemBase::LoadFirstGuide() {
  // With no rows there is nothing to guide, so the system disposes itself and later calls to Start
  // are refused.
  if (!m_guideData || m_guideData->TableIDs.empty()) {
    Dispose();
    engine::Debug::LogError("LoadFirstGuide :新手引导无记录！");
    return nullptr;
  }
  // The key comes from the record or from the last step run in this session, as CloseGuide does
  // not clear it.
  if (!m_currentGuideKey.empty()) {
    if (const SingleData* stored = m_guideData->GetLineFromKey(m_currentGuideKey)) return stored;
    // A record from an older table (or edited on the device) must not stop every later start.
    engine::Debug::LogError("LoadFirstGuide : CurrentGuide ->" + m_currentGuideKey +
                            "<- 不在 GuideData 中，从第一步开始");
  }
  return GetGuideDataByIndex(0);
}

// An empty key means the stored or first row, while a given key must exist or GetGuideDataByName
// throws.
void GuideSystemBase::Start(const std::string& guideKey) {
  if (!m_isInit) {
    engine::Debug::LogError("GuideSystem Start ->" + guideKey + "<- refused: the guide system is disposed");
    return;
  }
  const SingleData* step = nullptr;
  std::string key = guideKey;
  if (key.empty()) {
    step = LoadFirstGuide();
    if (!step) return;
    key = step->m_SingleDataKey;
  } else {
    step = &GetGuideDataByName(key);
  }
  // A running guide, a row that may not start or a switched-off guide makes this a silent no-op.
  // The switch is read last, only when the other two tests pass.
  if (!m_isStart && GuideStartCondition(key, *step) && GetGuideSwitch()) StartGuide(*step);
}

// Applies the same tests as Start without starting anything. An empty key is refused here, and an
// unknown one throws once the system is initialised.
bool GuideSystemBase::CanStartGuide(const std::string& guideKey) {
  if (guideKey.empty() || !m_isInit) return false;
  const SingleData& step = GetGuideDataByName(guideKey);
  return !m_isStart && GuideStartCondition(guideKey, step) && GetGuideSwitch();
}

void GuideSystemBase::StartGuide(const SingleData& data) {
  // Set before the overlay opens, so that a Start called from within the opening finds a guide
  // already running and does nothing.
  m_isStart = true;
  m_startGuideKey = data.m_SingleDataKey;
  engine::Debug::Log(" 启动新手引导 : " + m_startGuideKey);
  SetCurrent(&data);
  // The overlay must be stored before GuideLogic, which may put tips and mask on it at once if the
  // target window is already open.
  m_guideWindowBase = OpenGuideWindow();
  OnStart();
  GuideLogic();
  Register();
}

// The flag keeps the handlers from being added twice, which would handle one click as two and
// could skip a step.
void GuideSystemBase::Register() {
  if (m_isRegister) return;
  m_isRegister = true;
  core::InputEventHandle<core::InputUIOnClickEvent> click;
  click.Add<&GuideSystemBase::ReceviceClickEvent>(this);
  core::InputManager::AddAllEventListener(click);
  UICallBack open, show, close;
  open.Add<&GuideSystemBase::ReceviceUIOpenEvent>(this);
  show.Add<&GuideSystemBase::ReceviceUIShowEvent>(this);
  close.Add<&GuideSystemBase::ReceviceUICloseEvent>(this);
  UISystemEvent::RegisterAllUIEvent(UIEvent::OnOpened, open);
  UISystemEvent::RegisterAllUIEvent(UIEvent::OnShow, show);
  UISystemEvent::RegisterAllUIEvent(UIEvent::OnClose, close);
  core::ApplicationManager::s_OnApplicationUpdate.Add<&GuideSystemBase::Update>(this);
}

// Builds the handles anew from the same methods and object, as Register keeps none. A handler
// added there needs its counterpart here.
void GuideSystemBase::Unregister() {
  if (!m_isRegister) return;
  engine::Debug::Log("RemoveAllEventListener");
  m_isRegister = false;
  core::InputEventHandle<core::InputUIOnClickEvent> click;
  click.Add<&GuideSystemBase::ReceviceClickEvent>(this);
  core::InputManager::RemoveAllEventListener(click);
  UICallBack open, show, close;
  open.Add<&GuideSystemBase::ReceviceUIOpenEvent>(this);
  show.Add<&GuideSystemBase::ReceviceUIShowEvent>(this);
  close.Add<&GuideSystemBase::ReceviceUICloseEvent>(this);
  UISystemEvent::RemoveAllUIEvent(UIEvent::OnOpened, open);
  UISystemEvent::RemoveAllUIEvent(UIEvent::OnShow, show);
  UISystemEvent::RemoveAllUIEvent(UIEvent::OnClose, close);
  core::ApplicationManager::s_OnApplicationUpdate.Remove<&GuideSystemBase::Update>(this);
}

// ---- steps running

void GuideSystemBase::GuideLogic() {
  // Custom events are listened to even if the step names no window. Such a step has nothing to
  // mark and ends here.
  if (!m_currentGuideData) return;
  const SingleData& step = *m_currentGuideData;
  AddCustomEventListener(GetCustomEvent(step));
  GuideBehave();
  const std::optional<std::string> windowName = GetGuideWindowName(step);
  if (!windowName) return;
  if (UIWindowBase* window = UIManager::GetUI(*windowName)) {
    ApplyToWindow(*window, "GuideLogic GuideBehaveByUI Exception ");
  } else {
    // Clearing the flag lets the open and show handlers through; left true by the step before, it
    // would make them ignore the window.
    m_isOperationUI = false;  // applied when the window opens or shows
  }
}

void GuideSystemBase::ApplyToWindow(UIWindowBase& ui, const char* failureText) {
  // Window and flag are set before the attempt. If it throws halfway, ClearGuideLogic still knows
  // which window to clean, and the next show event does not try again.
  m_currentOperationWindow = &ui;
  m_isOperationUI = true;
  try {
    GuideBehaveByUI(ui);
  } catch (...) {
    engine::Debug::LogError(failureText + engine::ExceptionText(std::current_exception()));
  }
}

// Undoes the current step and must run while m_currentGuideData still points at it, because the
// custom events to remove are read from that row.
void GuideSystemBase::ClearGuideLogic() {
  if (UIWindowBase* window = m_currentOperationWindow.Get()) {
    ClearGuideBehaveByUI(*window);
    m_currentOperationWindow = nullptr;
  }
  if (m_currentGuideData) RemoveCustomEventListener(GetCustomEvent(*m_currentGuideData));
  ClearGuideBehave();
}

void GuideSystemBase::ReceviceUIOpenEvent(UIWindowBase& ui, const UIParams&) {
  // Opening and showing may both report the same window; whichever comes first sets
  // m_isOperationUI and the other returns here.
  if (!m_isStart || m_isOperationUI || !m_currentGuideData) return;
  // A step without a window name yields an empty optional, which never equals the name of a
  // window.
  if (GetGuideWindowName(*m_currentGuideData) != std::optional<std::string>(ui.UIName())) return;
  ApplyToWindow(ui, "ReceviceUIOpenEvent exception -> ");
}

void GuideSystemBase::ReceviceUIShowEvent(UIWindowBase& ui, const UIParams&) {
  if (!m_isStart || m_isOperationUI || !m_currentGuideData) return;
  if (GetGuideWindowName(*m_currentGuideData) != std::optional<std::string>(ui.UIName())) return;
  ApplyToWindow(ui, "ReceviceUIShowEvent exception -> ");
}

void GuideSystemBase::ReceviceClickEvent(core::InputUIOnClickEvent& e) {
  engine::Debug::Log(" ReceviceClickEvent ");
  // The step must allow clicks before the click is compared with its names, so other steps skip
  // the filter and its logging.
  if (m_isStart && m_currentGuideData && GetClickToNext(*m_currentGuideData) && GuideClickFilter(e)) NextGuide();
}

// Lets game code advance the guide, but only on steps marked CallToNext; on others the call has no
// effect.
void GuideSystemBase::Next() {
  if (m_isStart && m_currentGuideData && GetCallToNext(*m_currentGuideData) && GuideCallFilter()) NextGuide();
}

void GuideSystemBase::NextGuide() {
  if (!m_currentGuideData) return;
  engine::Debug::Log("NextGuide m_currentGuideData " + m_currentGuideKey);
  OnEndGuide();
  // Comes before SetCurrent, which would replace the row that the cleanup reads.
  ClearGuideLogic();
  const SingleData& current = *m_currentGuideData;
  // The latest start point passed becomes the saved start key. In a chain a (start), b (end), c
  // (start), d (end), finishing b saves a with b, and finishing d saves c with d. Leaving at c
  // saves nothing new.
  if (GetGuideStartPoint(current)) m_startGuideKey = m_currentGuideKey;
  if (GetGuideEndPoint(current)) SaveGuideRecord(m_startGuideKey, m_currentGuideKey);
  const SingleData* next = GetNextGuideData(current);
  OnCurrentGuideFinish();
  // The current row is still the finished one here, so a close point ends the guide after its own
  // step even if another row follows.
  if (!next || GuideCloseCondition()) {
    EndGuide();
    return;
  }
  SetCurrent(next);
  GuideLogic();
}

void GuideSystemBase::Update() {
  if (!m_isStart) return;
  // A developer shortcut: F3 drops the whole guide system, not just the step, and is ignored
  // during a replay.
  if (!core::ServiceSlots::IsReplay() && core::ApplicationManager::AppMode() == core::AppMode::Developing &&
      engine::Input::GetKeyDown(engine::Key::F3)) {
    Dispose();
    return;
  }
  if (m_currentGuideData && GetConditionToNext(*m_currentGuideData) && GuideNextCondition()) NextGuide();
}

void GuideSystemBase::EndGuide() {
  engine::Debug::Log("EndGuide ");
  // Closing comes first, so OnCloseGuide sees a guide that is no longer running and whose handlers
  // are removed.
  CloseGuide();
  OnCloseGuide();
}

void GuideSystemBase::CloseGuide() {
  // Only a started guide has an overlay; without the test, disposing an idle system would log a
  // null window as an error.
  if (m_isStart) CloseGuideWindow(m_guideWindowBase.Get());
  m_isStart = false;
  m_isOperationUI = false;
  m_guideWindowBase = nullptr;
  Unregister();
}

void GuideSystemBase::AddCustomEventListener(const std::vector<std::string>& eventKey) {
  for (const auto& name : eventKey) {
    engine::Debug::Log("AddCustomEventListener");
    core::InputEventHandle<core::IInputEventBase> handle;
    handle.Add<&GuideSystemBase::ReceviceCustomEvent>(this);
    core::InputManager::AddListener(name, name, handle);
  }
}

// Must get the same names as AddCustomEventListener did, or listeners of a finished step would
// stay behind.
void GuideSystemBase::RemoveCustomEventListener(const std::vector<std::string>& eventKey) {
  for (const auto& name : eventKey) {
    core::InputEventHandle<core::IInputEventBase> handle;
    handle.Add<&GuideSystemBase::ReceviceCustomEvent>(this);
    core::InputManager::RemoveListener(name, name, handle);
  }
}

// ---- the process-wide instance

std::unique_ptr<GuideSyetem>& GuideSyetem::s_instance() {
  // Created on first use and returned by reference, so that Instance can fill the empty pointer.
  static std::unique_ptr<GuideSyetem> instance;
  return instance;
}

GuideSyetem& GuideSyetem::Instance() {
  auto& instance = s_instance();
  if (!instance) {
    // The pointer is stored before Init runs, so a call to Instance from within Init gets this
    // object instead of making a second one. Init runs only on creation: after Dispose the same,
    // uninitialised object is returned.
    instance = std::make_unique<GuideSyetem>();
    instance->Init();
  }
  return *instance;
}

}  // namespace ui
