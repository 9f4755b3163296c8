/*
 * Sample types with reflection descriptions: a small event hierarchy, a container holding events
 * in several forms, and a class with a private member. RegisterTaggedTestTypes must run before a
 * test looks these types up by name.
 */
#pragma once
// An input-event-like hierarchy for the type-tagged serializer.

#include <boost/describe.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/type_registry.h"

namespace taggedtest {

enum class UIEventType { Click = 0, Down = 1, Up = 2 };
BOOST_DESCRIBE_ENUM(UIEventType, Click, Down, Up)

struct InputEventBase {
  // Makes the base polymorphic, so an event held by base pointer keeps its real type and is
  // destroyed correctly.
  virtual ~InputEventBase() = default;
  std::string m_name = "base";
};
BOOST_DESCRIBE_STRUCT(InputEventBase, (), (m_name))

struct InputUIOnClickEvent : InputEventBase {
  UIEventType m_type = UIEventType::Click;
  int m_pos = 0;
};
BOOST_DESCRIBE_STRUCT(InputUIOnClickEvent, (InputEventBase), (m_type, m_pos))

struct Unrelated {
  int x = 0;
};
BOOST_DESCRIBE_STRUCT(Unrelated, (), (x))

struct NeverRegistered {
  int y = 0;
};
BOOST_DESCRIBE_STRUCT(NeverRegistered, (), (y))

struct EventBox {
  // May be null or point to a derived event, whereas direct always holds exactly an
  // InputUIOnClickEvent.
  std::shared_ptr<InputEventBase> event;
  InputUIOnClickEvent direct;
  std::vector<std::shared_ptr<InputEventBase>> list;
  int kept = 5;
};
BOOST_DESCRIBE_STRUCT(EventBox, (), (event, direct, list, kept))

class WithPrivate {
 public:
  int open = 1;
  int Hidden() const { return hidden_; }
  void SetHidden(int v) { hidden_ = v; }

 private:
  int hidden_ = 2;
  // Stands inside the class because the description needs access to hidden_.
  BOOST_DESCRIBE_CLASS(WithPrivate, (), (open), (), (hidden_))
};

// NeverRegistered is left out on purpose: it is described but unknown to the registry.
inline void RegisterTaggedTestTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<InputEventBase>();
  registry.Register<InputUIOnClickEvent>();
  registry.Register<Unrelated>();
  registry.Register<EventBox>();
  registry.Register<WithPrivate>();
}

}  // namespace taggedtest
