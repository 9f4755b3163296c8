// Reading key=value settings files and the one-call XPath operations on XML files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/io/ini_config_tool.h"
#include "core/io/xml_tool.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// Binary mode, so comparisons see the exact bytes, line ends included.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A vector comparison checks the order of the entries too, which the numbered keys depend on.
std::vector<std::pair<std::string, std::string>> Entries(const core::IniConfigTool& ini) {
  return {ini.Data().begin(), ini.Data().end()};
}
using Entry = std::pair<std::string, std::string>;

class IniTest : public ::testing::Test {
 protected:
  TempDir dir;
  LogCapture log;
  // Built from dir, so it has to be declared after it.
  std::string file = (dir.Path() / "settings.ini").string();
};

TEST_F(IniTest, KeepsCommentsBlankAndBareLinesUnderNumberedKeys) {
  // The comment, the blank line and the bare "b" take #0, #1 and #2 in turn. The second a is
  // refused with an error, so the value stays 1.
  WriteFile(file, "# top\na=1\n\nb\na=2\n");
  core::IniConfigTool ini(file);
  EXPECT_EQ(Entries(ini), (std::vector<Entry>{{"#0", "# top"}, {"a", "1"}, {"#1", ""}, {"#2", "b"}}));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"已包含key:a"});
}

TEST_F(IniTest, CutsAtTheFirstEqualsWithoutTrimming) {
  // A file may mix its line ends: CR LF, a lone CR and no line end at all each finish an entry
  // here. ReInit is stricter.
  WriteFile(file, "x = y\r\nurl=a=b\r\n=empty key\rlast=");
  core::IniConfigTool ini(file);
  // The space before the equals sign belongs to the key, so "x" alone is not found.
  EXPECT_EQ(ini.Get("x "), " y");
  EXPECT_FALSE(ini.Get("x").has_value());
  EXPECT_EQ(ini.Get("url"), "a=b");
  EXPECT_EQ(ini.Get(""), "empty key");
  EXPECT_EQ(ini.Get("last"), "");
}

TEST_F(IniTest, MissingFileOrPathGivesAnEmptyMapQuietly) {
  EXPECT_TRUE(core::IniConfigTool((dir.Path() / "nope.ini").string()).Data().empty());
  EXPECT_TRUE(core::IniConfigTool("").Data().empty());
  EXPECT_TRUE(core::IniConfigTool(dir.Path().string()).Data().empty());  // a folder is not a file
  // Not even a warning is logged in any of the three cases.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(IniTest, TypedGettersFallBackToTheDefault) {
  core::IniConfigTool ini;
  ini.ReInit("n=1\r\nword=one\r\nflag= tRUE \r\noff=False\r\nempty=\r\nbig=2147483648\r\nf=1.5");
  EXPECT_EQ(ini.GetInt("n", 7), 1);
  EXPECT_EQ(ini.GetInt("missing", 7), 7);
  // An empty value counts as missing: the default comes back and no error is logged.
  EXPECT_EQ(ini.GetInt("empty", 7), 7);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(ini.GetInt("word", 7), 7);
  // 2147483648 is one more than the largest 32-bit int, so it is treated like a word that is not a
  // number.
  EXPECT_EQ(ini.GetInt("big", 7), 7);
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("key:word value:one"), std::string::npos);
  // Surrounding spaces and letter case do not matter for a bool.
  EXPECT_TRUE(ini.GetBool("flag", false));
  EXPECT_FALSE(ini.GetBool("off", true));
  EXPECT_TRUE(ini.GetBool("n", true));  // "1" is not a bool
  EXPECT_EQ(ini.GetString("word", "d"), "one");
  EXPECT_EQ(ini.GetString("empty", "d"), "d");
  EXPECT_FLOAT_EQ(ini.GetValue<float>("f", 0), 1.5f);
  ini.Set("n", "42");
  EXPECT_EQ(ini.GetInt("n", 7), 42);
}

