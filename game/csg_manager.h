#pragma once
// A prototype of carving the planet: when started it subtracts `SubtrahendObj` from `MainPlanet` thirty times in
// a row (each subtraction spread over frames), replacing the carved object by the result each time, while the
// subtrahend drifts slowly along its forward axis.
//
// Nothing in the game sets the two objects, so the component waits with nothing to do until code does. Each
// replacement destroys the carved object, so the live planet (an object with a `Planet` component or tagged
// "Planet") is refused: carving it would destroy the game's planet under the play code.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <optional>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "game/csg/csg.h"

namespace engine {
class SceneObject;
}

namespace game {

enum class BoolOp { Union = 0, SubtractLR = 1, SubtractRL = 2, Intersect = 3 };
BOOST_DESCRIBE_ENUM(BoolOp, Union, SubtractLR, SubtractRL, Intersect)

class CSGManager : public engine::Component {
 public:
  static constexpr int kCarvings = 30;

  // The object carved and the object carved with. Weak: a destroyed object reads as none.
  static engine::Ref<engine::SceneObject> MainPlanet;
  static engine::Ref<engine::SceneObject> SubtrahendObj;
  // The last result object.
  engine::Ref<engine::SceneObject> composite;

  // At once: Union, SubtractLR = MainPlanet - SubtrahendObj, SubtractRL = SubtrahendObj - MainPlanet, any other
  // the intersection; then the replacement. False (nothing changed) when the operation could not run.
  bool DoBooleanOperation(BoolOp op);
  engine::Routine CorDoBooleanOperation(BoolOp op);
  engine::Routine CorDoSubstract();

  // How many replacements have been made.
  int Replacements() const { return replacements_; }

  BOOST_DESCRIBE_CLASS(CSGManager, (engine::Component), (), (), ())

 protected:
  void OnStarted() override;
  void OnFrame() override;
  void OnQuitting() override;

 private:
  // Both objects are there and the carved one is not the live planet.
  bool CanCarve() const;
  void Replace(Holvane::CSG::Model model);
  int replacements_ = 0;
};

}  // namespace game
