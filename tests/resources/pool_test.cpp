// The scene-object pool: fetch, recycle, reuse order, hooks and guards, references, delayed recycles.

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>

#include "core/events/global_event.h"
#include "core/events/timer.h"
#include "engine/reflect/type_registry.h"
#include "resources/pool_object.h"
#include "resources/render_level.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"
#include "resources_fixture.h"

namespace pool_test {

// Records every pool hook; can be told to throw from one.
struct Probe : res::PoolObject {
  // Static because the pool builds the instances from a prefab and tests hold no Probe of their
  // own. The list is shared by all Probe instances, in call order, and the fixture's constructor
  // empties it along with throwIn.
  static inline std::vector<std::string> calls;
  static inline std::string throwIn;
  // The call is recorded before the throw, so a hook that fails still shows up in calls. The match
  // is on the exact hook name, and an unset throwIn matches none of the four.
  void Note(const std::string& what) {
    calls.push_back(what);
    if (throwIn == what) throw engine::Exception(what + " failed");
  }
  void OnCreate() override { Note("create"); }
  void OnFetch() override { Note("fetch"); }
  void OnRecycle() override { Note("recycle"); }
  void OnObjectDestroy() override { Note("destroy"); }
  BOOST_DESCRIBE_CLASS(Probe, (res::PoolObject), (), (), ())
};

}  // namespace pool_test

namespace {

using pool_test::Probe;
using res::SceneObjectManager;

// Gives each test one poolable template, Bullet, with a Probe on it. Tests drive the static
// SceneObjectManager and check three things: the hook order in Probe::calls, the reference count
// of the prefab and the content of the create and recycle pools. The create pool holds instances
// that are handed out, the recycle pool those that are parked.
class PoolTest : public testing_support::ResourcesFixture {
 protected:
  // Probe must be registered before the first fetch, since the prefab names its component by type.
  // The manifest key is lower case while the tests ask for "Bullet", so these lookups also rely on
  // names matching regardless of case.
  PoolTest() {
    engine::TypeRegistry::Instance().Register<Probe>();
    Probe::calls.clear();
    Probe::throwIn.clear();
    Put("Effects/Bullet.prefab", R"({"name": "Bullet", "components": [{"type": "Probe"}]})");
    Manifest({{"bullet", "Effects/Bullet.prefab"}});
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  }
  int BulletRefs() { return RefCount("Effects/Bullet.prefab"); }
  // One frame of the loop and of the timers (no entry object runs them in these tests).
  void Tick(float dt) {
    // The world steps first, so a timer that comes due in this frame fires after the objects have
    // had their step.
    world->Step(dt);
    core::Timer::Update();
  }
  // With active false the instance is handed out still inactive; the parent is null either way, so
  // it lands at the scene root.
  engine::SceneObject* Fetch(bool active = true) { return SceneObjectManager::CreateSceneObjectByPool("Bullet", nullptr, active); }
};

// Recycling parks the instance instead of destroying it, and the parked instance keeps its prefab
// reference. That is why the count stays 1 through fetch, recycle and fetch, and why the pointer a
// may still be read after the give-back.
TEST_F(PoolTest, ARecycledInstanceComesBackWithoutANewReference) {
  auto* a = Fetch();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Name(), "Bullet");
  EXPECT_EQ(BulletRefs(), 1);
  SceneObjectManager::DestroySceneObjectByPool(a, true);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(a->GetPlacement().Parent(), &SceneObjectManager::PoolParent());

  auto* again = Fetch(false);
  EXPECT_EQ(again, a);
  EXPECT_EQ(BulletRefs(), 1);
  EXPECT_FALSE(again->ActiveSelf());  // no activation asked
  // A fetch does not move the instance: it keeps the parking position until its new owner places
  // it, while its parent goes from the pool's parent back to none.
  EXPECT_EQ(again->GetPlacement().Position(), SceneObjectManager::s_OutOfRange);
  EXPECT_EQ(again->GetPlacement().Parent(), nullptr);
  // The create hook runs once per built instance; the second hand-out adds just a fetch.
  EXPECT_EQ(Probe::calls, (std::vector<std::string>{"create", "fetch", "recycle", "fetch"}));
}

