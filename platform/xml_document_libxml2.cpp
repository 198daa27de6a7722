// XmlDocument over libxml2 and its XPath engine.
//
// Parsing never touches the network and never loads external entities or DTDs: the
// document is our own resource text and must read the same on every machine. libxml2's
// global settings are left alone, since the host process may use the library too.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>

#include "platform/xml_document.h"

namespace platform {

namespace {

xmlNodePtr nodeOf(void* native) { return static_cast<xmlNodePtr>(native); }

/// Swallows XPath errors (a malformed path simply selects nothing).
void ignoreXmlError(void*, xmlErrorPtr) {}

/// Nodes matching `path` evaluated with `context` as the context node, in document order.
/// Namespace nodes are left out: libxml2 returns copies of those that die with the result.
std::vector<xmlNodePtr> select(xmlNodePtr context, const std::string& path, bool firstOnly) {
  std::vector<xmlNodePtr> nodes;
  if (context == nullptr || context->doc == nullptr) return nodes;
  xmlXPathContextPtr xpath = xmlXPathNewContext(context->doc);
  if (xpath == nullptr) return nodes;
  xpath->node = context;
  xpath->error = ignoreXmlError;
  xmlXPathObjectPtr result = xmlXPathEval(reinterpret_cast<const xmlChar*>(path.c_str()), xpath);
  if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr) {
    xmlNodeSetPtr set = result->nodesetval;
    for (int i = 0; i < set->nodeNr; ++i) {
      xmlNodePtr node = set->nodeTab[i];
      if (node == nullptr || node->type == XML_NAMESPACE_DECL) continue;
      nodes.push_back(node);
      if (firstOnly) break;
    }
  }
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(xpath);
  return nodes;
}

}  // namespace

XmlNode::XmlNode(void* native) : m_native(native) {}
XmlNode::XmlNode(const XmlNode& other) = default;
XmlNode& XmlNode::operator=(const XmlNode& other) = default;
XmlNode::~XmlNode() = default;

std::string XmlNode::text() const {
  xmlChar* content = xmlNodeGetContent(nodeOf(m_native));
  if (content == nullptr) return {};
  std::string result(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return result;
}

std::optional<XmlNode> XmlNode::selectSingleNode(const std::string& path) const {
  std::vector<xmlNodePtr> nodes = select(nodeOf(m_native), path, true);
  if (nodes.empty()) return std::nullopt;
  return XmlNode(nodes.front());
}

std::vector<XmlNode> XmlNode::selectNodes(const std::string& path) const {
  std::vector<XmlNode> result;
  for (xmlNodePtr node : select(nodeOf(m_native), path, false)) result.push_back(XmlNode(node));
  return result;
}

struct XmlDocument::Impl {
  xmlDocPtr document = nullptr;

  void reset(xmlDocPtr replacement) {
    if (document != nullptr) xmlFreeDoc(document);
    document = replacement;
  }
};

XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

XmlDocument::~XmlDocument() { m_impl->reset(nullptr); }

std::unique_ptr<XmlDocument> XmlDocument::create() {
  xmlInitParser();  // idempotent; makes first use from any thread safe
  return std::unique_ptr<XmlDocument>(new XmlDocument(std::make_unique<Impl>()));
}

bool XmlDocument::loadXml(std::string_view text) {
  m_impl->reset(nullptr);
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  // No XML_PARSE_NOENT or XML_PARSE_DTDLOAD: external entities and DTDs stay unloaded.
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr document =
      xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kOptions);
  if (document == nullptr) return false;
  m_impl->reset(document);
  return true;
}

std::optional<XmlNode> XmlDocument::selectSingleNode(const std::string& path) const {
  if (m_impl->document == nullptr) return std::nullopt;
  std::vector<xmlNodePtr> nodes =
      select(reinterpret_cast<xmlNodePtr>(m_impl->document), path, true);
  if (nodes.empty()) return std::nullopt;
  return XmlNode(nodes.front());
}

}  // namespace platform
