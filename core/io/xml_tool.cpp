/*
 * Reads and edits XML files, one operation per call, on top of pugixml. An operation on an
 * existing file starts with Load, finds its target through SelectNode, SelectList or a compiled
 * query, and hands the document to Save only after something in it changed, so a false result
 * leaves the file as it was. Nothing is cached between calls: two edits mean two loads and two
 * saves. pugixml nodes are mere handles into the document, so the loaded Document must outlive
 * them; XmlNode results carry it along for that reason.
 */
#include "core/io/xml_tool.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "core/io/file_write.h"
#include "engine/base/log.h"

namespace core {

namespace {

using Document = std::shared_ptr<pugi::xml_document>;

// The document type declaration is skipped (no parse_doctype), pugixml never fetches anything, and it
// expands only the predefined and numeric character references: a custom "&name;" stays literal text.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;

// Throws rather than returning an empty document, so callers use the result unchecked. The shared
// pointer lets an XmlNode hold on to the document after the operation returns. With these parse
// options comments, processing instructions and whitespace-only text do not enter the document, so
// they are not in what Save writes either.
Document Load(const std::string& file) {
  auto document = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result result = document->load_file(file.c_str(), kParseOptions);
  if (!result) {
    throw XmlError("cannot load XML file '" + file + "': " + result.description() + " at offset " +
                   std::to_string(result.offset));
  }
  return document;
}

// Serialises the whole document in memory first, so the file is touched only once the complete
// text exists. Nesting is indented by two spaces, whatever the loaded file used.
void Save(const pugi::xml_document& document, const std::string& file) {
  std::ostringstream out;
  // A declaration is written only when the document has its own.
  document.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string error;
  if (!WriteFileAtomically(file, out.str(), &error)) throw XmlError("cannot save XML file '" + file + "': " + error);
}

// Turns pugixml's exception for a malformed expression into XmlError, so callers deal with one
// error type and see the expression in the message.
pugi::xpath_query Compile(const std::string& xPath) {
  try {
    return pugi::xpath_query(xPath.c_str());
  } catch (const pugi::xpath_exception& e) {
    throw XmlError("bad XPath expression ->" + xPath + "<-: " + e.what());
  }
}

// The first selected node as an element (or other node); an attribute selection has no node.
pugi::xml_node SelectNode(const pugi::xml_document& document, const std::string& xPath) {
  pugi::xpath_query query = Compile(xPath);
  // Evaluation can fail even though Compile succeeded: "count(//File)" is valid XPath but yields a
  // number, and evaluate_node throws for anything other than a node set.
  try {
    return query.evaluate_node(document).node();
  } catch (const pugi::xpath_exception& e) {
    throw XmlError("bad XPath expression ->" + xPath + "<-: " + e.what());
  }
}

// The node at `root`, which the list operations need: XmlError when nothing matches.
pugi::xml_node SelectList(const pugi::xml_document& document, const std::string& root) {
  pugi::xml_node node = SelectNode(document, root);
  if (!node) throw XmlError("no node matches ->" + root + "<-");
  return node;
}

// The sizes are compared first because std::equal walks b for the length of a. The casts to
// unsigned char are needed because std::tolower is undefined for negative char values, which
// non-ASCII bytes can be.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Gives the first match in attribute order, so with both "Id" and "ID" present the earlier one is
// taken. The empty attribute returned otherwise tests as false.
pugi::xml_attribute FindIgnoreCase(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a : node.attributes())
    if (EqualsIgnoreCase(a.name(), name)) return a;
  return {};
}

}  // namespace

std::string XmlNode::Name() const { return IsAttribute() ? Attribute().name() : Node().name(); }

// An attribute gives its value and a text or CDATA node its own text. For other nodes the text
// pieces below are joined in document order, with nothing put between them: "<a>x<b>y</b>z</a>"
// gives "xyz".
std::string XmlNode::InnerText() const {
  if (IsAttribute()) return Attribute().value();
  pugi::xml_node node = Node();
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  std::string text;
  // The walk needs no recursion. In "<a>x<b>y</b>z</a>" it takes x, steps to b, goes down to y,
  // climbs back to b because y has no sibling, and moves on to z. From z the climb reaches `node`
  // itself, which ends the walk before it can stray into the siblings of `node`.
  for (pugi::xml_node d = node.first_child(); d;) {
    if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata) text += d.value();
    // Depth-first walk within `node`.
    if (d.first_child()) {
      d = d.first_child();
    } else {
      while (d && d != node && !d.next_sibling()) d = d.parent();
      if (!d || d == node) break;
      d = d.next_sibling();
    }
  }
  return text;
}

