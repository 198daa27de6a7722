# Writes INPUT into OUTPUT as a C++ string_view, the module's embedded copy of a text resource.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <string_view>\n"
  "namespace { constexpr char kText[] = {${bytes} 0}; }\n"
  "std::string_view embeddedVariableDefinitions() { return {kText, ${byteCount}}; }\n")
