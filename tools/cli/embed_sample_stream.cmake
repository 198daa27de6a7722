# Writes the sample stream file INPUT into OUTPUT as a C++ string_view, so that the tool has
# a stream to show without any file beside it.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
get_filename_component(fileName ${INPUT} NAME)
file(WRITE ${OUTPUT} "// Generated from ${fileName}; do not edit.\n"
  "#include \"tools/cli/sample_stream.h\"\n"
  "namespace { constexpr char kText[] = {${bytes} 0}; }\n"
  "std::string_view sampleStreamText() { return {kText, ${byteCount}}; }\n"
  "std::string_view sampleStreamFileName() { return \"${fileName}\"; }\n")