std::optional<XmlNode> XmlTool::GetXmlNode(const std::string& file, const std::string& xPath) {
  // Load stands outside the try block, so its XmlError reaches the caller, while errors from the
  // expression below are logged and become an empty result.
  Document document = Load(file);
  try {
    pugi::xpath_node found = Compile(xPath).evaluate_node(*document);
    // An expression that matches nothing gives the same empty result as a malformed one, but
    // without a log entry.
    if (!found) return std::nullopt;
    return XmlNode(document, found);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("XmlTool GetXmlNode: ") + e.what());
    return std::nullopt;
  }
}

std::optional<std::vector<XmlNode>> XmlTool::GetXmlNodeList(const std::string& file, const std::string& xPath) {
  Document document = Load(file);
  try {
    pugi::xpath_query query = Compile(xPath);
    // A valid expression such as "count(//File)" yields a number instead of nodes. Throwing here
    // leads to the catch below, so it is logged and gives an empty optional; a node query without
    // matches gives an empty vector instead.
    if (query.return_type() != pugi::xpath_type_node_set) throw XmlError("->" + xPath + "<- does not select nodes");
    pugi::xpath_node_set set = query.evaluate_node_set(*document);
    std::vector<XmlNode> nodes;
    nodes.reserve(set.size());
    // Every entry shares the one loaded document. The nodes keep the order the query gave them, as
    // the set is not sorted here.
    for (const pugi::xpath_node& n : set) nodes.emplace_back(document, n);
    return nodes;
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("XmlTool GetXmlNodeList: ") + e.what());
    return std::nullopt;
  }
}

std::optional<std::string> XmlTool::GetXmlAttribute(const std::string& file, const std::string& xPath,
                                                    const std::string& name) {
  Document document = Load(file);
  pugi::xml_node node = SelectNode(*document, xPath);
  if (!node) return std::nullopt;
  // This lookup is case-sensitive, unlike the FindIgnoreCase used by the operations that edit a
  // named attribute. An expression that selects an attribute itself has no node, so it has already
  // given empty above.
  pugi::xml_attribute a = node.attribute(name.c_str());
  if (!a) return std::nullopt;
  return std::string(a.value());
}

std::vector<std::string> XmlTool::GetNodeAttributes(const std::string& file, const std::string& root,
                                                    const std::string& name) {
  Document document = Load(file);
  std::vector<std::string> values;
  for (pugi::xml_node child : SelectList(*document, root).children()) {
    // Text children are passed over, so the result has one entry per child element. A missing
    // attribute yields pugixml's empty value, which callers cannot tell from an attribute that is
    // present but empty.
    if (child.type() == pugi::node_element) values.emplace_back(child.attribute(name.c_str()).value());
  }
  return values;
}

bool XmlTool::UpdateAttribute(const std::string& file, const std::string& xPath, const std::string& name,
                              const std::string& value) {
  Document document = Load(file);
  pugi::xml_node node = SelectNode(*document, xPath);
  if (!node) return false;
  // The name is matched without regard to case, but only the value is set, so the attribute keeps
  // the spelling it has in the file.
  pugi::xml_attribute a = FindIgnoreCase(node, name);
  if (!a) return false;
  a.set_value(value.c_str());
  Save(*document, file);
  return true;
}

bool XmlTool::DeleteAttributes(const std::string& file, const std::string& xPath) {
  Document document = Load(file);
  pugi::xml_node node = SelectNode(*document, xPath);
  // A node without attributes counts as nothing to do: false, and no save.
  if (!node || !node.first_attribute()) return false;
  while (pugi::xml_attribute a = node.first_attribute()) node.remove_attribute(a);
  Save(*document, file);
  return true;
}

bool XmlTool::DeleteOneAttribute(const std::string& file, const std::string& xPath, const std::string& name) {
  Document document = Load(file);
  pugi::xml_node node = SelectNode(*document, xPath);
  if (!node) return false;
  pugi::xml_attribute a = FindIgnoreCase(node, name);
  if (!a) return false;
  node.remove_attribute(a);
  Save(*document, file);
  return true;
}

bool XmlTool::AddAttribute(const std::string& file, const std::string& xPath, const std::string& name,
                           const std::string& value) {
  Document document = Load(file);
  pugi::xml_node node = SelectNode(*document, xPath);
  if (!node) return false;
  // An attribute already present in any letter case gives true with its value untouched and no
  // save. Changing the value is the job of UpdateAttribute.
  if (FindIgnoreCase(node, name)) return true;
  // Only elements are given attributes here; a text node or the document node ends in XmlError
  // rather than false.
  if (node.type() != pugi::node_element) throw XmlError("->" + xPath + "<- does not select an element");
  node.append_attribute(name.c_str()).set_value(value.c_str());
  Save(*document, file);
  return true;
}