TEST_F(IniTest, ReInitCutsOnlyAtCrLfAndNumbersCommentsPastTakenKeys) {
  core::IniConfigTool ini;
  ini.ReInit("a=1\nb=2");  // a lone line feed does not end a line
  EXPECT_EQ(ini.Get("a"), "1\nb=2");
  // ReInit adds to the map and does not clear it, so a is still there. Unlike the file reader, it
  // skips blank lines, which is why "# two" gets #1.
  ini.ReInit("# one\r\n\r\n\r\n# two");
  // Numbering starts anew with each call but passes over keys already in use, so this comment
  // lands on #2 and does not overwrite "# one".
  ini.ReInit("# three");
  EXPECT_EQ(Entries(ini), (std::vector<Entry>{{"a", "1\nb=2"}, {"#0", "# one"}, {"#1", "# two"}, {"#2", "# three"}}));
  ini.ReInit("");
  EXPECT_EQ(ini.Data().size(), 4u);
}

class XmlTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so file is ready to be written. The two
  // File entries differ in the id attribute, and Note mixes text with a child element; the tests
  // below build on both.
  XmlTest() {
    WriteFile(file,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Files>\n"
              "  <File FileName=\"a.txt\" MD5=\"aaa\" id=\"1\" />\n"
              "  <File FileName=\"b.txt\" MD5=\"bbb\" />\n"
              "  <Note>hello <b>world</b></Note>\n"
              "</Files>\n");
  }
  TempDir dir;
  LogCapture log;
  std::string file = (dir.Path() / "list.xml").string();
};

TEST_F(XmlTest, ReadsNodesListsAndAttributes) {
  auto note = core::XmlTool::GetXmlNode(file, "/Files/Note");
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(note->Name(), "Note");
  // The text of nested elements is joined in: "hello " from Note and "world" from b.
  EXPECT_EQ(note->InnerText(), "hello world");
  EXPECT_FALSE(core::XmlTool::GetXmlNode(file, "/Files/Missing").has_value());

  auto files = core::XmlTool::GetXmlNodeList(file, "/Files/File");
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->size(), 2u);
  auto none = core::XmlTool::GetXmlNodeList(file, "/Nothing");
  // A valid expression that matches nothing gives an empty list, while nullopt means the
  // expression itself was no use.
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());

  // Two nodes match, and the first in document order supplies the value.
  EXPECT_EQ(core::XmlTool::GetXmlAttribute(file, "/Files/File", "MD5"), "aaa");
  EXPECT_FALSE(core::XmlTool::GetXmlAttribute(file, "/Files/File", "md5").has_value());  // exact name
  EXPECT_FALSE(core::XmlTool::GetXmlAttribute(file, "/Files/Note", "MD5").has_value());
  // Gives one entry for each child element, in order. Note has no MD5 and still takes a place, as
  // an empty string.
  EXPECT_EQ(core::XmlTool::GetNodeAttributes(file, "Files", "MD5"), (std::vector<std::string>{"aaa", "bbb", ""}));
}

TEST_F(XmlTest, MalformedExpressionGivesEmptyForLookupsAndThrowsForChanges) {
  EXPECT_FALSE(core::XmlTool::GetXmlNode(file, "/Files[").has_value());
  // This is valid XPath, but it yields a number and not a set of nodes, so it counts as an error
  // too.
  EXPECT_FALSE(core::XmlTool::GetXmlNodeList(file, "count(/Files)").has_value());
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_THROW(core::XmlTool::UpdateAttribute(file, "/Files[", "id", "2"), core::XmlError);
  // Here the expression is fine, but a list that does not exist is also an exception.
  EXPECT_THROW(core::XmlTool::GetNodeAttributes(file, "/NoList", "MD5"), core::XmlError);
}

TEST_F(XmlTest, MalformedOrMissingFileFailsEveryOperation) {
  std::string bad = (dir.Path() / "bad.xml").string();
  WriteFile(bad, "<Files><File></Files>");
  EXPECT_THROW(core::XmlTool::GetXmlNode(bad, "/Files"), core::XmlError);
  EXPECT_THROW(core::XmlTool::AddAttribute(bad, "/Files", "a", "b"), core::XmlError);
  EXPECT_THROW(core::XmlTool::GetAttribute((dir.Path() / "none.xml").string(), "Files", "a"), core::XmlError);
  // The file is compared as bytes, so a failed change must not have rewritten it.
  EXPECT_EQ(ReadFile(bad), "<Files><File></Files>");
}

