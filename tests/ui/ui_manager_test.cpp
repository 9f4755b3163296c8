// The window manager: windows on layers open, hide, reuse, close and are destroyed, with their events in order;
// animated opens and closes; stacks, cameras, event keys; the status machine's windows.

#include <gtest/gtest.h>

#include <functional>

#include "core/app/application_status_manager.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_event_system.h"
#include "probe_windows.h"
#include "resources/memory_manager.h"
#include "resources/scene_object_manager.h"
#include "ui/camera_fade.h"
#include "ui_fixture.h"

namespace {

using probe_windows::Journal;
using probe_windows::ProbeWindow;
using probe_windows::SlowWindow;
using ui::UIManager;
using ui::WindowStatus;

// Drives the static window manager through opening, hiding, closing, reusing and destroying
// windows, and checks its lists, layers, stacks and cameras. An open builds a window from its
// template or takes a closed one from the hidden list; a close moves it to the hidden list, and
// destroying it parks its object in the pool. Lifecycle events and hooks are written to a shared
// journal, which tests empty before the part they measure. SlowWindow's animations advance only
// when a test steps frames, while the other windows finish theirs within the call. The fixture
// starts the manager before each test.
class UIManagerTest : public testing_support::UiFixture {
 protected:
  UIManagerTest() {
    probe_windows::RegisterProbes();
    using testing_support::WindowTemplate;
    // Four of the five templates use the ProbeWindow component under different names. The manager
    // lists windows by template name, so they count as separate windows even though their code is
    // shared. The m_PosZ of 5 is checked in the layer test.
    Templates({
        {"ProbeWindow", WindowTemplate("ProbeWindow", "ProbeWindow", R"("m_UIType": "Normal", "m_PosZ": 5)", {})},
        {"OtherWindow", WindowTemplate("OtherWindow", "ProbeWindow", R"("m_UIType": "Normal")", {})},
        {"SlowWindow", WindowTemplate("SlowWindow", "SlowWindow", R"("m_UIType": "PopUp")", {})},
        {"GameWindow", WindowTemplate("GameWindow", "ProbeWindow", R"("m_UIType": "GameUI")", {})},
        {"TopWindow", WindowTemplate("TopWindow", "ProbeWindow", R"("m_UIType": "Upper")", {})},
    });
    // Init must follow Templates, which adds the manager's own template to the manifest.
    UIManager::Init();
  }
  // Counts the filled entries under one name. Empty entries are skipped, so a list of two with one
  // empty gives 1, and a name that is not in the map gives 0.
  static std::size_t Listed(const UIManager::WindowMap& map, const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) return 0;
    std::size_t n = 0;
    for (const auto& r : it->second) n += r ? 1 : 0;
    return n;
  }
};

TEST_F(UIManagerTest, TheManagerObjectComesFromItsTemplateWithItsParts) {
  engine::SceneObject* go = UIManager::UIManagerGo();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->Name(), "UIManager");
  EXPECT_TRUE(go->SurvivesSceneLoads());
  EXPECT_NE(UIManager::GetUILayerManager(), nullptr);
  EXPECT_NE(UIManager::GetUIStackManager(), nullptr);
  EXPECT_NE(UIManager::GetUIAnimManager(), nullptr);
  EXPECT_NE(UIManager::GetEventSystem(), nullptr);
  // The shipped template has a single camera entry, which is why an empty key can stand for
  // "DefaultUI" in the camera test.
  EXPECT_EQ(UIManager::GetCameraNames(), std::vector<std::string>{"DefaultUI"});
  // Every object of the camera entry was found: nothing reported missing.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// Each step of a window's life, the journal it writes and where it leaves the window.
