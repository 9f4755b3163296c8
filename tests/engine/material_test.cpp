// Materials: values by name and by id, the write record, per-instance copies, the file form.

#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"
#include "engine/base/application.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

namespace {

using engine::Material;
using engine::Vector4;

TEST(MaterialTest, ValuesByNameAndIdAgreeAndEveryWriteIsRecorded) {
  Material m("Swirl");
  // A name keeps its id for later calls, so an id can be looked up once and reused for both reads
  // and writes.
  const int rot = Material::PropertyToID("_RotScale");
  EXPECT_EQ(Material::PropertyToID("_RotScale"), rot);
  EXPECT_NE(Material::PropertyToID("_CircleCenterPoint"), rot);
  EXPECT_EQ(Material::PropertyName(rot), "_RotScale");
  EXPECT_EQ(Material::PropertyName(-5), "");

  // Writes to one property are recorded one by one, not merged: three floats and the vector below
  // make 4 entries, and entry 2 holds the value 3.
  for (int v = 1; v <= 3; ++v) m.SetFloat(rot, static_cast<float>(v));
  EXPECT_FLOAT_EQ(m.GetFloat("_RotScale"), 3);
  m.SetVector("_CircleCenterPoint", {1, 2, 3, 0});
  EXPECT_EQ(m.GetVector(Material::PropertyToID("_CircleCenterPoint")), (Vector4{1, 2, 3, 0}));
  ASSERT_EQ(m.Writes().size(), 4u);
  EXPECT_EQ(m.Writes()[0].property, "_RotScale");
  EXPECT_FLOAT_EQ(m.Writes()[2].value.x, 3);
  EXPECT_EQ(m.Writes()[3].kind, engine::MaterialValueKind::Vector);

  // Absent values read as their neutral value; an unknown id writes nothing.
  EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0);
  EXPECT_EQ(m.GetColor("_Missing"), (engine::Color{1, 1, 1, 1}));
  m.SetFloat(123456, 1);
  EXPECT_EQ(m.Writes().size(), 4u);
  EXPECT_FALSE(m.HasProperty(""));
}

TEST(MaterialTest, TheWriteRecordKeepsTheLatestWrites) {
  Material m("Busy");
  // Ten writes more than the record holds: values 0 to 9 drop out, so the oldest one left is 10.
  for (std::size_t i = 0; i < Material::kWriteRecord + 10; ++i) m.SetFloat("_T", static_cast<float>(i));
  ASSERT_EQ(m.Writes().size(), Material::kWriteRecord);
  EXPECT_FLOAT_EQ(m.Writes().front().value.x, 10);
  m.ClearWrites();
  EXPECT_TRUE(m.Writes().empty());
}

TEST(MaterialTest, FileFormReadsColoursAndTexturePaths) {
  testing_support::TempDir dir;
  engine::Application::SetAssetsRoot(dir.Path());
  std::filesystem::create_directories(dir.Path() / "Resources" / "Materials");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(dir.Path() / "Resources" / "Materials" / "Earth.mat")
      << R"({"shader": "Planet", "colors": {"_Color": [0.5, 0.25, 1]}, "textures": {"_MainTex": "Textures/None"}})";
  auto m = engine::Resources::Load<Material>("Materials/Earth");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->MainColor(), (engine::Color{0.5f, 0.25f, 1, 1}));  // alpha defaults to 1
  // The property counts as present even though its texture could not be found.
  EXPECT_TRUE(m->HasProperty("_MainTex"));
  EXPECT_EQ(m->MainTexture(), nullptr);  // the path names no file

  std::string error;
  // A value of the wrong kind fails the whole parse: the result is null and the reason goes into
  // the error string. A colour with five components is refused as well.
  EXPECT_EQ(engine::ParseMaterial("X", R"({"textures": {"_MainTex": 3}})", &error), nullptr);
  EXPECT_NE(error.find("resource path"), std::string::npos);
  EXPECT_EQ(engine::ParseMaterial("X", R"({"colors": {"_C": [1, 2, 3, 4, 5]}})", &error), nullptr);
  engine::Application::ResetForTests();
}

TEST(MeshRendererTest, OwnMaterialIsACopyAndTheSharedOneStaysUntouched) {
  engine::World world;
  auto& o = world.CreateObject("Planet");
  auto& renderer = o.AddComponent<engine::MeshRenderer>();
  auto shared = std::make_shared<Material>("Planet");
  shared->SetFloat("_Glow", 1);
  renderer.SetSharedMaterial(shared);
  // The first call makes the copy. It takes over the values of the shared material, but its write
  // record starts empty, so later entries are this renderer's own writes.
  const auto own = renderer.GetMaterial();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->Name(), "Planet (Instance)");
  EXPECT_FLOAT_EQ(own->GetFloat("_Glow"), 1);
  EXPECT_TRUE(own->Writes().empty());
  own->SetVector("_CircleCenterPoint", {1, 0, 0, 0});
  EXPECT_FALSE(shared->HasProperty("_CircleCenterPoint"));
  EXPECT_EQ(renderer.GetMaterial(), own);
  // Once the copy exists, SharedMaterial returns it too, no longer the material that was set.
  EXPECT_EQ(renderer.SharedMaterial(), own);

  // A renderer without any material still gives an own one to write to.
  auto& bare = world.CreateObject("Bare").AddComponent<engine::MeshRenderer>();
  ASSERT_TRUE(bare.GetMaterial());
  bare.GetMaterial()->SetFloat("_X", 2);
  // The write went through an earlier call's result, so finding it here shows that repeated calls
  // return the same material.
  EXPECT_EQ(bare.GetMaterial()->Writes().size(), 1u);
}

}  // namespace