TEST_F(XmlTest, AttributeChangesMatchNamesIgnoringCase) {
  // "ID" finds the attribute id, and its stored name stays in lower case, as the exact-name read
  // below shows.
  EXPECT_TRUE(core::XmlTool::UpdateAttribute(file, "/Files/File", "ID", "9"));
  EXPECT_EQ(core::XmlTool::GetXmlAttribute(file, "/Files/File", "id"), "9");
  // Updating does not create anything: a missing attribute and a missing node both give false.
  EXPECT_FALSE(core::XmlTool::UpdateAttribute(file, "/Files/File", "size", "9"));
  EXPECT_FALSE(core::XmlTool::UpdateAttribute(file, "/Files/Gone", "id", "9"));

  const std::string before = ReadFile(file);
  // True means the attribute is there afterwards, not that something was written.
  EXPECT_TRUE(core::XmlTool::AddAttribute(file, "/Files/File", "Id", "x"));  // exists already: unchanged
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_TRUE(core::XmlTool::AddAttribute(file, "/Files/File", "size", "10"));
  EXPECT_EQ(core::XmlTool::GetXmlAttribute(file, "/Files/File", "size"), "10");
  EXPECT_FALSE(core::XmlTool::AddAttribute(file, "/Files/Gone", "size", "10"));

  EXPECT_TRUE(core::XmlTool::DeleteOneAttribute(file, "/Files/File", "SIZE"));
  EXPECT_FALSE(core::XmlTool::GetXmlAttribute(file, "/Files/File", "size").has_value());
  EXPECT_FALSE(core::XmlTool::DeleteOneAttribute(file, "/Files/File", "size"));

  EXPECT_TRUE(core::XmlTool::DeleteAttributes(file, "/Files/File"));
  EXPECT_FALSE(core::XmlTool::DeleteAttributes(file, "/Files/File"));  // none left
  EXPECT_FALSE(core::XmlTool::DeleteAttributes(file, "/Files/Note"));
}

TEST_F(XmlTest, FileListAddsAndUpdatesUnderTheSearchedList) {
  // The last argument is matched against FileName, case included, and the result is that entry's
  // MD5.
  EXPECT_EQ(core::XmlTool::GetAttribute(file, "Files", "b.txt"), "bbb");
  EXPECT_FALSE(core::XmlTool::GetAttribute(file, "Files", "B.txt").has_value());
  EXPECT_TRUE(core::XmlTool::AddOrUpdateAttribute(file, "Files", "b.txt", "b2"));
  // No entry has this name, so a new File element is added; the XPath query below confirms its
  // shape.
  EXPECT_TRUE(core::XmlTool::AddOrUpdateAttribute(file, "Files", "c.txt", "ccc"));
  EXPECT_EQ(core::XmlTool::GetAttribute(file, "Files", "b.txt"), "b2");
  EXPECT_EQ(core::XmlTool::GetAttribute(file, "Files", "c.txt"), "ccc");
  EXPECT_EQ(core::XmlTool::GetXmlAttribute(file, "/Files/File[@FileName='c.txt']", "MD5"), "ccc");

  // A list elsewhere in the document gets its own entries, found again by the same root.
  std::string nested = (dir.Path() / "nested.xml").string();
  WriteFile(nested, "<Root><Lists><Files /></Lists></Root>");
  EXPECT_TRUE(core::XmlTool::AddOrUpdateAttribute(nested, "/Root/Lists/Files", "x", "1"));
  // Must find the entry made by the call before it and change it, so the list ends with a single
  // "2" and not "1" and "2".
  EXPECT_TRUE(core::XmlTool::AddOrUpdateAttribute(nested, "/Root/Lists/Files", "x", "2"));
  EXPECT_EQ(core::XmlTool::GetNodeAttributes(nested, "/Root/Lists/Files", "MD5"), std::vector<std::string>{"2"});
  // A bare name is looked up from the top of the document, where the only element is Root, so the
  // nested list is not found.
  EXPECT_THROW(core::XmlTool::AddOrUpdateAttribute(nested, "Files", "x", "3"), core::XmlError);
}