// Parked instances sit in slots, and a fetch takes the lowest filled one. Here a, b and c fill
// slots 0, 1 and 2; fetching a frees slot 0 and d then moves into it. The next fetches give d, b,
// c, where a plain queue would give b, c, d and a stack d, c, b.
TEST_F(PoolTest, ReuseFollowsTheFreedSlotOrder) {
  auto *a = Fetch(), *b = Fetch(), *c = Fetch(), *d = Fetch();
  for (auto* o : {a, b, c}) SceneObjectManager::DestroySceneObjectByPool(o, true);
  EXPECT_EQ(Fetch(), a);
  SceneObjectManager::DestroySceneObjectByPool(d, true);  // takes a's former place
  EXPECT_EQ(Fetch(), d);
  EXPECT_EQ(Fetch(), b);
  EXPECT_EQ(Fetch(), c);
  // Four instances were built and the later fetches reused them, so the count is still one
  // reference for each instance.
  EXPECT_EQ(BulletRefs(), 4);
}

// CreateSceneObject passes over the parked instance: a second one is built with its own reference,
// and the first stays in the recycle pool.
TEST_F(PoolTest, CreateSceneObjectIsAlwaysNew) {
  auto* a = Fetch();
  SceneObjectManager::DestroySceneObjectByPool(a, true);
  auto* fresh = SceneObjectManager::CreateSceneObject("Bullet");
  EXPECT_NE(fresh, a);
  EXPECT_EQ(BulletRefs(), 2);
  EXPECT_EQ(SceneObjectManager::GetRecyclePool().Find("Bullet")->size(), 1u);
}

// A second give-back must log one error and change nothing else. Were the instance filed twice,
// two fetches would return the same object to two owners, which the last two checks rule out.
TEST_F(PoolTest, GivingAnInstanceBackTwiceIsCaught) {
  auto* a = Fetch();
  SceneObjectManager::DestroySceneObjectByPool(a, true);
  log.Clear();
  SceneObjectManager::DestroySceneObjectByPool(a, true);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"DestroySceneObjectByPool:-> Repeat Destroy SceneObject !Bullet (engine::SceneObject)"});
  EXPECT_EQ(Fetch(), a);
  EXPECT_NE(Fetch(), a);  // handed out once only
}

// The pool files by the object's current name with the "(Clone)" ending removed, so "Other(Clone)"
// becomes "Other". No instance was handed out under that name, hence the error line, yet the name
// is known to the pool afterwards.
TEST_F(PoolTest, ARenamedInstanceIsFiledUnderItsNewName) {
  auto* a = Fetch();
  a->SetName("Other(Clone)");
  log.Clear();
  SceneObjectManager::DestroySceneObjectByPool(a, true);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"创建池不存在SceneObject：Other (engine::SceneObject) 不能回收！"});
  EXPECT_EQ(a->Name(), "Other");
  EXPECT_TRUE(SceneObjectManager::IsExist("Other"));
}

// Each parked instance holds one reference, so destroying two of the three takes the count from 3
// to 1. The one still handed out is untouched and keeps the name known to the pool.
TEST_F(PoolTest, CleanPoolDestroysRecycledInstancesAndGivesTheirReferencesBack) {
  auto *a = Fetch(), *b = Fetch(), *kept = Fetch();
  SceneObjectManager::DestroySceneObjectByPool(a, true);
  SceneObjectManager::DestroySceneObjectByPool(b, true);
  Probe::calls.clear();
  // Refs turn empty once their object is destroyed, which raw pointers cannot show. They are read
  // after a tick, while the destroy hooks have already run when CleanPool returns.
  engine::Ref<engine::SceneObject> ra(a), rb(b), rk(kept);
  SceneObjectManager::CleanPool();
  EXPECT_EQ(Probe::calls, (std::vector<std::string>{"destroy", "destroy"}));
  EXPECT_EQ(BulletRefs(), 1);
  Tick(0.01f);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_TRUE(rk);
  EXPECT_TRUE(SceneObjectManager::IsExist("Bullet"));
}

