#pragma once
// XmlTool: one-call XPath operations on XML files. Each call loads the whole file, selects with an XPath
// expression, reads or changes one thing and, when it changed something, saves the whole document back to
// the same path (atomically: a temporary file renamed into place). "The node" is the first node the
// expression selects.
//
// Errors: a file that cannot be loaded fails every operation with XmlError (the loader's message).
// GetXmlNode and GetXmlNodeList give empty when the expression is malformed (logged); every other
// operation lets an XmlError for a malformed expression, a missing list node or a failed save reach the
// caller. The parser never reads a document type's external entities or expands custom entities, so a
// file cannot pull in other files or blow up through entity expansion.
//
// No locking: concurrent callers on one file overwrite each other's changes.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace core {

class XmlError : public std::runtime_error {
 public:
  explicit XmlError(const std::string& message) : std::runtime_error(message) {}
};

// A selected node (element, text, or attribute) that keeps its loaded document alive.
class XmlNode {
 public:
  XmlNode(std::shared_ptr<pugi::xml_document> document, pugi::xpath_node node)
      : document_(std::move(document)), node_(node) {}

  bool IsAttribute() const { return static_cast<bool>(node_.attribute()); }
  pugi::xml_node Node() const { return node_.node(); }
  pugi::xml_attribute Attribute() const { return node_.attribute(); }
  std::string Name() const;
  // An attribute's value, or the node's inner text (all descendant text joined).
  std::string InnerText() const;

 private:
  std::shared_ptr<pugi::xml_document> document_;
  pugi::xpath_node node_;
};

class XmlTool {
 public:
  static std::optional<XmlNode> GetXmlNode(const std::string& file, const std::string& xPath);
  static std::optional<std::vector<XmlNode>> GetXmlNodeList(const std::string& file, const std::string& xPath);
  // The value of the node's attribute of exactly that name; empty when there is no node or attribute.
  static std::optional<std::string> GetXmlAttribute(const std::string& file, const std::string& xPath,
                                                    const std::string& name);
  // For every child element of the node at `root`, in order, its attribute `name` ("" when it has none).
  static std::vector<std::string> GetNodeAttributes(const std::string& file, const std::string& root,
                                                    const std::string& name);

  // Name matching below ignores ASCII letter case where the operation says so.
  static bool UpdateAttribute(const std::string& file, const std::string& xPath, const std::string& name,
                              const std::string& value);
  static bool DeleteAttributes(const std::string& file, const std::string& xPath);
  static bool DeleteOneAttribute(const std::string& file, const std::string& xPath, const std::string& name);
  static bool AddAttribute(const std::string& file, const std::string& xPath, const std::string& name,
                           const std::string& value);

  // The file list: a "Files" element whose "File" children carry "FileName" and "MD5".
  static std::optional<std::string> GetAttribute(const std::string& file, const std::string& root,
                                                 const std::string& fileName);
  // A new "File" element goes under the node at `root`, the list that was searched.
  static bool AddOrUpdateAttribute(const std::string& file, const std::string& root, const std::string& fileName,
                                   const std::string& value);

  static bool deleteNode(const std::string& file, const std::string& xPath, const std::string& nodeName);
  static bool UpdateChildNode(const std::string& file, const std::string& xPath, const std::string& nodeName,
                              const std::string& childName, const std::string& innerText);
  // An XML declaration (version, and encoding and standalone when not empty) and an empty root element.
  static bool CreateXmlDocument(const std::string& file, const std::string& rootNodeName, const std::string& version,
                                const std::string& encoding, const std::string& standalone);

  // Both give false and change nothing when the expression selects a node. When it selects none there is
  // no node to place the new element in or to update, so they give false and change nothing as well.
  static bool AddNode(const std::string& file, const std::string& xPath, const std::string& nodeName,
                      const std::string& innerText);
  static bool UpdateNode(const std::string& file, const std::string& xPath, const std::string& nodeName,
                         const std::string& innerText);
};

}  // namespace core
