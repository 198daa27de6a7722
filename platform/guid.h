// GUIDs in registry form: "{6C200108-D9EC-4455-BCE4-516C8785053E}".
//
// parseGuid is constexpr so that the identifiers written as text in the catalogue are
// checked by the compiler: a malformed one fails the build instead of registering garbage.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com.h"

namespace platform {

namespace detail {
constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

/// Parses the 38-character registry form (braces required, either case); nullopt otherwise.
constexpr std::optional<GUID> tryParseGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  constexpr int dashes[] = {9, 14, 19, 24};
  for (int d : dashes)
    if (text[static_cast<std::size_t>(d)] != '-') return std::nullopt;
  unsigned char bytes[16] = {};
  int n = 0;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '-') continue;
    int hi = detail::hexDigit(text[i]);
    int lo = i + 1 < text.size() - 1 ? detail::hexDigit(text[i + 1]) : -1;
    if (hi < 0 || lo < 0 || n >= 16) return std::nullopt;
    bytes[n++] = static_cast<unsigned char>(hi * 16 + lo);
    ++i;
  }
  if (n != 16) return std::nullopt;
  GUID g{};
  g.Data1 = (static_cast<decltype(g.Data1)>(bytes[0]) << 24) |
            (static_cast<decltype(g.Data1)>(bytes[1]) << 16) |
            (static_cast<decltype(g.Data1)>(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<decltype(g.Data2)>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<decltype(g.Data3)>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}

/// Parses a GUID known at compile time; a malformed literal does not compile.
consteval GUID parseGuid(std::string_view text) {
  auto g = tryParseGuid(text);
  if (!g) throw "malformed GUID literal";  // not a constant expression: compile error
  return *g;
}

/// Registry form, upper-case hexadecimal digits, with braces.
std::string formatGuid(const GUID& guid);

}  // namespace platform