TEST_F(UIManagerTest, EachLifeStepRaisesItsEventsAndHooksInOrder) {
  // Without this call the journal gets only the "hook" lines; it adds the "event" lines, so the
  // order between the two can be compared.
  probe_windows::JournalAllEvents();
  // Set by the first step. The steps capture it by reference, so they must run in the order
  // listed.
  ProbeWindow* w = nullptr;
  // One action, the journal lines it must write, and the state it must leave: the status, whether
  // the window is in the open list or the hidden list, and whether its object is active.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> journal;
    WindowStatus status;
    bool open, hidden, active;
  };
  // A window hidden by HideUI stays in the open list, while a closed one moves to the hidden list,
  // though both are inactive. OnInit appears only in the first step, because reopening takes the
  // same instance.
  const std::vector<Step> steps = {
      {"first open",
       [&] { w = &dynamic_cast<ProbeWindow&>(UIManager::OpenUIWindow("ProbeWindow")); },
       {"event OnInit", "hook OnInit", "event OnOpen", "hook OnOpen", "event OnOpened", "event OnStartEnterAnim",
        "event OnCompleteEnterAnim", "hook OnCompleteEnterAnim"},
       WindowStatus::Open, true, false, true},
      {"hide", [&] { UIManager::HideUI(*w); }, {"event OnHide", "hook OnHide"}, WindowStatus::Hide, true, false, false},
      {"show", [&] { UIManager::ShowUI(*w); }, {"event OnShow", "hook OnShow"}, WindowStatus::Open, true, false, true},
      {"close without animation",
       [&] { UIManager::CloseUIWindow(*w, false); },
       {"event OnClose", "hook OnClose", "event OnClosed"},
       WindowStatus::Close, false, true, false},
      {"reopen reuses the hidden instance",
       [&] { EXPECT_EQ(&UIManager::OpenUIWindow("ProbeWindow"), w); },
       {"event OnOpen", "hook OnOpen", "event OnOpened", "event OnStartEnterAnim", "event OnCompleteEnterAnim",
        "hook OnCompleteEnterAnim"},
       WindowStatus::Open, true, false, true},
      {"close with the default animation",
       [&] { UIManager::CloseUIWindow(*w, true); },
       {"event OnStartExitAnim", "event OnCompleteExitAnim", "hook OnCompleteExitAnim", "event OnClose",
        "hook OnClose", "event OnClosed"},
       WindowStatus::Close, false, true, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // Take also empties the journal, so each step is compared with its own lines alone.
    EXPECT_EQ(Journal::Take(), s.journal);
    EXPECT_EQ(w->windowStatus, s.status);
    EXPECT_EQ(UIManager::GetIsExits(*w), s.open);
    EXPECT_EQ(UIManager::GetIsExitsHide(*w), s.hidden);
    EXPECT_EQ(w->Owner().ActiveSelf(), s.active);
  }
  // Two opens but one creation, which confirms that the second open reused the instance.
  EXPECT_EQ(log.CountStartingWith("CreateUIWindow ProbeWindow"), 1u);
  EXPECT_EQ(w->UIEventKey(), "ProbeWindow@0");

  // The window is already closed, so destroying it raises no second round of close events.
  UIManager::DestroyUI(*w);
  EXPECT_EQ(Journal::Take(), (std::vector<std::string>{"event OnDestroy", "hook OnUIDestroy"}));
  EXPECT_FALSE(UIManager::GetIsExitsHide(*w));
  // The object outlives the destruction, and that is why w can still be read here.
  EXPECT_TRUE(res::SceneObjectManager::IsExist(&w->Owner()));  // parked in the pool
}

TEST_F(UIManagerTest, TwoOpensOfOneNameMakeTwoInstancesNumberedFromZero) {
  auto& first = UIManager::OpenUIWindow("ProbeWindow");
  // The first window is still open, so it cannot be reused and a second instance is built. Only a
  // window in the hidden list is taken again.
  auto& second = UIManager::OpenUIWindow("ProbeWindow");
  EXPECT_NE(&first, &second);
  EXPECT_EQ(first.UIID(), 0);
  EXPECT_EQ(second.UIID(), 1);
  // Looking up by name gives the most recently opened instance; the event key is needed to reach
  // an older one.
  EXPECT_EQ(UIManager::GetUI("ProbeWindow"), &second);
  EXPECT_EQ(&UIManager::GetUIWindowByEventKey("ProbeWindow@0"), &first);
  EXPECT_EQ(&UIManager::GetUIWindowByEventKey("ProbeWindow@1"), &second);
  EXPECT_THROW(UIManager::GetUIWindowByEventKey("ProbeWindow@7"), engine::Exception);
  // A name that was never opened throws just like an unknown id, so callers need not expect a
  // null.
  EXPECT_THROW(UIManager::GetUIWindowByEventKey("OtherWindow@0"), engine::Exception);
}

