// The clipboard's scene component: its buttons' Copy and Paste against the Android stand-in's clipboard.

#include <gtest/gtest.h>

#include "engine/reflect/register_types.h"
#include "engine/scene/scene_file.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_graphic.h"
#include "sdk/clipboard_test.h"
#include "sdk_fixture.h"

namespace {

class ClipboardTestComponent : public testing_support::SdkFixture {
 protected:
  // The types must be registered before a template is parsed, because the template names its
  // components by text.
  ClipboardTestComponent() { engine::RegisterEngineTypes(); }

  // A panel from a template, its label named by path, as a designer would lay it out.
  sdk::ClipboardTest& Panel(const std::string& text_path) {
    auto t = engine::ObjectTemplate::Parse(R"({"name": "ClipboardPanel",
        "components": [{"type": "ClipboardTest", "fields": {"textPath": ")" + text_path + R"("}}],
        "children": [{"name": "Box", "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]})",
                                           nullptr);
    EXPECT_TRUE(t);
    return *t->Instantiate().GetComponent<sdk::ClipboardTest>();
  }
};

// The clipboard starts with a text unlike the one Copy writes, so each check shows which side was
// written last. Copy puts its own fixed text and not what the label shows.
TEST_F(ClipboardTestComponent, PasteShowsTheClipboardAndCopyPutsTheTestText) {
  platform::AndroidScenario scenario;
  scenario.clipboard = "from another app";
  Start(core::AppMode::Release, scenario);
  sdk::ClipboardTest& panel = Panel("Box/Label");
  ASSERT_NE(panel.text.Get(), nullptr);

  panel.Paste();
  EXPECT_EQ(panel.text->text, "from another app");
  panel.Copy();
  EXPECT_EQ(android->Clipboard(), "1234567890");
  EXPECT_EQ(panel.text->text, "from another app");  // copying does not touch the label
  panel.Paste();
  EXPECT_EQ(panel.text->text, "1234567890");
}

TEST_F(ClipboardTestComponent, ButtonsReachItByMethodNameThroughTheRegistry) {
  Start(core::AppMode::Release);
  sdk::ClipboardTest& panel = Panel("Box/Label");
  const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find("ClipboardTest");
  ASSERT_NE(type, nullptr);
  // The order matters: Paste can show the digits only because Copy has put them on the clipboard
  // before. The names are plain text, so renaming a method breaks the buttons without a compile
  // error.
  for (const char* method : {"Copy", "Paste"}) {
    const engine::MethodInfo* m = type->FindMethod(method);
    ASSERT_NE(m, nullptr) << method;
    m->Invoke(&panel, {});
  }
  EXPECT_EQ(panel.text->text, "1234567890");
}

// The missing label is reported when the panel is created, not at the first Paste, so the log is
// cleared before that. Paste then reports it again and returns, and Copy works as usual.
TEST_F(ClipboardTestComponent, AMissingLabelIsReportedAndPasteReadsNothing) {
  platform::AndroidScenario scenario;
  scenario.clipboard = "kept";
  Start(core::AppMode::Release, scenario);
  log.Clear();
  sdk::ClipboardTest& panel = Panel("Box/Nothing");
  EXPECT_TRUE(log.Contains("ClipboardTest: no Text at ->Box/Nothing<- below ClipboardPanel"));
  EXPECT_EQ(panel.text.Get(), nullptr);
  panel.Paste();
  EXPECT_TRUE(log.Contains("ClipboardTest: no Text to paste into on ClipboardPanel"));
  panel.Copy();  // copying needs no label
  EXPECT_EQ(android->Clipboard(), "1234567890");
}

}  // namespace