std::optional<std::string> XmlTool::GetAttribute(const std::string& file, const std::string& root,
                                                 const std::string& fileName) {
  Document document = Load(file);
  for (pugi::xml_node child : SelectList(*document, root).children()) {
    if (child.type() != pugi::node_element) continue;
    pugi::xml_attribute name = child.attribute("FileName");
    // File names are compared exactly, letter case included. The first matching entry decides: if
    // it has no "MD5", the result is empty and later entries of the same name are not looked at.
    if (name && fileName == name.value()) {
      pugi::xml_attribute md5 = child.attribute("MD5");
      if (!md5) return std::nullopt;
      return std::string(md5.value());
    }
  }
  return std::nullopt;
}

bool XmlTool::AddOrUpdateAttribute(const std::string& file, const std::string& root, const std::string& fileName,
                                   const std::string& value) {
  Document document = Load(file);
  pugi::xml_node list = SelectList(*document, root);
  for (pugi::xml_node child : list.children()) {
    if (child.type() != pugi::node_element) continue;
    pugi::xml_attribute name = child.attribute("FileName");
    // The same exact match as in GetAttribute, so the entry updated here is the one GetAttribute
    // will find. An entry that lacks "MD5" gets the attribute before the value is set.
    if (name && fileName == name.value()) {
      pugi::xml_attribute md5 = child.attribute("MD5");
      if (!md5) md5 = child.append_attribute("MD5");
      md5.set_value(value.c_str());
      Save(*document, file);
      return true;
    }
  }
  // Reached when no entry matched. The new "File" child needs a parent that can hold elements, and
  // a selected text node, for one, cannot.
  if (list.type() != pugi::node_element && list.type() != pugi::node_document)
    throw XmlError("->" + root + "<- does not select an element");
  pugi::xml_node entry = list.append_child("File");
  entry.append_attribute("FileName").set_value(fileName.c_str());
  entry.append_attribute("MD5").set_value(value.c_str());
  Save(*document, file);
  return true;
}

bool XmlTool::deleteNode(const std::string& file, const std::string& xPath, const std::string&) {
  Document document = Load(file);
  pugi::xml_node node = SelectNode(*document, xPath);
  // Only a node without children is removed. Text counts as a child, so "<a>x</a>" stays, while
  // "<a k="1"/>" goes, since attributes do not count. The document node is refused because it has
  // no parent to remove it from.
  if (!node || node.first_child() || node.type() == pugi::node_document) return false;
  node.parent().remove_child(node);
  Save(*document, file);
  return true;
}

bool XmlTool::UpdateChildNode(const std::string& file, const std::string& xPath, const std::string&,
                              const std::string& childName, const std::string& innerText) {
  Document document = Load(file);
  pugi::xml_node node = SelectNode(*document, xPath);
  if (!node) return false;
  bool changed = false;
  for (pugi::xml_node child : node.children()) {
    // Every child element whose name matches, ignoring case, is rewritten, not just the first.
    if (child.type() != pugi::node_element || !EqualsIgnoreCase(child.name(), childName)) continue;
    // Setting the inner text replaces all the child's content with one text node.
    while (pugi::xml_node c = child.first_child()) child.remove_child(c);
    child.append_child(pugi::node_pcdata).set_value(innerText.c_str());
    Save(*document, file);
    changed = true;
  }
  return changed;
}

bool XmlTool::CreateXmlDocument(const std::string& file, const std::string& rootNodeName, const std::string& version,
                                const std::string& encoding, const std::string& standalone) {
  // Checked before anything is built or saved, so an existing file at that path is left alone.
  // With a valid name, such a file is replaced.
  if (rootNodeName.empty()) throw XmlError("CreateXmlDocument: the root element needs a name");
  pugi::xml_document document;
  // The declaration is appended before the root element because XML allows it only at the very
  // start. As a node of the document it is written by Save, which adds none of its own.
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value(version.c_str());
  if (!encoding.empty()) declaration.append_attribute("encoding").set_value(encoding.c_str());
  if (!standalone.empty()) declaration.append_attribute("standalone").set_value(standalone.c_str());
  document.append_child(rootNodeName.c_str());
  Save(document, file);
  return true;
}

bool XmlTool::AddNode(const std::string& file, const std::string& xPath, const std::string&, const std::string&) {
  Document document = Load(file);
  // The result is not used, but the call still reports a malformed expression as XmlError, just as
  // Load does for a file that cannot be loaded.
  SelectNode(*document, xPath);
  return false;
}

bool XmlTool::UpdateNode(const std::string& file, const std::string& xPath, const std::string&, const std::string&) {
  Document document = Load(file);
  SelectNode(*document, xPath);
  return false;
}

}  // namespace core
