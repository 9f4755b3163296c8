// The tween starters for random Bezier paths, 4D values and Euler rotations, and tweens built from a parameter
// map.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "ui/anim_param_hash.h"
#include "ui/anim_system.h"

namespace {

using namespace ui;
using engine::Value;
using engine::Vector3;

// World and target shared by the tests below. A default frame is 0.25 s, so a one-second tween
// ends on the fourth frame and is halfway after the second.
class AnimStartersTest : public ::testing::Test {
 protected:
  engine::World world;
  // Created from world, so it must be declared after it: members are initialised in declaration
  // order.
  engine::SceneObject& box = world.CreateObject("Box");
  void Frames(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  static float Distance(Vector3 a, Vector3 b) {
    const Vector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
};

TEST_F(AnimStartersTest, RandomControlPointsLieWithinTheirRadiiAndAFlatPathStaysFlat) {
  for (auto type : {PathType::Bezier2, PathType::Bezier3}) {
    const Vector3 from{0, 0, 2}, to{10, 0, 2};
    auto* record = AnimSystem::Get(AnimSystem::BezierMove(box, from, to, 1.0f, {1.5f, 0.5f}, RepeatType::Once, -1,
                                                          0, InterpType::Linear, true, type));
    // Asserted, not expected, because the record is dereferenced next; the size check below guards
    // the indexing in the same way.
    ASSERT_NE(record, nullptr);
    const ui::AnimData d = *record;  // a copy: the record goes when the tween ends
    ASSERT_EQ(d.m_v3Contral.size(), 2u);
    // The first radius is measured from a different point per path type: the midpoint (5, 0, 2)
    // for Bezier2 and the start for Bezier3. The second is measured from the target in both.
    const Vector3 near0 = type == PathType::Bezier2 ? Vector3{5, 0, 2} : from;
    EXPECT_LE(Distance(d.m_v3Contral[0], near0), 1.5f);
    EXPECT_LE(Distance(d.m_v3Contral[1], to), 0.5f);
    for (int i = 0; i < 4; ++i) {
      Frames(1);
      // Checked on each frame, since a control point off the plane would bend the path in between
      // yet still end at z = 2.
      EXPECT_FLOAT_EQ(box.GetPlacement().LocalPosition().z, 2.0f);
    }
    EXPECT_EQ(box.GetPlacement().LocalPosition(), to);
  }
}

TEST_F(AnimStartersTest, FourComponentValuesAreEasedComponentByComponent) {
  std::vector<engine::Vector4> seen;
  AnimSystem::CustomMethodToVector4(AnimCustomMethodVector4([&](engine::Vector4 v) { seen.push_back(v); }),
                                    {0, 0, 0, 0}, {4, 8, -4, 1}, 1.0f, 0, InterpType::Linear);
  Frames(2);
  // One call per frame, with none at the moment of starting; index 1 is therefore the value at 0.5
  // s.
  ASSERT_EQ(seen.size(), 2u);
  // Half of each component's own distance: 4, 8, -4 and 1 give 2, 4, -2 and 0.5.
  EXPECT_EQ(seen[1], (engine::Vector4{2, 4, -2, 0.5f}));
}

TEST_F(AnimStartersTest, AnEulerRotationEndsAtTheSameTurnAsItsQuaternion) {
  AnimSystem::Rotation(box, Vector3{0, 0, 0}, Vector3{0, 90, 0}, 1.0f, 0, true, InterpType::Linear);
  Frames(4);
  const auto e = box.GetPlacement().LocalEulerAngles();
  // The angles are read back from the placement, so a small tolerance allows for rounding.
  EXPECT_NEAR(e.y, 90, 1e-3);
  EXPECT_NEAR(e.x, 0, 1e-3);
}

TEST_F(AnimStartersTest, AParameterMapDescribesAMoveWithItsCallback) {
  int calls = 0;
  // Keys and values alternate, and each value must have the type its key calls for. No start is
  // listed: x = 4 halfway to 8 means the move began at 0.
  std::vector<Value> pairs{AnimParamType::SceneObj,  engine::Ref<engine::SceneObject>(&box),
                           AnimParamType::AnimType,  AnimType::LocalPosition,
                           AnimParamType::ToV3,      Vector3{8, 0, 0},
                           AnimParamType::Time,      1.0,  // a double is taken for a float
                           AnimParamType::InteType,  InterpType::Linear,
                           AnimParamType::CallBack,  AnimCallBack([&](const AnimParameter&) { ++calls; })};
  AnimParamHash hash(pairs);
  AnimSystem::ValueTo(hash);
  Frames(2);
  EXPECT_FLOAT_EQ(box.GetPlacement().LocalPosition().x, 4);
  Frames(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(AnimStartersTest, AMalformedParameterListIsRefusedWithItsReason) {
  // A key without a value.
  std::vector<Value> odd{AnimParamType::Time};
  EXPECT_THROW(AnimParamHash{odd}, engine::Exception);
  // An even count, but 3 is not a parameter key.
  std::vector<Value> notKey{Value(3), Value(1.0f)};
  EXPECT_THROW(AnimParamHash{notKey}, engine::Exception);
  AnimParamHash wrong;
  // Set accepts the wrong type; the mismatch comes to light when ValueTo reads the entry.
  wrong.Set(AnimParamType::Time, Value("long"));
  try {
    AnimSystem::ValueTo(wrong);
    // Reached only if nothing was thrown. EXPECT_THROW would not do here, because the message must
    // also name the offending key.
    ADD_FAILURE() << "no exception";
  } catch (const engine::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Time"), std::string::npos) << e.what();
  }
}

}  // namespace
