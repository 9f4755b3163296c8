#pragma once
// Input events: what travels on the input event bus. Each carries the replay clock at its last reset and an
// event key (the text that names its source, computed once and cached), and writes itself as one line of
// JSON for the recorder.
//
// The UI events key themselves as  UIName "." ComponentName "." parameter "." type  (an absent parameter
// reads as empty text), so "W.BtnStart..Click" is a click on BtnStart of window W without a parameter.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/input/input_key_table.h"
#include "engine/math/math.h"
#include "engine/reflect/type_info.h"

namespace core {

class IInputEventBase {
 public:
  float m_t = 0;  // replay clock at the last Reset, seconds

  IInputEventBase() { m_t = CurrentClock(); }
  virtual ~IInputEventBase() = default;
  IInputEventBase(const IInputEventBase&) = default;
  IInputEventBase& operator=(const IInputEventBase&) = default;

  // A fresh time stamp and no cached key. Derived events that keep more state extend it.
  virtual void Reset();
  // The key computed from the fields; by default the event's class name.
  virtual std::string GetEventKey() { return std::string(EventName()); }
  // The text form: the public fields, own class first, absent values left out.
  virtual std::string Serialize() const;
  // The class's registered type, for the text form.
  virtual const engine::TypeInfo& EventType() const = 0;
  // The class's simple name: the name of its dispatcher on the bus.
  std::string_view EventName() const { return EventType().name; }

  // The cached key, computed on first read.
  const std::string& EventKey() {
    if (m_eventKey.empty()) {
      m_eventKey = GetEventKey();
      m_eventKeyId = InputKeyTable::kNone;
    }
    return m_eventKey;
  }
  // The cached key's number in the bus's key table. An empty key is not cached (it is computed again on
  // every read), so neither is its number. A number is only ever kept beside the text it was interned from
  // (every change of the text drops it), so a kept number is the answer without looking at the text.
  InputKeyTable::Id EventKeyId() {
    if (m_eventKeyId != InputKeyTable::kNone) return m_eventKeyId;
    const std::string& key = EventKey();
    const InputKeyTable::Id id = InputKeyTable::Intern(key);
    if (!key.empty()) m_eventKeyId = id;
    return id;
  }
  void SetEventKey(std::string key) {
    m_eventKey = std::move(key);
    m_eventKeyId = InputKeyTable::kNone;
  }

  BOOST_DESCRIBE_CLASS(IInputEventBase, (), (m_t), (), ())

 protected:
  std::string m_eventKey;  // never part of the text form
  InputKeyTable::Id m_eventKeyId = InputKeyTable::kNone;  // m_eventKey's number once interned

 private:
  static float CurrentClock();
};

// Implements EventType for an event class.
template <class Self, class Base>
class InputEventOf : public Base {
 public:
  using Base::Base;
  const engine::TypeInfo& EventType() const override { return engine::TypeOf<Self>(); }
};

enum class InputUIEventType : std::int32_t {
  Click = 0,
  Scroll = 1,
  PressDown = 2,
  PressUp = 3,
  LongPress = 4,
  BeginDrag = 5,
  Drag = 6,
  EndDrag = 7,
};
BOOST_DESCRIBE_ENUM(InputUIEventType, Click, Scroll, PressDown, PressUp, LongPress, BeginDrag, Drag, EndDrag)

std::string_view InputUIEventTypeName(InputUIEventType type);

class InputUIEventBase : public IInputEventBase {
 public:
  std::string m_name;      // the window's event key
  std::string m_compName;  // the child object's name
  InputUIEventType m_type = InputUIEventType::Click;
  std::optional<std::string> m_pram;  // free parameter of the registering code

  InputUIEventBase() = default;
  InputUIEventBase(std::string UIName, std::string ComponentName, InputUIEventType type,
                   std::optional<std::string> pram)
      : m_name(std::move(UIName)), m_compName(std::move(ComponentName)), m_type(type), m_pram(std::move(pram)) {}

  std::string GetEventKey() override { return GetEventKey(m_name, m_compName, m_type, m_pram); }
  static std::string GetEventKey(std::string_view UIName, std::string_view ComponentName, InputUIEventType type,
                                 const std::optional<std::string>& pram);

  BOOST_DESCRIBE_CLASS(InputUIEventBase, (IInputEventBase), (m_name, m_compName, m_type, m_pram), (), ())
};

class InputUIOnClickEvent : public InputEventOf<InputUIOnClickEvent, InputUIEventBase> {
 public:
  InputUIOnClickEvent() { m_type = InputUIEventType::Click; }
  InputUIOnClickEvent(std::string UIName, std::string ComponentName, std::optional<std::string> pram) {
    m_name = std::move(UIName);
    m_compName = std::move(ComponentName);
    m_pram = std::move(pram);
    m_type = InputUIEventType::Click;
  }
  static std::string GetEventKey(std::string_view UIName, std::string_view ComponentName,
                                 const std::optional<std::string>& pram = std::nullopt) {
    return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::Click, pram);
  }
  using InputUIEventBase::GetEventKey;
  BOOST_DESCRIBE_CLASS(InputUIOnClickEvent, (InputUIEventBase), (), (), ())
};