// Unlike CleanPool, this form gives back a single reference however many instances it clears: two
// parked instances take the count from 2 to 1, and the name is then gone from the pool.
TEST_F(PoolTest, CleanPoolByNameGivesBackOneReferenceInTotal) {
  auto *a = Fetch(), *b = Fetch();
  SceneObjectManager::DestroySceneObjectByPool(a, true);
  SceneObjectManager::DestroySceneObjectByPool(b, true);
  SceneObjectManager::CleanPoolByName("Bullet");
  EXPECT_EQ(BulletRefs(), 1);
  EXPECT_FALSE(SceneObjectManager::IsExist("Bullet"));
  EXPECT_TRUE(log.Contains("CleanPool :Bullet"));
}

// Destroying a handed-out instance skips the recycle pool: its reference goes back at once, from 1
// to 0, the destroy hook runs and no trace of the name remains.
TEST_F(PoolTest, DestroySceneObjectGivesItsReferenceBack) {
  auto* a = Fetch();
  SceneObjectManager::DestroySceneObject(a);
  EXPECT_EQ(BulletRefs(), 0);
  EXPECT_FALSE(SceneObjectManager::IsExist("Bullet"));
  EXPECT_EQ(Probe::calls.back(), "destroy");
}

// An exception from the fetch hook is logged and goes no further, so the caller still gets an
// instance that is active and under the requested parent.
TEST_F(PoolTest, AThrowingOnFetchStillHandsTheInstanceOut) {
  Probe::throwIn = "fetch";
  auto parent = &engine::SceneObject::Create("Parent");
  auto* a = SceneObjectManager::CreateSceneObjectByPool("Bullet", parent, true);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_EQ(a->GetPlacement().Parent(), parent);
  EXPECT_TRUE(log.Contains("GetNewObject Error: "));
}

// An exception from the recycle hook does reach the caller, but the move between the pools is
// complete by then. The instance is out of the create pool and parked exactly once, so one fetch
// returns it and the next builds another.
TEST_F(PoolTest, AThrowingOnRecycleLeavesTheInstanceRecycledOnly) {
  auto* a = Fetch();
  Probe::throwIn = "recycle";
  EXPECT_THROW(SceneObjectManager::DestroySceneObjectByPool(a, true), engine::Exception);
  Probe::throwIn.clear();
  EXPECT_TRUE(SceneObjectManager::GetCreatePool().Find("Bullet")->empty());
  EXPECT_EQ(Fetch(), a);
  EXPECT_NE(Fetch(), a);
}

// The float argument selects the delayed form, the bool used elsewhere the immediate one. The 40
// ticks cover 4 seconds, well past the 2 second delay, and a late give-back must not park the
// destroyed object.
TEST_F(PoolTest, ADelayedRecycleOfADestroyedInstanceDoesNothing) {
  auto* a = Fetch();
  SceneObjectManager::DestroySceneObjectByPool(a, 2.0f);
  SceneObjectManager::DestroySceneObject(a);
  for (int i = 0; i < 40; ++i) Tick(0.1f);
  EXPECT_EQ(SceneObjectManager::GetRecyclePool().Find("Bullet"), nullptr);
}

// A delayed give-back belongs to the hand-out during which it was asked for, not to the object.
// The same pointer is in use again when the 1 second delay ends, so comparing pointers would not
// be enough to protect the new owner. The 20 ticks run to 2 seconds.
TEST_F(PoolTest, ADelayedRecycleNeverTakesBackAnInstanceFetchedByANewOwner) {
  auto* a = Fetch();
  SceneObjectManager::DestroySceneObjectByPool(a, 1.0f);  // the first owner's late give-back
  SceneObjectManager::DestroySceneObjectByPool(a, true);  // ... but it gave it back at once too
  EXPECT_EQ(Fetch(), a);                                   // and a new owner has it now
  for (int i = 0; i < 20; ++i) Tick(0.1f);
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_EQ(SceneObjectManager::GetCreatePool().Find("Bullet")->size(), 1u);
  // Find returns null here although the instance was parked earlier: the recycle pool drops a name
  // when its last parked instance is fetched.
  EXPECT_EQ(SceneObjectManager::GetRecyclePool().Find("Bullet"), nullptr);
}