TEST_F(UIManagerTest, AnOpenCallbackRunsOnceTheEnterAnimationEndsWithItsArguments) {
  std::vector<std::string> seen;
  ui::UICallBack done([&](ui::UIWindowBase& w, const ui::UIParams& objs) {
    // The arguments given to the open arrive as objs; at(0) would throw if they were lost on the
    // way.
    seen.push_back(w.Owner().Name() + " " + objs.at(0).As<std::string>());
  });
  // The default animation ends within the open.
  auto& quick = UIManager::OpenUIWindow("ProbeWindow", done, {engine::Value("a")});
  EXPECT_EQ(quick.windowStatus, WindowStatus::Open);
  EXPECT_EQ(seen, std::vector<std::string>{"ProbeWindow a"});
  // A three-frame animation keeps the window opening until its end.
  auto& slow = UIManager::OpenUIWindow("SlowWindow", done, {engine::Value("b")});
  for (int f = 0; f < SlowWindow::kFrames; ++f) {
    // The checks come before the step, so the last pass proves the window is still opening after
    // kFrames - 1 frames. The final frame then ends the animation and runs the callback.
    EXPECT_EQ(slow.windowStatus, WindowStatus::OpenAnim) << "frame " << f;
    EXPECT_EQ(seen.size(), 1u);
    Frames(1);
  }
  EXPECT_EQ(slow.windowStatus, WindowStatus::Open);
  EXPECT_EQ(seen.back(), "SlowWindow b");
}

TEST_F(UIManagerTest, AnAnimatedCloseRunsTheCallerCallbackBetweenExitAndCloseStep) {
  auto& slow = UIManager::OpenUIWindow("SlowWindow");
  // Lets the enter animation end first, so that the close starts from a fully open window.
  Frames(SlowWindow::kFrames);
  Journal::Take();
  // Turned on after the open and after the journal was emptied, so only the close is recorded.
  probe_windows::JournalAllEvents();
  UIManager::CloseUIWindow(slow, true, ui::UICallBack([](ui::UIWindowBase&, const ui::UIParams&) {
    Journal::Note("caller callback");
  }));
  EXPECT_EQ(slow.windowStatus, WindowStatus::CloseAnim);
  // During the exit animation the window is in neither list.
  EXPECT_EQ(UIManager::GetUI("SlowWindow"), nullptr);
  EXPECT_EQ(UIManager::GetHideUI("SlowWindow"), nullptr);
  // The exit animation needs as many frames as the enter animation. The caller's callback, the
  // close events and the move to the hidden list wait for its end.
  Frames(SlowWindow::kFrames);
  EXPECT_EQ(Journal::Take(),
            (std::vector<std::string>{"event OnStartExitAnim", "event OnCompleteExitAnim", "hook OnCompleteExitAnim",
                                      "caller callback", "event OnClose", "hook OnClose", "event OnClosed"}));
  EXPECT_EQ(UIManager::GetHideUI("SlowWindow"), &slow);
}

TEST_F(UIManagerTest, ClosingWhatIsNotOpenIsAnError) {
  // Closing by name only logs an error when nothing is open, whereas closing by reference, at the
  // end of this test, throws.
  UIManager::CloseUIWindow("ProbeWindow");
  EXPECT_TRUE(log.Contains("CloseUIWindow Error UI ->ProbeWindow<-  not Exist!"));
  auto& w = UIManager::OpenUIWindow("ProbeWindow");
  UIManager::CloseUIWindow(w, false);
  EXPECT_THROW(UIManager::CloseUIWindow(w, false), engine::Exception);
}

TEST_F(UIManagerTest, AThrowingHookIsLoggedAndTheStepGoesOn) {
  // Names the hook that is to throw. The exception is caught and logged with the window and hook
  // names, and the window still reaches Open.
  Journal::throwIn = "OnOpen";
  auto& w = UIManager::OpenUIWindow("ProbeWindow");
  EXPECT_EQ(w.windowStatus, WindowStatus::Open);
  EXPECT_TRUE(log.Contains("ProbeWindow OnOpen Exception: "));
  Journal::throwIn = "OnClose";
  UIManager::CloseUIWindow(w, false);
  EXPECT_TRUE(log.Contains("ProbeWindow OnClose Exception: "));
  // The failed OnClose hook does not keep the window out of the hidden list, so it can be opened
  // again.
  EXPECT_TRUE(UIManager::GetIsExitsHide(w));
}

