#include "server/registrar.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace registrar {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

struct Token {
  enum class Kind { End, Word, Text, Open, Close, Equals };
  Kind kind = Kind::End;
  std::string text;  ///< Word and Text, with parameters filled in
};

class ParseError {
 public:
  explicit ParseError(std::string message) : m_message(std::move(message)) {}
  const std::string& message() const { return m_message; }

 private:
  std::string m_message;
};

class Lexer {
 public:
  Lexer(std::string_view text, const Replacements& replacements)
      : m_text(text), m_replacements(replacements) {}

  const Token& peek() {
    if (!m_peeked) {
      m_next = read();
      m_peeked = true;
    }
    return m_next;
  }

  Token take() {
    peek();
    m_peeked = false;
    return std::move(m_next);
  }

  int line() const { return m_line; }

 private:
  static bool isDelimiter(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '=' ||
           c == '\'';
  }

  /// A brace directly followed by a letter, digit or parameter opens a name such as a GUID
  /// ("{6C200108-...}"), not a block.
  bool startsBracedName() const {
    if (m_position + 1 >= m_text.size()) return false;
    const char next = m_text[m_position + 1];
    return std::isalnum(static_cast<unsigned char>(next)) || next == '%';
  }

  /// Reads a braced name up to and including its closing brace.
  Token bracedName() {
    Token token{Token::Kind::Word, "{"};
    ++m_position;
    while (m_position < m_text.size() && m_text[m_position] != '}') {
      const char c = m_text[m_position];
      if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '=' || c == '\'')
        throw ParseError("name '" + token.text + "' without its closing brace");
      if (c == '%') {
        appendParameter(token.text);
        continue;
      }
      token.text += c;
      ++m_position;
    }
    if (m_position >= m_text.size())
      throw ParseError("name '" + token.text + "' without its closing brace");
    ++m_position;
    token.text += '}';
    return token;
  }

  /// Appends parameter `%NAME%` (or `%%`) starting at m_position, and moves past it.
  void appendParameter(std::string& out) {
    const std::size_t end = m_text.find('%', m_position + 1);
    if (end == std::string_view::npos) throw ParseError("'%' without its closing '%'");
    const std::string_view name = m_text.substr(m_position + 1, end - m_position - 1);
    m_position = end + 1;
    if (name.empty()) {
      out += '%';
      return;
    }
    auto found = m_replacements.find(name);
    if (found == m_replacements.end())
      throw ParseError("unknown parameter '%" + std::string(name) + "%'");
    out += found->second;
  }

  Token read() {
    while (m_position < m_text.size() &&
           std::isspace(static_cast<unsigned char>(m_text[m_position]))) {
      if (m_text[m_position] == '\n') ++m_line;
      ++m_position;
    }
    if (m_position >= m_text.size()) return {};
    const char c = m_text[m_position];
    if (c == '{' && startsBracedName()) return bracedName();
    if (c == '{' || c == '}' || c == '=') {
      ++m_position;
      return {c == '{'   ? Token::Kind::Open
              : c == '}' ? Token::Kind::Close
                         : Token::Kind::Equals,
              std::string(1, c)};
    }
    Token token;
    if (c == '\'') {
      token.kind = Token::Kind::Text;
      ++m_position;
      for (;;) {
        if (m_position >= m_text.size()) throw ParseError("text without its closing quote");
        const char t = m_text[m_position];
        if (t == '\'') {
          if (m_position + 1 < m_text.size() && m_text[m_position + 1] == '\'') {
            token.text += '\'';
            m_position += 2;
            continue;
          }
          ++m_position;
          return token;
        }
        if (t == '%') {
          appendParameter(token.text);
          continue;
        }
        if (t == '\n') ++m_line;
        token.text += t;
        ++m_position;
      }
    }
    token.kind = Token::Kind::Word;
    while (m_position < m_text.size() && !isDelimiter(m_text[m_position])) {
      if (m_text[m_position] == '%') {
        appendParameter(token.text);
        continue;
      }
      token.text += m_text[m_position++];
    }
    return token;
  }

  std::string_view m_text;
  const Replacements& m_replacements;
  std::size_t m_position = 0;
  int m_line = 1;
  Token m_next;
  bool m_peeked = false;
};