TEST_F(XmlTest, NodeRemovalAndChildText) {
  EXPECT_FALSE(core::XmlTool::deleteNode(file, "/Files/Note", "Note"));  // has children
  EXPECT_FALSE(core::XmlTool::deleteNode(file, "/Files/Gone", "Gone"));
  // An element that has attributes but no children can be removed.
  EXPECT_TRUE(core::XmlTool::deleteNode(file, "/Files/File[@FileName='b.txt']", "File"));
  EXPECT_EQ(core::XmlTool::GetXmlNodeList(file, "/Files/File")->size(), 1u);

  // The child is matched ignoring case, so "note" finds Note. The new text replaces the old
  // content, b included, and its angle brackets are escaped on saving, so it reads back unchanged.
  EXPECT_TRUE(core::XmlTool::UpdateChildNode(file, "/Files", "Files", "note", "new <text>"));
  EXPECT_EQ(core::XmlTool::GetXmlNode(file, "/Files/Note")->InnerText(), "new <text>");
  EXPECT_FALSE(core::XmlTool::UpdateChildNode(file, "/Files", "Files", "Other", "x"));
  EXPECT_FALSE(core::XmlTool::UpdateChildNode(file, "/Gone", "Gone", "Note", "x"));

  const std::string before = ReadFile(file);
  // These three calls report false and leave the bytes alone, even where the path does match a
  // node.
  EXPECT_FALSE(core::XmlTool::AddNode(file, "/Files", "New", "t"));
  EXPECT_FALSE(core::XmlTool::AddNode(file, "/Gone", "New", "t"));
  EXPECT_FALSE(core::XmlTool::UpdateNode(file, "/Files/Note", "Note", "t"));
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(XmlTest, CreatesADocumentWithDeclarationAndEmptyRoot) {
  // The folder "sub" does not exist yet, so creating the document has to create it as well.
  std::string made = (dir.Path() / "sub" / "made.xml").string();
  EXPECT_TRUE(core::XmlTool::CreateXmlDocument(made, "Files", "1.0", "utf-8", "yes"));
  EXPECT_EQ(ReadFile(made), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<Files />\n");
  // Replaces the existing file. An empty encoding or standalone value leaves that part out of the
  // declaration.
  EXPECT_TRUE(core::XmlTool::CreateXmlDocument(made, "Files", "1.0", "", ""));
  EXPECT_EQ(ReadFile(made), "<?xml version=\"1.0\"?>\n<Files />\n");
  // The empty root can serve as a file list straight away.
  EXPECT_TRUE(core::XmlTool::AddOrUpdateAttribute(made, "Files", "a", "1"));
  EXPECT_EQ(core::XmlTool::GetAttribute(made, "Files", "a"), "1");
}

TEST_F(XmlTest, EntitiesAreNeitherFetchedNorExpanded) {
  std::string secret = (dir.Path() / "secret.txt").string();
  WriteFile(secret, "TOP SECRET");
  std::string evil = (dir.Path() / "evil.xml").string();
  // x refers to a file on disk, and b refers to a eight times, so expanding it would give 80
  // letters.
  WriteFile(evil, "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret +
                      "\"><!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                      "<r><v>&x;</v><w>&b;</w></r>");
  auto v = core::XmlTool::GetXmlNode(evil, "/r/v");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->InnerText().find("SECRET"), std::string::npos);
  // The reference stays as literal text, neither replaced by the file's content nor dropped.
  EXPECT_EQ(v->InnerText(), "&x;");
  EXPECT_EQ(core::XmlTool::GetXmlNode(evil, "/r/w")->InnerText(), "&b;");
}

}  // namespace
