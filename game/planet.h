#pragma once
// Planet: the target of every weapon. A projectile's contact starts a burst of ten pushes at the contact
// point, one every six frames, with the values of the projectile's weapon, and hands the impact to the
// projectile (which goes back to the pool).

#include <boost/describe/class.hpp>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "game/game_data.h"

namespace game {

class MeshDeformer;

class Planet : public engine::Component {
 public:
  static constexpr int kPushes = 10;
  static constexpr int kFramesBetweenPushes = 6;

  // A contact by `other` at `contactPoint`: only the three projectile tags count.
  void OnImpact(engine::SceneObject& other, engine::Vector3 contactPoint);
  MeshDeformer* GetMeshDeformer() const { return mMeshDeformer.Get(); }

  BOOST_DESCRIBE_CLASS(Planet, (engine::Component), (), (), ())

 protected:
  void OnStarted() override;
  void OnCollisionEntered(const engine::Collision& collision) override;

 private:
  // The weapon values are taken before the crash recycles the projectile.
  engine::Routine CorApplyForce(WeaponData data, engine::Vector3 point);

  engine::Ref<MeshDeformer> mMeshDeformer;
};

}  // namespace game
