// XmlDocument over MSXML 6 (DOMDocument60).
//
// The caller's thread must have initialised COM (CoInitialize / CoInitializeEx) before
// XmlDocument::create, and documents and nodes must stay on that thread's apartment.
// Document text is UTF-8, XML's default encoding; node text comes back in the narrow form
// of platform/text.h, so that allocBstr turns it back into the same wide string.
#include <climits>

#include "platform/com.h"
#include "platform/guid.h"
#include "platform/text.h"
#include "platform/xml_document.h"

// After platform/com.h, which settles how <windows.h> is included (NOMINMAX).
#include <msxml2.h>

namespace platform {

namespace {

// Neither is declared by mingw's MSXML header; the values are those of MSXML 6.
constexpr CLSID kClsidDomDocument60 = parseGuid("{88D96A05-F192-11D4-A65F-0040963251E5}");
constexpr IID kIidXmlDomDocument = parseGuid("{2933BF81-7B36-11D2-B20E-00C04F983E60}");

IXMLDOMNode* nodeOf(void* native) { return static_cast<IXMLDOMNode*>(native); }

/// UTF-16 of UTF-8 `text` without a byte-order mark; null when it cannot be converted.
BSTR documentText(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  int length = static_cast<int>(text.size());
  int wideLength =
      length == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (length != 0 && wideLength <= 0) return nullptr;
  BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(wideLength));
  if (wide != nullptr && wideLength > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide, wideLength);
  return wide;
}

/// First node matching `path` from `context`, as an owned reference; null if none.
IXMLDOMNode* selectOne(IXMLDOMNode* context, const std::string& path) {
  if (context == nullptr) return nullptr;
  ScopedBstr query(path);
  IXMLDOMNode* found = nullptr;
  if (!query || context->selectSingleNode(query.get(), &found) != S_OK) {
    if (found != nullptr) found->Release();
    return nullptr;
  }
  return found;
}

}  // namespace

XmlNode::XmlNode(void* native) : m_native(native) {}  // adopts one reference

XmlNode::XmlNode(const XmlNode& other) : m_native(other.m_native) {
  if (m_native != nullptr) nodeOf(m_native)->AddRef();
}

XmlNode& XmlNode::operator=(const XmlNode& other) {
  if (other.m_native != nullptr) nodeOf(other.m_native)->AddRef();
  if (m_native != nullptr) nodeOf(m_native)->Release();
  m_native = other.m_native;
  return *this;
}

XmlNode::~XmlNode() {
  if (m_native != nullptr) nodeOf(m_native)->Release();
}

std::string XmlNode::text() const {
  BSTR value = nullptr;
  std::string result;
  if (m_native != nullptr && SUCCEEDED(nodeOf(m_native)->get_text(&value)))
    result = narrowBstr(value);
  SysFreeString(value);
  return result;
}

std::optional<XmlNode> XmlNode::selectSingleNode(const std::string& path) const {
  IXMLDOMNode* found = selectOne(nodeOf(m_native), path);
  if (found == nullptr) return std::nullopt;
  return XmlNode(found);
}

std::vector<XmlNode> XmlNode::selectNodes(const std::string& path) const {
  std::vector<XmlNode> result;
  ScopedBstr query(path);
  IXMLDOMNodeList* list = nullptr;
  if (m_native == nullptr || !query || FAILED(nodeOf(m_native)->selectNodes(query.get(), &list)) ||
      list == nullptr)
    return result;
  long count = 0;
  if (SUCCEEDED(list->get_length(&count))) {
    for (long i = 0; i < count; ++i) {
      IXMLDOMNode* item = nullptr;
      if (FAILED(list->get_item(i, &item)) || item == nullptr) break;
      result.push_back(XmlNode(item));
    }
  }
  list->Release();
  return result;
}

struct XmlDocument::Impl {
  IXMLDOMDocument* document = nullptr;
  ~Impl() {
    if (document != nullptr) document->Release();
  }
};

XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

XmlDocument::~XmlDocument() = default;

std::unique_ptr<XmlDocument> XmlDocument::create() {
  auto impl = std::make_unique<Impl>();
  if (FAILED(CoCreateInstance(kClsidDomDocument60, nullptr, CLSCTX_INPROC_SERVER,
                              kIidXmlDomDocument, reinterpret_cast<void**>(&impl->document))) ||
      impl->document == nullptr)
    return nullptr;
  // Loading must finish inside loadXML; nothing outside the text may be fetched.
  if (FAILED(impl->document->put_async(VARIANT_FALSE))) return nullptr;
  impl->document->put_resolveExternals(VARIANT_FALSE);
  impl->document->put_validateOnParse(VARIANT_FALSE);
  return std::unique_ptr<XmlDocument>(new XmlDocument(std::move(impl)));
}

bool XmlDocument::loadXml(std::string_view text) {
  BSTR wide = documentText(text);
  bool converted = wide != nullptr;
  // Text that cannot be converted still goes through an (empty, failing) load, so that the
  // earlier content is gone either way.
  if (!converted) wide = SysAllocStringLen(nullptr, 0);
  if (wide == nullptr) return false;
  VARIANT_BOOL loaded = VARIANT_FALSE;
  HRESULT result = m_impl->document->loadXML(wide, &loaded);
  SysFreeString(wide);
  return converted && result == S_OK && loaded == VARIANT_TRUE;
}

std::optional<XmlNode> XmlDocument::selectSingleNode(const std::string& path) const {
  IXMLDOMNode* found = selectOne(m_impl->document, path);
  if (found == nullptr) return std::nullopt;
  return XmlNode(found);
}

}  // namespace platform