// The counterpart of the test above: with no hand-out in between, the same delay does park the
// instance.
TEST_F(PoolTest, ADelayedRecycleOfTheSameHandOutRecycles) {
  auto* a = Fetch();
  SceneObjectManager::DestroySceneObjectByPool(a, 1.0f);
  for (int i = 0; i < 20; ++i) Tick(0.1f);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(SceneObjectManager::GetRecyclePool().Find("Bullet")->size(), 1u);
}

TEST_F(PoolTest, TimeToRecycleSelfEndsOnlyTheHandOutItWasStartedFor) {
  Put("Effects/Spark.prefab", R"({"name": "Spark", "components": [{"type": "TimeToRecycleSelf"}]})");
  Manifest({{"bullet", "Effects/Bullet.prefab"}, {"spark", "Effects/Spark.prefab"}});
  // Forgets the names read so far, so that "Spark" is looked up in the manifest written just
  // above.
  res::ResourcesConfigManager::ClearConfig();
  engine::TypeRegistry::Instance().Register<res::TimeToRecycleSelf>();
  auto* s = SceneObjectManager::CreateSceneObjectByPool("Spark");
  for (int i = 0; i < 50; ++i) Tick(0.1f);  // 5 s
  SceneObjectManager::DestroySceneObjectByPool(s, true);
  EXPECT_EQ(SceneObjectManager::CreateSceneObjectByPool("Spark"), s);  // enabled again: a new 8 s start
  // The clock goes from 5 to 9 seconds here, past the first timer's 8, and then to 14, past the
  // second timer's 5 + 8 = 13.
  for (int i = 0; i < 40; ++i) Tick(0.1f);  // the first timer is due at 8 s: it must not end this hand-out
  EXPECT_TRUE(s->ActiveSelf());
  for (int i = 0; i < 50; ++i) Tick(0.1f);  // the second is due 8 s after the fetch
  EXPECT_FALSE(s->ActiveSelf());
}

// The first hand-out of a new effect: it is enabled while it is being made, before the pool counts the
// hand-out, and must still go back 8 seconds later, to be reused by the next fetch.
TEST_F(PoolTest, TimeToRecycleSelfReturnsANewEffectAfterEightSeconds) {
  Put("Effects/Spark.prefab", R"({"name": "Spark", "components": [{"type": "TimeToRecycleSelf"}]})");
  Manifest({{"bullet", "Effects/Bullet.prefab"}, {"spark", "Effects/Spark.prefab"}});
  res::ResourcesConfigManager::ClearConfig();
  engine::TypeRegistry::Instance().Register<res::TimeToRecycleSelf>();
  auto* s = SceneObjectManager::CreateSceneObjectByPool("Spark");
  ASSERT_NE(s, nullptr);
  // 79 ticks make 7.9 seconds, just short of the limit, and two more make 8.1. Stopping on either
  // side of 8 keeps rounding in the summed 0.1 steps from deciding the result.
  for (int i = 0; i < 79; ++i) Tick(0.1f);
  EXPECT_TRUE(s->ActiveSelf());
  for (int i = 0; i < 2; ++i) Tick(0.1f);
  EXPECT_FALSE(s->ActiveSelf());
  EXPECT_EQ(SceneObjectManager::GetRecyclePool().Find("Spark")->size(), 1u);
  EXPECT_FALSE(log.Contains("skipped"));
  EXPECT_EQ(SceneObjectManager::CreateSceneObjectByPool("Spark"), s);
  EXPECT_TRUE(s->ActiveSelf());
}

TEST_F(PoolTest, IsExistOfAnEmptyNameLogs) {
  EXPECT_FALSE(SceneObjectManager::IsExist(""));
  EXPECT_TRUE(log.Contains("SceneObjectManager objectName is null!"));
}

// "ghost" is listed in the manifest but has no file, so the name resolves and the load itself
// fails. The exception reaches the caller, and either of two log lines is accepted.
TEST_F(PoolTest, AMissingTemplateThrowsAfterTheFacadeErrorLine) {
  Manifest({{"bullet", "Effects/Bullet.prefab"}, {"ghost", "Effects/Ghost.prefab"}});
  res::ResourcesConfigManager::ClearConfig();
  EXPECT_THROW(SceneObjectManager::CreateSceneObjectByPool("ghost"), engine::Exception);
  EXPECT_TRUE(log.Contains("CreateSceneObject error dont find") || log.Contains("Error=> Load Name :ghost"));
}

