#pragma once
// Scene components for trying things by hand; nothing in the game places them.
//
//   RuntimeTest      while a key is held, every frame: A makes the object "SceneObject", B makes "UItest",
//                    U opens the window "MianMenu", I closes it with its animation
//   TestCoroutine    shows at its start that a clone is a copy (logs "123"); two routines that nothing starts
//   TestTouchIndex   reads the touch count
//   ExcuteInEditor   Reactivate() switches every object of its subtree off and on again

#include <boost/describe/class.hpp>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace diag {

class RuntimeTest : public engine::Component {
 public:
  BOOST_DESCRIBE_CLASS(RuntimeTest, (engine::Component), (), (), ())

 protected:
  void OnFrame() override;
};

class TestCoroutine : public engine::Component {
 public:
  // A value and two holders of it: one shares the value, one holds a clone.
  struct TestValue {
    std::string value;
    std::shared_ptr<TestValue> Clone() const { return std::make_shared<TestValue>(*this); }
  };
  struct TestHolder {
    std::shared_ptr<TestValue> value;
  };

  int value = 0;

  // Waits 3 seconds, then sets `value` to 5.
  engine::Routine Cor1();
  // Runs Cor1 to its end, then logs `value`.
  engine::Routine Cor2();

  BOOST_DESCRIBE_CLASS(TestCoroutine, (engine::Component), (value), (), ())

 protected:
  void OnStarted() override;
};

class TestTouchIndex : public engine::Component {
 public:
  void TestTouch();

  BOOST_DESCRIBE_CLASS(TestTouchIndex, (engine::Component), (), (), ())
};

class ExcuteInEditor : public engine::Component {
 public:
  void Reactivate();

  BOOST_DESCRIBE_CLASS(ExcuteInEditor, (engine::Component), (), (), ())
};

void RegisterTestScaffolding();

}  // namespace diag