TEST_F(UIManagerTest, CloseAllUIClosesEveryOpenWindowOfEveryName) {
  for (const char* name : {"ProbeWindow", "ProbeWindow", "OtherWindow", "OtherWindow"}) UIManager::OpenUIWindow(name);
  // False skips the exit animation, so the windows are already in the hidden list when the call
  // returns.
  UIManager::CloseAllUI(false);
  EXPECT_EQ(Listed(UIManager::OpenWindows(), "ProbeWindow") + Listed(UIManager::OpenWindows(), "OtherWindow"), 0u);
  // Both instances of a name must arrive, which would fail if only the newest of each were closed.
  EXPECT_EQ(Listed(UIManager::HiddenWindows(), "ProbeWindow"), 2u);
  EXPECT_EQ(Listed(UIManager::HiddenWindows(), "OtherWindow"), 2u);
}

TEST_F(UIManagerTest, CloseLastUIClosesTheNewestWindowOfALayerThatHasAStack) {
  UIManager::CloseLastUI(ui::UIType::Normal);  // empty: nothing happens
  auto& a = UIManager::OpenUIWindow("ProbeWindow");
  auto& b = UIManager::OpenUIWindow("OtherWindow");
  EXPECT_EQ(UIManager::GetNormalUICount(), 2);
  // OtherWindow was opened last, so it is the one closed, and the count of the layer falls from 2
  // to 1.
  UIManager::CloseLastUI(ui::UIType::Normal);
  EXPECT_EQ(b.windowStatus, WindowStatus::Close);
  EXPECT_EQ(a.windowStatus, WindowStatus::Open);
  EXPECT_EQ(UIManager::GetNormalUICount(), 1);
  // Neither layer keeps a stack, and both refuse with the same text.
  for (auto layer : {ui::UIType::Upper, ui::UIType::GameUI}) {
    try {
      UIManager::CloseLastUI(layer);
      ADD_FAILURE() << "no exception";
    } catch (const engine::Exception& e) {
      EXPECT_STREQ(e.what(), "CloseLastUIWindow does not support GameUI");
    }
  }
}

TEST_F(UIManagerTest, HideAndShowKeepTheWindowInItsListAndStack) {
  auto& w = UIManager::OpenUIWindow("ProbeWindow");
  UIManager::HideUI("ProbeWindow");
  EXPECT_TRUE(UIManager::GetIsExits(w));
  // Hiding does not take the window off the stack, so it still counts, unlike a closed one.
  EXPECT_EQ(UIManager::GetNormalUICount(), 1);
  UIManager::ShowUI("ProbeWindow");
  EXPECT_TRUE(UIManager::GetIsExits(w));
  EXPECT_EQ(UIManager::GetNormalUICount(), 1);
  UIManager::OpenUIWindow("OtherWindow");
  // Hides the open windows except the one named; ShowOtherUI undoes it with the same name.
  UIManager::HideOtherUI("OtherWindow");
  EXPECT_EQ(w.windowStatus, WindowStatus::Hide);
  EXPECT_EQ(UIManager::GetUI("OtherWindow")->windowStatus, WindowStatus::Open);
  UIManager::ShowOtherUI("OtherWindow");
  EXPECT_EQ(w.windowStatus, WindowStatus::Open);
}

TEST_F(UIManagerTest, WindowsSitOnTheirLayersNewestInFront) {
  auto& a = UIManager::OpenUIWindow("ProbeWindow");
  auto& b = UIManager::OpenUIWindow("OtherWindow");
  auto& data = UIManager::GetUILayerManager()->GetUICameraDataByKey("");
  EXPECT_EQ(a.GetPlacement().Parent(), data.LayerParent(ui::UIType::Normal));
  EXPECT_EQ(a.GetPlacement().Parent()->Name(), "Normal");
  // A higher sibling index lies further in front: the window opened first has 0 and this one has
  // 1.
  EXPECT_EQ(b.GetPlacement().SiblingIndex(), 1);
  // Comes from the template's m_PosZ.
  EXPECT_EQ(a.GetPlacement().LocalPosition().z, 5);
  const auto& rect = *a.Owner().GetComponent<engine::RectTransform>();
  // The template gives no anchors, so these values show the window stretched over its whole layer.
  EXPECT_EQ(rect.anchorMin, (engine::Vector2{0, 0}));
  EXPECT_EQ(rect.anchorMax, (engine::Vector2{1, 1}));
  // Opening again brings the older one to the front.
  UIManager::CloseUIWindow(a, false);
  UIManager::OpenUIWindow("ProbeWindow");
  // The reopened window goes behind no one: it moves to index 1, which leaves the other window at
  // 0.
  EXPECT_EQ(a.GetPlacement().SiblingIndex(), 1);
  // A GameUI window keeps its x and y.
  auto& g = UIManager::CreateUIWindow("GameWindow");
  // The 9 is there to be overwritten. The reset keeps 3 and 4 but puts z back to 0; this template
  // sets no m_PosZ.
  g.GetPlacement().SetLocalPosition({3, 4, 9});
  UIManager::ResetUICamera(g);
  EXPECT_EQ(g.GetPlacement().LocalPosition(), (engine::Vector3{3, 4, 0}));
  EXPECT_EQ(g.GetPlacement().Parent()->Name(), "GameUI");
}