class Parser {
 public:
  Parser(std::string_view text, const Replacements& replacements) : m_lexer(text, replacements) {}

  Script script() {
    Script result;
    while (m_lexer.peek().kind != Token::Kind::End) {
      Token name = m_lexer.take();
      if (name.kind != Token::Kind::Word) fail("expected a root key");
      ScriptRoot root{rootOf(name.text), {}};
      expect(Token::Kind::Open, "'{' after the root key");
      root.keys = block(nullptr);
      result.roots.push_back(std::move(root));
    }
    return result;
  }

  int line() const { return m_lexer.line(); }

 private:
  [[noreturn]] static void fail(const std::string& message) { throw ParseError(message); }

  void expect(Token::Kind kind, const char* what) {
    if (m_lexer.take().kind != kind) fail(std::string("expected ") + what);
  }

  static platform::RegistryRoot rootOf(const std::string& name) {
    using platform::RegistryRoot;
    if (equalsIgnoringCase(name, "HKCR") || equalsIgnoringCase(name, "HKEY_CLASSES_ROOT"))
      return RegistryRoot::ClassesRoot;
    if (equalsIgnoringCase(name, "HKCU") || equalsIgnoringCase(name, "HKEY_CURRENT_USER"))
      return RegistryRoot::CurrentUser;
    if (equalsIgnoringCase(name, "HKLM") || equalsIgnoringCase(name, "HKEY_LOCAL_MACHINE"))
      return RegistryRoot::LocalMachine;
    fail("unknown root key '" + name + "'");
  }

  std::string name(const char* what) {
    Token token = m_lexer.take();
    if (token.kind != Token::Kind::Word && token.kind != Token::Kind::Text)
      fail(std::string("expected ") + what);
    if (token.text.empty()) fail(std::string("empty ") + what);
    return token.text;
  }

  platform::RegistryValue value() {
    Token type = m_lexer.take();
    Token content = m_lexer.take();
    if (type.kind != Token::Kind::Word ||
        (content.kind != Token::Kind::Text && content.kind != Token::Kind::Word))
      fail("expected a value (s 'text' or d number)");
    if (equalsIgnoringCase(type.text, "s")) return platform::RegistryValue::ofText(content.text);
    if (!equalsIgnoringCase(type.text, "d")) fail("unknown value type '" + type.text + "'");
    const std::string& digits = content.text;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(digits.c_str(), &end, 0);
    if (digits.empty() || end != digits.c_str() + digits.size() || number > UINT32_MAX ||
        digits.front() == '-')
      fail("'" + digits + "' is not a 32-bit number");
    return platform::RegistryValue::ofNumber(static_cast<std::uint32_t>(number));
  }

  /// The items of a block up to its closing brace; `owner` receives named values.
  std::vector<ScriptKey> block(ScriptKey* owner) {
    std::vector<ScriptKey> keys;
    for (;;) {
      const Token& next = m_lexer.peek();
      if (next.kind == Token::Kind::End) fail("missing '}'");
      if (next.kind == Token::Kind::Close) {
        m_lexer.take();
        return keys;
      }
      if (next.kind == Token::Kind::Word && equalsIgnoringCase(next.text, "val")) {
        m_lexer.take();
        if (owner == nullptr) fail("'val' directly under a root key");
        std::string valueName = name("a value name");
        expect(Token::Kind::Equals, "'=' after the value name");
        owner->namedValues.emplace_back(std::move(valueName), value());
        continue;
      }
      keys.push_back(key());
    }
  }

