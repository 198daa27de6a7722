// The registrar: reads registration scripts and applies them to a registry, in register or
// unregister mode.
//
// A script describes a tree of keys under a root, in the syntax COM servers have long used
// for their registry scripts:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {6C200108-D9EC-4455-BCE4-516C8785053E} = s 'Density Class'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// A key is a name (bare or in single quotes), an optional default value after '=' and an
// optional block of subkeys and named values ("val NAME = ..."). A brace directly followed
// by a letter or digit begins a name such as a GUID; one that opens a block is followed by
// a blank or a line end. Values are text
// (s 'text') or numbers (d 42, d 0x2A). In quoted text '' stands for one quote. A
// replaceable parameter %NAME% is filled in from the caller's table wherever it appears;
// %% is a percent sign. Roots: HKCR, HKCU, HKLM or their HKEY_... names.
//
// What a key's flag means is who owns it:
//   NoRemove     shared: created when missing, never removed;
//   ForceRemove  ours alone: replaced whole when registering, removed with all its subkeys
//                when unregistering;
//   (none)       ours, but others may add to it: created or updated when registering;
//                when unregistering, what the script lists inside it is removed first, then
//                the key itself if no subkey is left.
// Whatever a script says, the registrar never removes a root or the shared keys CLSID,
// TypeLib, Interface and AppID directly under HKCR.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com.h"
#include "platform/registry.h"

namespace registrar {

enum class Mode { Register, Unregister };

/// Values of the replaceable parameters, by name without the percent signs ("MODULE").
using Replacements = std::map<std::string, std::string, std::less<>>;

/// What a script that does not parse fails with (DISP_E_EXCEPTION, as with other registrars).
inline constexpr HRESULT kSyntaxError = static_cast<HRESULT>(0x80020009u);

struct ScriptKey {
  enum class Ownership { Plain, NoRemove, ForceRemove };
  Ownership ownership = Ownership::Plain;
  std::string name;
  std::optional<platform::RegistryValue> defaultValue;
  std::vector<std::pair<std::string, platform::RegistryValue>> namedValues;
  std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
  platform::RegistryRoot root;
  std::vector<ScriptKey> keys;
};

struct Script {
  std::vector<ScriptRoot> roots;
};

/// Parses `text`, filling in replaceable parameters; nullopt, with a one-line reason in
/// `*error` when given, when it does not parse or names a parameter not in `replacements`.
std::optional<Script> parseScript(std::string_view text, const Replacements& replacements,
                                  std::string* error = nullptr);

/// Applies a parsed script; stops at the first failing registry call and returns it.
HRESULT applyScript(const Script& script, Mode mode, platform::Registry& registry);

/// Parses and applies `text`; kSyntaxError, with nothing written, when it does not parse.
HRESULT runScript(std::string_view text, const Replacements& replacements, Mode mode,
                  platform::Registry& registry);

}  // namespace registrar