TEST_F(UIManagerTest, CameraLookupsTakeTheFirstEntryForAnEmptyKey) {
  engine::Camera* camera = UIManager::GetCamera("");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Name(), "Camera");
  EXPECT_EQ(UIManager::GetCamera("DefaultUI"), camera);
  // The shipped UI camera answers coordinate questions but never draws: the toolkit draws the canvases, and a
  // camera of its own would paint over the scene.
  EXPECT_TRUE(camera->orthographic);
  // One bit shifted by five is 32, so the mask selects layer 5 alone.
  EXPECT_EQ(camera->cullingMask, 1 << 5);
  EXPECT_FALSE(camera->IsEnabled());
  // The disabled camera is not in this list, although GetCamera still finds it.
  EXPECT_EQ(engine::Camera::AllCameras().size(), 0u);
  try {
    UIManager::GetCamera("Elsewhere");
    ADD_FAILURE() << "no exception";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "Dont Find UILayerData by Elsewhere");
  }
}

TEST_F(UIManagerTest, ACameraEntryWhoseObjectCarriesNoCameraIsReportedMissing) {
  auto& manager = engine::SceneObject::Create("Manager");
  // Bare is a child of the manager object, so both paths below resolve to it. It has no Camera
  // component, so only the camera is reported.
  engine::SceneObject::Create("Bare").GetPlacement().SetParent(&manager);
  auto layers = std::make_unique<ui::UILayerManager>();
  ui::UICameraData entry;
  entry.m_key = "Side";
  entry.m_rootPath = "Bare";
  entry.m_cameraPath = "Bare";
  // The entry has to be in the list before the component is added, because adding it is what looks
  // the objects up and logs the missing ones.
  layers->UICameraList.push_back(entry);
  log.Clear();
  auto& added = static_cast<ui::UILayerManager&>(manager.AddComponent(std::move(layers)));
  EXPECT_TRUE(log.Contains("UILayerManager :Camera is null!  key : Side index : 0"));
  EXPECT_FALSE(log.Contains("UILayerManager :Root is null!"));
  // The entry stays in the list with an empty camera, so whoever fetches it by key has to check
  // for null.
  EXPECT_EQ(added.GetUICameraDataByKey("Side").m_camera.Get(), nullptr);
}

TEST_F(UIManagerTest, AThrowingAnyWindowCallbackDoesNotStopThePerNameOne) {
  ui::UISystemEvent::RegisterAllUIEvent(ui::UIEvent::OnOpen, ui::UICallBack([](ui::UIWindowBase&, const ui::UIParams&) {
                                          throw engine::Exception("any-window failed");
                                        }));
  int perName = 0;
  ui::UICallBack counted([&](ui::UIWindowBase&, const ui::UIParams&) { ++perName; });
  // Registered for one name only, in addition to the callback above, which runs for each window
  // that opens.
  ui::UISystemEvent::RegisterEvent("ProbeWindow", ui::UIEvent::OnOpen, counted);
  UIManager::OpenUIWindow("ProbeWindow");
  UIManager::OpenUIWindow("OtherWindow");
  // Two windows were opened but only one has this name, so the count is 1. The throwing callback
  // runs for both, hence the two logged errors.
  EXPECT_EQ(perName, 1);
  EXPECT_EQ(log.CountStartingWith("UISystemEvent Dispatch error:"), 2u);
  ui::UISystemEvent::RemoveEvent("ProbeWindow", ui::UIEvent::OnOpen, counted);
  // The handle was registered for OnOpen and not for OnClose. Removing what is not there is logged
  // and does not throw.
  ui::UISystemEvent::RemoveEvent("ProbeWindow", ui::UIEvent::OnClose, counted);
  EXPECT_TRUE(log.Contains("RemoveEvent 不存在的事件！ UIName ProbeWindow UIEvent OnClose"));
  ui::UISystemEvent::RemoveAllUIEvent(ui::UIEvent::OnShow, counted);
  EXPECT_TRUE(log.Contains("RemoveAllUIEvent don't exits: OnShow"));
}

