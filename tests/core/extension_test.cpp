// The toolbox operations of OxCodeBase::Extension beyond those it shares with ExpandMethod.

#include "core/util/extension.h"

#include <gtest/gtest.h>

#include <map>

#include "core_fixture.h"
#include "engine/render/animator.h"
#include "engine/reflect/ordered_map.h"
#include "engine/ui/rect_transform.h"

namespace {

using core::OxCodeBase::Extension;
using engine::Vector3;
using testing_support::CoreFixture;

// Checks the toolbox operations on curves, maps, colours, placements and rectangles. Curve, map
// and colour tests work on plain values, while the placement tests put objects under a moved or
// turned parent so that world and local results differ and a mix-up of the two shows. Steps inside
// a scene test build on each other: each expected vector includes the changes made by the calls
// before it. Several setters return the object they were given, which the tests check by address
// or use to nest calls. Values that pass through rotations are compared within 1e-4, and stored
// ones exactly.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(ExtensionCurve, QuadraticBezierSamplesLeaveOutTheStart) {
  const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{2, 0, 4};
  EXPECT_EQ(Extension::CalculateQuadraticBezierPoint(0, p0, p1, p2), p0);
  EXPECT_EQ(Extension::CalculateQuadraticBezierPoint(1, p0, p1, p2), p2);
  // At 0.5 the weights are 0.25, 0.5 and 0.25, so x = 0.5 * 1 + 0.25 * 2 = 1, y = 0.5 * 2 = 1 and
  // z = 0.25 * 4 = 1.
  ExpectNear(Extension::CalculateQuadraticBezierPoint(0.5f, p0, p1, p2), Vector3{1, 1, 1});

  struct Case {
    int segments;
    std::vector<Vector3> points;
  };
  // A curve of n segments gives n points, at 1/n, 2/n and so on up to 1. Two segments sample 0.5
  // and 1, and zero or negative counts give an empty list.
  const Case cases[] = {
      {0, {}}, {-3, {}}, {1, {p2}}, {2, {Vector3{1, 1, 1}, p2}},
  };
  for (const Case& c : cases) {
    auto points = Extension::GetQuadraticBezierCurve(p0, p1, p2, c.segments);
    ASSERT_EQ(points.size(), c.points.size()) << c.segments;
    for (std::size_t i = 0; i < points.size(); ++i) ExpectNear(points[i], c.points[i]);
  }
  // The end must be hit exactly, not nearly. Seven is a count whose step 1/7 has no exact float,
  // so summing steps could drift off the end point.
  EXPECT_EQ(Extension::GetQuadraticBezierCurve(p0, p1, p2, 7).back(), p2);
}