// Carries press down, press up and long press of a long-press acceptor under the long-press key.
class InputUILongPressEvent : public InputEventOf<InputUILongPressEvent, InputUIEventBase> {
 public:
  static std::string GetEventKey(std::string_view UIName, std::string_view ComponentName,
                                 const std::optional<std::string>& pram = std::nullopt) {
    return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::LongPress, pram);
  }
  using InputUIEventBase::GetEventKey;
  BOOST_DESCRIBE_CLASS(InputUILongPressEvent, (InputUIEventBase), (), (), ())
};

// The three drag phases share their fields.
template <class Self, InputUIEventType Phase>
class InputUIDragEventOf : public InputEventOf<Self, InputUIEventBase> {
 public:
  engine::Vector2 m_dragPosition{};  // the pointer's screen position
  engine::Vector2 m_delta{};         // its movement since the last event

  InputUIDragEventOf() { this->m_type = Phase; }
  InputUIDragEventOf(std::string UIName, std::string ComponentName) : InputUIDragEventOf() {
    this->m_name = std::move(UIName);
    this->m_compName = std::move(ComponentName);
  }
  static std::string GetEventKey(std::string_view UIName, std::string_view ComponentName,
                                 const std::optional<std::string>& pram = std::nullopt) {
    return InputUIEventBase::GetEventKey(UIName, ComponentName, Phase, pram);
  }
  using InputUIEventBase::GetEventKey;
};

class InputUIOnBeginDragEvent : public InputUIDragEventOf<InputUIOnBeginDragEvent, InputUIEventType::BeginDrag> {
 public:
  using InputUIDragEventOf::InputUIDragEventOf;
  BOOST_DESCRIBE_CLASS(InputUIOnBeginDragEvent, (InputUIEventBase), (m_dragPosition, m_delta), (), ())
};

class InputUIOnDragEvent : public InputUIDragEventOf<InputUIOnDragEvent, InputUIEventType::Drag> {
 public:
  using InputUIDragEventOf::InputUIDragEventOf;
  InputUIOnDragEvent(std::string UIName, std::string ComponentName, engine::Vector2 dragPosition)
      : InputUIDragEventOf(std::move(UIName), std::move(ComponentName)) {
    m_dragPosition = dragPosition;
  }
  BOOST_DESCRIBE_CLASS(InputUIOnDragEvent, (InputUIEventBase), (m_dragPosition, m_delta), (), ())
};

class InputUIOnEndDragEvent : public InputUIDragEventOf<InputUIOnEndDragEvent, InputUIEventType::EndDrag> {
 public:
  using InputUIDragEventOf::InputUIDragEventOf;
  BOOST_DESCRIBE_CLASS(InputUIOnEndDragEvent, (InputUIEventBase), (m_dragPosition, m_delta), (), ())
};

class InputUIOnMouseEvent : public InputEventOf<InputUIOnMouseEvent, InputUIEventBase> {
 public:
  bool m_isDown = false;

  InputUIOnMouseEvent() = default;
  explicit InputUIOnMouseEvent(bool isDown) : m_isDown(isDown) {
    m_type = isDown ? InputUIEventType::PressDown : InputUIEventType::PressUp;
  }
  static std::string GetEventKey(std::string_view UIName, std::string_view ComponentName, bool isDown,
                                 const std::optional<std::string>& pram = std::nullopt) {
    return InputUIEventBase::GetEventKey(UIName, ComponentName,
                                         isDown ? InputUIEventType::PressDown : InputUIEventType::PressUp, pram);
  }
  using InputUIEventBase::GetEventKey;
  BOOST_DESCRIBE_CLASS(InputUIOnMouseEvent, (InputUIEventBase), (m_isDown), (), ())
};

class InputUIOnScrollEvent : public InputEventOf<InputUIOnScrollEvent, InputUIEventBase> {
 public:
  engine::Vector2 m_pos{};  // the scroll content's position

  InputUIOnScrollEvent() { m_type = InputUIEventType::Scroll; }
  InputUIOnScrollEvent(std::string UIName, std::string ComponentName, engine::Vector2 position)
      : InputUIOnScrollEvent() {
    m_name = std::move(UIName);
    m_compName = std::move(ComponentName);
    m_pos = position;
  }
  static std::string GetEventKey(std::string_view UIName, std::string_view ComponentName,
                                 const std::optional<std::string>& pram = std::nullopt) {
    return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::Scroll, pram);
  }
  using InputUIEventBase::GetEventKey;
  BOOST_DESCRIBE_CLASS(InputUIOnScrollEvent, (InputUIEventBase), (m_pos), (), ())
};

}  // namespace core