TEST_F(UIManagerTest, DestroyingTheHiddenWindowsFreesThemAndTheNextOpenBuildsAgain) {
  auto& w = UIManager::OpenUIWindow("ProbeWindow");
  auto& open = UIManager::OpenUIWindow("OtherWindow");
  // Leaves one hidden window and one open window, so the call below has something to destroy and
  // something to spare.
  UIManager::CloseUIWindow(w, false);
  Journal::Take();
  // The memory manager's free-memory step reaches it through its slot.
  ASSERT_TRUE(res::MemoryManager::Slots().destroy_all_hide_ui);
  res::MemoryManager::Slots().destroy_all_hide_ui();
  // Only the hook appears, because this test does not turn on the journal for events.
  EXPECT_EQ(Journal::Take(), std::vector<std::string>{"hook OnUIDestroy"});
  EXPECT_EQ(UIManager::GetHideUI("ProbeWindow"), nullptr);
  EXPECT_EQ(UIManager::GetUI("OtherWindow"), &open);  // open windows are left alone
  // Drops the log of the first creation, so the count below covers only the rebuild.
  log.Clear();
  UIManager::OpenUIWindow("ProbeWindow");
  EXPECT_EQ(log.CountStartingWith("CreateUIWindow ProbeWindow"), 1u);
  // Destroying the open ones also takes them out of their stacks.
  UIManager::DestroyAllActiveUI();
  EXPECT_EQ(UIManager::GetNormalUICount(), 0);
  // A destroyed window left on the stack would be picked up here. With the stack empty the call
  // does nothing, and no error has been logged since the clear.
  UIManager::CloseLastUI(ui::UIType::Normal);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(UIManagerTest, SwitchingTheEventSystemOffBlocksUIInput) {
  UIManager::SetEventSystemEnable(false);
  EXPECT_FALSE(UIManager::GetEventSystem()->IsEnabled());
  UIManager::SetEventSystemEnable(true);
  EXPECT_TRUE(UIManager::GetEventSystem()->IsEnabled());
}

TEST_F(UIManagerTest, AManagerObjectThatWasDestroyedIsSetUpAgainOnNextUse) {
  engine::SceneObject* first = UIManager::UIManagerGo();
  // Destroys the object directly in the world, without telling the manager. The first pointer must
  // not be used after this.
  world->DestroyImmediate(*first);
  engine::SceneObject* again = UIManager::UIManagerGo();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(UIManager::GetUILayerManager(), nullptr);
  engine::SceneObject* layer = UIManager::OpenUIWindow("ProbeWindow").GetPlacement().Parent();  // under "UICamera"
  // Two steps up from the layer, past "UICamera", must lead to the new manager object, so the
  // window hangs below the rebuilt one.
  EXPECT_EQ(layer->GetPlacement().Parent()->GetPlacement().Parent(), again);
}

TEST_F(UIManagerTest, AnAsynchronousOpenOpensOnceTheLoadCompletesAndGivesItsReferenceBack) {
  std::vector<std::string> opened;
  UIManager::OpenUIAsync("ProbeWindow", ui::UICallBack([&](ui::UIWindowBase& w, const ui::UIParams&) {
                           opened.push_back(w.Owner().Name());
                         }));
  // The load may take a few frames. The loop stops as soon as the callback has run and gives up
  // after three.
  for (int i = 0; i < 3 && opened.empty(); ++i) Frames(1);
  EXPECT_EQ(opened, std::vector<std::string>{"ProbeWindow"});
  // One reference: the pooled window's own.
  EXPECT_EQ(RefCount("UI/ProbeWindow.prefab"), 1);
}

TEST_F(UIManagerTest, AMissingTemplateFailsTheOpenWithoutListingAnything) {
  // Any standard exception will do, since the test is about what remains afterwards.
  EXPECT_THROW(UIManager::OpenUIWindow("NoSuchWindow"), std::exception);
  // Neither list may keep an entry for the failed open, or later lookups would find a window that
  // was never built.
  EXPECT_EQ(UIManager::GetUI("NoSuchWindow"), nullptr);
  EXPECT_EQ(UIManager::GetHideUI("NoSuchWindow"), nullptr);
}

}  // namespace
