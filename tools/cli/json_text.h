// JSON text shared by the writers of `ortavane`.
#pragma once

#include <string>

namespace cli {

/// `text` as a JSON string, quotes included: quote, backslash and control characters escaped.
std::string jsonString(const std::string& text);

}  // namespace cli