TEST(ExtensionMaps, AddKeepOrReplaceAndFindKeys) {
  engine::OrderedMap<std::string, int> map;
  // The map itself comes back, by reference, so calls can be chained.
  EXPECT_EQ(&Extension::TryAdd(map, "a", 1), &map);
  Extension::TryAdd(map, "a", 2);
  EXPECT_EQ(map.at("a"), 1);  // an existing value stays
  Extension::TryAddOrReplace(map, "a", 3);
  EXPECT_EQ(map.at("a"), 3);
  EXPECT_EQ(Extension::TryGetValue(map, "a"), 3);
  // An absent key yields the default value of the type, so a caller cannot tell a stored 0 from a
  // missing entry by the result alone.
  EXPECT_EQ(Extension::TryGetValue(map, "missing"), 0);

  Extension::TryAdd(map, "b", 7);
  Extension::TryAdd(map, "c", 3);
  // Keys "a" and "c" both hold 3 by now, because "a" was replaced above. All matching keys are
  // returned, not just the first.
  EXPECT_EQ(Extension::GetKeyFromValue(map, 3), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(Extension::GetKeyFromValue(map, 99).empty());
  std::map<int, std::string> sorted{{2, "x"}, {1, "x"}};
  // Keys follow the map's own iteration order, which for std::map is ascending whatever the order
  // of insertion.
  EXPECT_EQ(Extension::GetKeyFromValue(sorted, std::string("x")), (std::vector<int>{1, 2}));
}

TEST(ExtensionColours, ColourAndVectorConvert) {
  // A vector has no alpha, so the colour becomes opaque. The way back drops alpha, here 0.5, and
  // the two conversions therefore do not round-trip a translucent colour.
  EXPECT_EQ(Extension::ToColor(Vector3{0.1f, 0.2f, 0.3f}), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(Extension::ToVector3(engine::Color{0.1f, 0.2f, 0.3f, 0.5f}), (Vector3{0.1f, 0.2f, 0.3f}));
}

class ExtensionScene : public CoreFixture {};

TEST_F(ExtensionScene, SingleCoordinateSettersChangeOnlyTheirAxis) {
  auto& object = engine::SceneObject::Create("o");
  auto& t = object.GetPlacement();
  t.SetLocalScale({2, 3, 4});
  EXPECT_EQ(&Extension::SetScaleX(t, 5), &t);
  EXPECT_EQ(t.LocalScale(), (Vector3{5, 3, 4}));
  Extension::SetScaleY(t, 6);
  Extension::SetScaleZ(t, 7);
  EXPECT_EQ(t.LocalScale(), (Vector3{5, 6, 7}));

  auto& parent = engine::SceneObject::Create("p");
  parent.GetPlacement().SetLocalPosition({10, 0, 0});
  t.SetParent(&parent, false);
  t.SetLocalPosition({1, 2, 3});
  // The parent sits at x = 10, so world position starts at {11, 2, 3} and only y changes. With an
  // unturned, unscaled parent the local position becomes {1, 20, 3}, which the next step relies
  // on.
  Extension::SetPositionY(t, 20);
  ExpectNear(t.Position(), Vector3{11, 20, 3});
  Extension::SetLocalPositionZ(t, -1);
  ExpectNear(t.LocalPosition(), Vector3{1, 20, -1});
  // The inner call runs first and hands the placement on to the outer one, so both y and x are
  // cleared while z keeps its -1.
  Extension::SetLocalPositionX(Extension::SetLocalPositionY(t, 0), 0);
  ExpectNear(t.LocalPosition(), Vector3{0, 0, -1});

  Extension::SetLocalEulerAnglesY(t, 90);
  ExpectNear(t.LocalEulerAngles(), Vector3{0, 90, 0});
  // The parent has no rotation, so world and local angles agree and this world setter must keep
  // the y of 90 set locally just before.
  Extension::SetEulerAnglesX(t, 30);
  ExpectNear(t.EulerAngles(), Vector3{30, 90, 0});
  Extension::SetLocalEulerAnglesZ(t, 10);
  ExpectNear(t.LocalEulerAngles(), Vector3{30, 90, 10});
}

TEST_F(ExtensionScene, ResetsWorldOrLocalAndReparents) {
  auto& parent = engine::SceneObject::Create("p");
  parent.GetPlacement().SetLocalPosition({5, 5, 5});
  parent.GetPlacement().SetLocalEulerAngles({0, 45, 0});
  auto& child = engine::SceneObject::Create("c");
  auto& t = child.GetPlacement();
  t.SetParent(&parent, false);
  t.SetLocalPosition({1, 1, 1});
  t.SetLocalEulerAngles({10, 20, 30});
  t.SetLocalScale({2, 2, 2});

  // False resets in world space: the child lands on the world origin with no rotation although its
  // parent is at {5,5,5} and turned by 45 degrees. Scale has only a local form here and becomes
  // one in both modes.
  Extension::ResetTransform(t, false);
  ExpectNear(t.Position(), Vector3{0, 0, 0});
  ExpectNear(t.EulerAngles(), Vector3{0, 0, 0});
  EXPECT_EQ(t.LocalScale(), Vector3::One());

  t.SetLocalScale({3, 3, 3});
  // The world reset left a non-zero local position and rotation to offset the parent, so this
  // local reset has real work to do in all three parts.
  Extension::ResetTransform(t, true);
  EXPECT_EQ(t.LocalPosition(), Vector3::Zero());
  ExpectNear(t.LocalEulerAngles(), Vector3{0, 0, 0});
  EXPECT_EQ(t.LocalScale(), Vector3::One());

  auto& other = engine::SceneObject::Create("other");
  other.GetPlacement().SetLocalPosition({9, 9, 9});
  other.GetPlacement().SetLocalScale({4, 4, 4});
  // Local zeros under the new parent mean that the object takes over the parent's world place,
  // {5,5,5}, and its turn of 45 degrees.
  Extension::SetParentAndReset(other.GetPlacement(), parent.GetPlacement());
  EXPECT_EQ(other.GetPlacement().Parent(), &parent);
  ExpectNear(other.GetPlacement().Position(), Vector3{5, 5, 5});
  ExpectNear(other.GetPlacement().EulerAngles(), Vector3{0, 45, 0});
  EXPECT_EQ(other.GetPlacement().LocalScale(), Vector3::One());

  // From here each single reset is given its own non-default value first, so that it cannot pass
  // on the state left by the call before.
  other.GetPlacement().SetLocalPosition({1, 0, 0});
  Extension::ResetLocalPosition(other.GetPlacement());
  EXPECT_EQ(other.GetPlacement().LocalPosition(), Vector3::Zero());
  other.GetPlacement().SetLocalEulerAngles({0, 10, 0});
  Extension::ResetLocalRotation(other.GetPlacement());
  EXPECT_EQ(other.GetPlacement().LocalRotation(), engine::Quaternion::Identity());
  other.GetPlacement().SetLocalScale({2, 1, 1});
  Extension::ResetLocalScale(other.GetPlacement());
  EXPECT_EQ(other.GetPlacement().LocalScale(), Vector3::One());
}

TEST_F(ExtensionScene, GetOrAddFindsOrAddsOneComponent) {
  auto& object = engine::SceneObject::Create("o");
  // The first call has to add the animator. The later ones, made through the placement, must
  // return that same instance, so addresses are compared and the final count is one.
  engine::Animator& first = Extension::GetOrAdd<engine::Animator>(object);
  EXPECT_EQ(&Extension::GetOrAdd<engine::Animator>(object.GetPlacement()), &first);
  EXPECT_EQ(&Extension::GetOrAddComponent<engine::Animator>(object.GetPlacement()), &first);
  EXPECT_EQ(object.GetComponents<engine::Animator>().size(), 1u);
}

TEST_F(ExtensionScene, SharedOperationsAreExpandMethods) {
  auto& root = engine::SceneObject::Create("root");
  auto& kid = engine::SceneObject::Create("kid");
  kid.GetPlacement().SetParent(&root);
  // The same inputs and results as in the ExpandMethod tests, to show that both entry points
  // behave alike.
  Extension::SetLayer(root, 5);
  EXPECT_EQ(kid.Layer(), 5);
  Extension::RecursionSetScale(root.GetPlacement(), {2, 2, 2}, true);
  EXPECT_EQ(kid.GetPlacement().LocalScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(Extension::ToSaveString(Vector3{1, 2.5f, -3}), "1|2.5|-3");
  ExpectNear(Extension::Vector3RotateInXZ(Vector3{1, 0, 0}, 90), Vector3{0, 0, 1});
}

}  // namespace

namespace {

TEST_F(ExtensionScene, SizeDeltaSettersChangeTheRectangleOnly) {
  using engine::Vector2;
  auto& ui = engine::SceneObject::Create("ui");
  auto& rect = ui.AddComponent<engine::RectTransform>();
  auto& t = ui.GetPlacement();
  EXPECT_EQ(Extension::RectTransform(t), &rect);
  EXPECT_EQ(Extension::SetSizeDelta(t, {30, 40}), (Vector2{30, 40}));
  // Only one axis is replaced and the whole new size is returned: {30, 40} becomes {5, 40}, then
  // {5, 6}.
  EXPECT_EQ(Extension::SetSizeDeltaX(t, 5), (Vector2{5, 40}));
  EXPECT_EQ(Extension::SetSizeDeltaY(t, 6), (Vector2{5, 6}));
  EXPECT_EQ(rect.sizeDelta, (Vector2{5, 6}));
  // An object without a rectangle changes nothing.
  auto& plain = engine::SceneObject::Create("plain");
  // A null result marks a placement without a rectangle. The size setters accept such a placement
  // and answer with a zero size.
  EXPECT_EQ(Extension::RectTransform(plain.GetPlacement()), nullptr);
  EXPECT_EQ(Extension::SetSizeDeltaX(plain.GetPlacement(), 9), (Vector2{}));
}

}  // namespace