// A detail child is active from its own level upwards: m_LOD_2 from level 2, m_LOD_3 from level 3.
// Levels 0 and 1 therefore look the same.
TEST_F(PoolTest, TheDetailChildrenFollowTheRenderLevel) {
  engine::TypeRegistry::Instance().Register<res::ParticleLODService>();
  auto& root = engine::SceneObject::Create("Fx");
  auto& lod2 = engine::SceneObject::Create("L2");
  auto& lod3 = engine::SceneObject::Create("L3");
  lod2.GetPlacement().SetParent(&root);
  lod3.GetPlacement().SetParent(&root);
  auto& lod = root.AddComponent<res::ParticleLODService>();
  lod.m_LOD_2 = &lod2;
  lod.m_LOD_3 = &lod3;
  struct Case {
    int level;
    bool two, three;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
    lod.ResetLOD(c.level);
    EXPECT_EQ(lod2.ActiveSelf(), c.two) << c.level;
    EXPECT_EQ(lod3.ActiveSelf(), c.three) << c.level;
  }
  int level = 1;
  // The slot is static and the lambda refers to the local level, so it must be emptied before the
  // test returns.
  res::RenderLevel::slot = [&] { return level; };
  // The hooks are called by hand because this object does not come from the pool. OnCreate applies
  // the current level and starts listening for UpdateLOD.
  lod.OnCreate();
  EXPECT_FALSE(lod2.ActiveSelf());
  level = 3;
  core::GlobalEvent::DispatchEvent(res::RenderEventEnum::UpdateLOD);
  EXPECT_TRUE(lod3.ActiveSelf());
  // After this the component no longer listens: level 0 would switch the child off, but it stays
  // active.
  lod.OnObjectDestroy();
  level = 0;
  core::GlobalEvent::DispatchEvent(res::RenderEventEnum::UpdateLOD);
  EXPECT_TRUE(lod3.ActiveSelf());
  res::RenderLevel::slot = nullptr;
}

// The prefab sets playOnAwake to false, so the particles can play only because EffectTool_Stop
// starts them. It stops them on recycle and starts them again on the next fetch.
TEST_F(PoolTest, AParkedEffectStopsAndPlaysAgainOnTheNextFetch) {
  engine::TypeRegistry::Instance().Register<engine::ParticleSystem>();
  engine::TypeRegistry::Instance().Register<res::EffectTool_Stop>();
  Put("Effects/Smoke.prefab", R"({"name": "Smoke", "components": [{"type": "EffectTool_Stop"}],
      "children": [{"name": "Puff", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]}]})");
  Manifest({{"bullet", "Effects/Bullet.prefab"}, {"smoke", "Effects/Smoke.prefab"}});
  res::ResourcesConfigManager::ClearConfig();
  auto* smoke = SceneObjectManager::CreateSceneObjectByPool("Smoke");
  auto* particles = smoke->GetComponentInChildren<engine::ParticleSystem>(true);
  ASSERT_NE(particles, nullptr);
  EXPECT_TRUE(particles->IsPlaying());
  SceneObjectManager::DestroySceneObjectByPool(smoke, true);
  EXPECT_FALSE(particles->IsPlaying());
  EXPECT_EQ(SceneObjectManager::CreateSceneObjectByPool("Smoke"), smoke);
  EXPECT_TRUE(particles->IsPlaying());
}

// The reset is local to the new parent: position 0 under a parent at x = 5 gives a world position
// of x = 5, and the scale of 2 returns to 1.
TEST_F(PoolTest, ResetTransformPutsTheObjectAtItsOrigin) {
  auto& parent = engine::SceneObject::Create("P");
  parent.GetPlacement().SetPosition({5, 0, 0});
  auto& child = engine::SceneObject::Create("C");
  child.GetPlacement().SetLocalScale({2, 2, 2});
  res::SceneObjectTool::SetParentAndReset(child, &parent);
  EXPECT_EQ(child.GetPlacement().LocalPosition(), (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(child.GetPlacement().Position(), (engine::Vector3{5, 0, 0}));
  EXPECT_EQ(child.GetPlacement().LocalScale(), (engine::Vector3{1, 1, 1}));
}

}  // namespace
