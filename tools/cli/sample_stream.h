// The sample stream built into the tool, used when `ortavane calc` is given no stream file.
#pragma once

#include <string_view>

/// Text of the embedded sample stream file (JSON).
std::string_view sampleStreamText();

/// File name the embedded stream was made from, e.g. "gasoline_summer.json".
std::string_view sampleStreamFileName();