  ScriptKey key() {
    ScriptKey result;
    const Token& first = m_lexer.peek();
    if (first.kind == Token::Kind::Word && equalsIgnoringCase(first.text, "NoRemove")) {
      m_lexer.take();
      result.ownership = ScriptKey::Ownership::NoRemove;
    } else if (first.kind == Token::Kind::Word && equalsIgnoringCase(first.text, "ForceRemove")) {
      m_lexer.take();
      result.ownership = ScriptKey::Ownership::ForceRemove;
    }
    result.name = name("a key name");
    if (result.name.find('\\') != std::string::npos)
      fail("key name '" + result.name + "' contains a backslash");
    if (m_lexer.peek().kind == Token::Kind::Equals) {
      m_lexer.take();
      result.defaultValue = value();
    }
    if (m_lexer.peek().kind == Token::Kind::Open) {
      m_lexer.take();
      result.subkeys = block(&result);
    }
    return result;
  }

  Lexer m_lexer;
};

/// Keys every COM server shares: whatever a script says, they are never removed.
bool isSharedKey(platform::RegistryRoot root, const std::string& path) {
  if (path.empty()) return true;
  if (root != platform::RegistryRoot::ClassesRoot) return false;
  for (const char* shared : {"CLSID", "TypeLib", "Interface", "AppID"})
    if (equalsIgnoringCase(path, shared)) return true;
  return false;
}

class Applier {
 public:
  Applier(platform::Registry& registry, platform::RegistryRoot root)
      : m_registry(registry), m_root(root) {}

  HRESULT registerKeys(const std::string& parent, const std::vector<ScriptKey>& keys) {
    for (const ScriptKey& key : keys) {
      const std::string path = join(parent, key.name);
      HRESULT hr = S_OK;
      if (key.ownership == ScriptKey::Ownership::ForceRemove && !isSharedKey(m_root, path))
        hr = m_registry.deleteTree(m_root, path);
      if (SUCCEEDED(hr)) hr = m_registry.createKey(m_root, path);
      if (SUCCEEDED(hr) && key.defaultValue)
        hr = m_registry.setValue(m_root, path, "", *key.defaultValue);
      for (const auto& [name, value] : key.namedValues)
        if (SUCCEEDED(hr)) hr = m_registry.setValue(m_root, path, name, value);
      if (SUCCEEDED(hr)) hr = registerKeys(path, key.subkeys);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT unregisterKeys(const std::string& parent, const std::vector<ScriptKey>& keys) {
    for (const ScriptKey& key : keys) {
      const std::string path = join(parent, key.name);
      if (!m_registry.keyExists(m_root, path)) continue;
      HRESULT hr = S_OK;
      const bool shared =
          key.ownership == ScriptKey::Ownership::NoRemove || isSharedKey(m_root, path);
      if (!shared && key.ownership == ScriptKey::Ownership::ForceRemove) {
        hr = m_registry.deleteTree(m_root, path);
      } else {
        hr = unregisterKeys(path, key.subkeys);
        for (const auto& named : key.namedValues)
          if (SUCCEEDED(hr)) hr = m_registry.deleteValue(m_root, path, named.first);
        if (SUCCEEDED(hr) && !shared && !m_registry.hasSubkeys(m_root, path))
          hr = m_registry.deleteTree(m_root, path);
      }
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

 private:
  static std::string join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "\\" + name;
  }

  platform::Registry& m_registry;
  platform::RegistryRoot m_root;
};

}  // namespace

std::optional<Script> parseScript(std::string_view text, const Replacements& replacements,
                                  std::string* error) {
  Parser parser(text, replacements);
  try {
    return parser.script();
  } catch (const ParseError& failure) {
    if (error != nullptr)
      *error = "line " + std::to_string(parser.line()) + ": " + failure.message();
    return std::nullopt;
  }
}

HRESULT applyScript(const Script& script, Mode mode, platform::Registry& registry) {
  for (const ScriptRoot& root : script.roots) {
    Applier applier(registry, root.root);
    const HRESULT hr = mode == Mode::Register ? applier.registerKeys({}, root.keys)
                                              : applier.unregisterKeys({}, root.keys);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT runScript(std::string_view text, const Replacements& replacements, Mode mode,
                  platform::Registry& registry) {
  const std::optional<Script> script = parseScript(text, replacements);
  return script ? applyScript(*script, mode, registry) : kSyntaxError;
}

}  // namespace registrar
