// A read-only XML document with path selection: what the correlation objects need to read
// their variable definitions. MSXML6 (DOMDocument60) on Windows, libxml2 and its XPath
// engine elsewhere.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A node of a loaded document; valid while its document lives.
class XmlNode {
 public:
  XmlNode(const XmlNode& other);
  XmlNode& operator=(const XmlNode& other);
  ~XmlNode();

  /// Text content (for an attribute node, its value).
  std::string text() const;
  /// First node matching `path` relative to this node ("@DisplayName", "EnumValue").
  std::optional<XmlNode> selectSingleNode(const std::string& path) const;
  /// All nodes matching `path` relative to this node, in document order.
  std::vector<XmlNode> selectNodes(const std::string& path) const;

 private:
  friend class XmlDocument;
  explicit XmlNode(void* native);
  void* m_native;  // xmlNodePtr, or an AddRef'd IXMLDOMNode*
};

class XmlDocument {
 public:
  /// A new empty document; null when no XML parser can be created.
  /// On Windows the calling thread must have initialised COM, and the document and its
  /// nodes stay on that thread.
  static std::unique_ptr<XmlDocument> create();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  /// Parses `text` synchronously, replacing any earlier content; false when it is not
  /// well-formed XML.
  bool loadXml(std::string_view text);
  /// First node matching an absolute-from-root path ("VariableDefinitions/Variable[...]").
  std::optional<XmlNode> selectSingleNode(const std::string& path) const;

 private:
  struct Impl;
  explicit XmlDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
