/*
 * Feeds the input bus from two sides: creators polled on each application update, and UI widgets
 * whose handlers dispatch events. A token ties a listener to its event key. The tokens with a
 * widget also hold a handler that sends the matching event, and are only filled in here, not yet
 * added to the bus; the tokens without a widget are added to the bus at once. A widget's handler
 * does not call the listener itself: it goes through a Dispatch method, which builds an event with
 * the same key and sends it over the bus. While s_isActive is false, nothing is polled or
 * dispatched.
 */
#include "core/input/input_proxy.h"

#include "core/app/application_manager.h"

namespace core {

// Creators run only after this has been called, since Update is driven by the application's update
// event.
void InputOperationEventProxy::Init() {
  ApplicationManager::s_OnApplicationUpdate.Add<&InputOperationEventProxy::Update>();
}

void InputOperationEventProxy::Update() {
  if (!s_isActive) return;
  // Over a copy of the list: a creator may load or unload creators.
  std::vector<IInputOperationEventCreater*> creators;
  // The copy is taken before the first creator runs, so a creator loaded during this pass has its
  // first turn on the next update.
  creators.reserve(s_creates.size());
  for (const auto& c : s_creates) creators.push_back(c.get());
  for (IInputOperationEventCreater* c : creators) {
    // Caught per creator, so that one that throws is logged and those after it still get their
    // turn in this update.
    try {
      c->EventTriggerLogic();
    } catch (...) {
      engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
    }
  }
}

void InputOperationEventProxy::DispatchInputOperationEvent(IInputOperationEventBase& inputOperationEventBase,
                                                           const std::string& eventName) {
  // An event sent while inactive is dropped, not queued. An exception from the bus, such as for an
  // unknown class name, reaches the caller.
  if (s_isActive) InputManager::Dispatch(eventName, inputOperationEventBase);
}

// ---- tokens with a widget

std::unique_ptr<InputButtonClickRegisterInfo> InputUIEventProxy::GetOnClickListener(
    engine::Button& button, const std::string& UIName, const std::string& ComponentName, const Param& parm,
    const InputEventHandle<InputUIOnClickEvent>& callback) {
  auto token = HeapObjectPool<InputButtonClickRegisterInfo>::GetObject();
  // The same three parts go into the handler below, so the click it sends has exactly this key:
  // "W", "BtnStart" and no parameter give "W.BtnStart..Click" on both sides.
  token->eventKey = InputUIOnClickEvent::GetEventKey(UIName, ComponentName, parm);
  token->callBack = callback;
  // After the listener, in the same chain: a listener that throws stops the sound as well.
  token->callBack.Add([](InputUIOnClickEvent&) {
    // The slot may be empty; the click is then silent.
    if (const auto& play = AudioSlots::Slots().play_sfx) play("button");
  });
  token->m_button = &button;
  // Token objects come from a pool, so the chain is emptied first: a handler left from an earlier
  // use would send a second event for each click.
  token->m_OnClick.Clear();
  // Captured by value, because the handler runs long after the references passed to this method
  // may have ended.
  token->m_OnClick.Add([UIName, ComponentName, parm] { DispatchOnClickEvent(UIName, ComponentName, parm); });
  return token;
}

std::unique_ptr<InputlongPressRegisterInfo> InputUIEventProxy::GetLongPressListener(
    LongPressAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName, const Param& parm,
    const InputEventHandle<InputUILongPressEvent>& callback) {
  auto token = HeapObjectPool<InputlongPressRegisterInfo>::GetObject();
  // The key ends in LongPress whatever phase is reported later; the phase comes in as the
  // handler's argument and travels in the event's m_type.
  token->eventKey = InputUILongPressEvent::GetEventKey(UIName, ComponentName, parm);
  token->callBack = callback;
  token->m_acceptor = &acceptor;
  token->m_OnLongPress.Clear();
  token->m_OnLongPress.Add([UIName, ComponentName, parm](InputUIEventType type) {
    DispatchLongPressEvent(UIName, ComponentName, parm, type);
  });
  return token;
}

namespace {
// The steps shared by the three drag tokens. Token is named by the caller and Event follows from
// the callback's type; the dispatch function passed in must send that same Event class, or the
// token's listener would not hear it.
template <class Token, class Event, class DispatchFn>
std::unique_ptr<Token> DragToken(DragAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName,
                                 const InputUIEventProxy::Param& parm, const InputEventHandle<Event>& callback,
                                 DispatchFn dispatch) {
  auto token = HeapObjectPool<Token>::GetObject();
  token->eventKey = Event::GetEventKey(UIName, ComponentName, parm);
  token->callBack = callback;
  token->m_acceptor = &acceptor;
  token->m_handler.Clear();
  // The texts and the function pointer are copied into the handler, while the pointer data is only
  // passed on by reference during the call.
  token->m_handler.Add([UIName, ComponentName, parm, dispatch](engine::PointerEventData& data) {
    dispatch(UIName, ComponentName, parm, data);
  });
  return token;
}
}  // namespace

std::unique_ptr<InputDragRegisterInfo> InputUIEventProxy::GetOnDragListener(
    DragAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName, const Param& parm,
    const InputEventHandle<InputUIOnDragEvent>& callback) {
  return DragToken<InputDragRegisterInfo>(acceptor, UIName, ComponentName, parm, callback, &DispatchDragEvent);
}

std::unique_ptr<InputBeginDragRegisterInfo> InputUIEventProxy::GetOnBeginDragListener(
    DragAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName, const Param& parm,
    const InputEventHandle<InputUIOnBeginDragEvent>& callback) {
  return DragToken<InputBeginDragRegisterInfo>(acceptor, UIName, ComponentName, parm, callback,
                                               &DispatchBeginDragEvent);
}

std::unique_ptr<InputEndDragRegisterInfo> InputUIEventProxy::GetOnEndDragListener(
    DragAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName, const Param& parm,
    const InputEventHandle<InputUIOnEndDragEvent>& callback) {
  return DragToken<InputEndDragRegisterInfo>(acceptor, UIName, ComponentName, parm, callback, &DispatchEndDragEvent);
}

// ---- tokens without a widget

template <class T, class Token>
std::unique_ptr<Token> InputUIEventProxy::WidgetlessToken(std::string key, const InputEventHandle<T>& callback) {
  // Here the listener joins the bus at once, so events must be sent by other code calling the
  // Dispatch methods. The token keeps the key and the callback it was added with, the two things
  // RemoveListener asks for.
  auto token = HeapObjectPool<Token>::GetObject();
  token->eventKey = std::move(key);
  token->callBack = callback;
  // Reads the key from the token, since the parameter was moved from two steps above.
  InputManager::AddListener<T>(token->eventKey, callback);
  return token;
}

std::unique_ptr<InputEventRegisterInfo<InputUIOnScrollEvent>> InputUIEventProxy::GetOnScrollListener(
    const std::string& UIName, const std::string& ComponentName,
    const InputEventHandle<InputUIOnScrollEvent>& callback) {
  // The key is made without a parameter, as "W.List..Scroll", so a scroll dispatched with
  // parameter "2" goes to "W.List.2.Scroll" and does not reach this listener.
  return WidgetlessToken<InputUIOnScrollEvent, InputEventRegisterInfo<InputUIOnScrollEvent>>(
      InputUIOnScrollEvent::GetEventKey(UIName, ComponentName), callback);
}

std::unique_ptr<InputEventRegisterInfo<InputUIOnDragEvent>> InputUIEventProxy::GetOnDragListener(
    const std::string&, const std::string& UIName, const std::string& ComponentName,
    const InputEventHandle<InputUIOnDragEvent>& callback) {
  // Only UIName and ComponentName enter the key; the leading string does not.
  return WidgetlessToken<InputUIOnDragEvent, InputEventRegisterInfo<InputUIOnDragEvent>>(
      InputUIOnDragEvent::GetEventKey(UIName, ComponentName), callback);
}

std::unique_ptr<InputEventRegisterInfo<InputUIOnBeginDragEvent>> InputUIEventProxy::GetOnBeginDragListener(
    const std::string&, const std::string& UIName, const std::string& ComponentName,
    const InputEventHandle<InputUIOnBeginDragEvent>& callback) {
  return WidgetlessToken<InputUIOnBeginDragEvent, InputEventRegisterInfo<InputUIOnBeginDragEvent>>(
      InputUIOnBeginDragEvent::GetEventKey(UIName, ComponentName), callback);
}

std::unique_ptr<InputEventRegisterInfo<InputUIOnEndDragEvent>> InputUIEventProxy::GetOnEndDragListener(
    const std::string&, const std::string& UIName, const std::string& ComponentName,
    const InputEventHandle<InputUIOnEndDragEvent>& callback) {
  return WidgetlessToken<InputUIOnEndDragEvent, InputEventRegisterInfo<InputUIOnEndDragEvent>>(
      InputUIOnEndDragEvent::GetEventKey(UIName, ComponentName), callback);
}

std::unique_ptr<InputEventRegisterInfo<InputUIOnMouseEvent>> InputUIEventProxy::GetOnMouseListener(
    const std::string&, const std::string& UIName, const std::string& ComponentName, bool isDown,
    const InputEventHandle<InputUIOnMouseEvent>& callback) {
  // One token hears one direction: isDown true gives "W.Map..PressDown", false "W.Map..PressUp".
  // Hearing both takes two tokens.
  return WidgetlessToken<InputUIOnMouseEvent, InputEventRegisterInfo<InputUIOnMouseEvent>>(
      InputUIOnMouseEvent::GetEventKey(UIName, ComponentName, isDown), callback);
}

// ---- dispatches

void InputUIEventProxy::DispatchOnClickEvent(const std::string& UIName, const std::string& ComponentName,
                                             const Param& parm) {
  // Checked before an event is taken, so an inactive proxy does no work per click.
  if (!s_isActive) return;
  DispatchPooled(GetUIEvent<InputUIOnClickEvent>(UIName, ComponentName, parm));
}

void InputUIEventProxy::DispatchLongPressEvent(const std::string& UIName, const std::string& ComponentName,
                                               const Param& parm, InputUIEventType type) {
  if (!s_isActive) return;
  auto e = GetUIEvent<InputUILongPressEvent>(UIName, ComponentName, parm);
  // Listeners tell the three phases apart by this field, as the key is the same for all of them.
  e->m_type = type;
  // Press down, press up and long press all reach the listeners of the long-press key.
  e->SetEventKey(InputUILongPressEvent::GetEventKey(UIName, ComponentName, parm));
  DispatchPooled(std::move(e));
}

namespace {
// Fills in the pointer data and hands the event back, so that ownership passes straight through to
// DispatchPooled.
template <class T>
std::unique_ptr<T> DragEvent(std::unique_ptr<T> e, const engine::PointerEventData& data) {
  e->m_dragPosition = data.position;
  e->m_delta = data.delta;
  return e;
}
}  // namespace

void InputUIEventProxy::DispatchDragEvent(const std::string& UIName, const std::string& ComponentName,
                                          const Param& parm, const engine::PointerEventData& data) {
  if (!s_isActive) return;
  // The event owns copies of position and delta, so it does not depend on the pointer data
  // afterwards.
  DispatchPooled(DragEvent(GetUIEvent<InputUIOnDragEvent>(UIName, ComponentName, parm), data));
}

void InputUIEventProxy::DispatchBeginDragEvent(const std::string& UIName, const std::string& ComponentName,
                                               const Param& parm, const engine::PointerEventData& data) {
  if (!s_isActive) return;
  DispatchPooled(DragEvent(GetUIEvent<InputUIOnBeginDragEvent>(UIName, ComponentName, parm), data));
}

void InputUIEventProxy::DispatchEndDragEvent(const std::string& UIName, const std::string& ComponentName,
                                             const Param& parm, const engine::PointerEventData& data) {
  if (!s_isActive) return;
  DispatchPooled(DragEvent(GetUIEvent<InputUIOnEndDragEvent>(UIName, ComponentName, parm), data));
}

void InputUIEventProxy::DispatchMouseEvent(const std::string& UIName, const std::string& ComponentName, bool isDown,
                                           const Param& parm) {
  if (!s_isActive) return;
  auto e = GetUIEvent<InputUIOnMouseEvent>(UIName, ComponentName, parm);
  e->m_isDown = isDown;
  // The type has to agree with isDown before the dispatch reads the key, because the key ends in
  // the type's name; a default-made mouse event has type Click, which no mouse listener's key
  // uses.
  e->m_type = isDown ? InputUIEventType::PressDown : InputUIEventType::PressUp;
  DispatchPooled(std::move(e));
}

void InputUIEventProxy::DispatchScrollEvent(const std::string& UIName, const std::string& ComponentName,
                                            const Param& parm, engine::Vector2 position) {
  if (!s_isActive) return;
  auto e = GetUIEvent<InputUIOnScrollEvent>(UIName, ComponentName, parm);
  // The position is not part of the key, so one listener hears the scroll content at whatever
  // position it is.
  e->m_pos = position;
  // Ownership goes with the call; the event must not be touched after it.
  DispatchPooled(std::move(e));
}

}  // namespace core
