#include "platform/guid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Field order and byte order of the text form: the well-known IDispatch identifier.
static_assert(platform::parseGuid("{00020400-0000-0000-C000-000000000046}") == IID_IDispatch);

TEST(GuidTest, ParsesFieldsInRegistryOrder) {
  auto guid = platform::tryParseGuid("{6C200108-D9EC-4455-BCE4-516C8785053E}");
  ASSERT_TRUE(guid);
  EXPECT_EQ(guid->Data1, 0x6C200108u);
  EXPECT_EQ(guid->Data2, 0xD9ECu);
  EXPECT_EQ(guid->Data3, 0x4455u);
  const unsigned char tail[8] = {0xBC, 0xE4, 0x51, 0x6C, 0x87, 0x85, 0x05, 0x3E};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(guid->Data4[i], tail[i]) << "byte " << i;
}

TEST(GuidTest, FormatRoundTripsInUpperCase) {
  const char* texts[] = {
      "{6C200108-D9EC-4455-BCE4-516C8785053E}", "{6c200108-d9ec-4455-bce4-516c8785053e}",
      "{00000000-0000-0000-0000-000000000000}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}",
      "{0000000a-000b-000c-0d0e-0f1011121314}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto guid = platform::tryParseGuid(text);
    ASSERT_TRUE(guid);
    std::string upper(text);
    for (char& c : upper)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(platform::formatGuid(*guid), upper);
    EXPECT_EQ(platform::tryParseGuid(platform::formatGuid(*guid)), guid);
  }
}

TEST(GuidTest, RejectsMalformedText) {
  const char* texts[] = {
      "",
      "{}",
      "6C200108-D9EC-4455-BCE4-516C8785053E",     // no braces
      "(6C200108-D9EC-4455-BCE4-516C8785053E)",   // wrong brackets
      "{6C200108-D9EC-4455-BCE4-516C8785053E",    // no closing brace
      "{6C200108-D9EC-4455-BCE4-516C8785053E}}",  // one character too many
      "{6C200108-D9EC-4455-BCE4-516C8785053}",    // one digit short
      "{6C2001080D9EC-4455-BCE4-516C8785053E}",   // digit where a dash belongs
      "{6C20010-8D9EC-4455-BCE4-516C8785053E}",   // dash one place early
      "{6C200108-D9EC-4455-BCE4516C-8785053E}",   // last dash misplaced
      "{6C200108-D9EC-4455-BCE4-516C8785053G}",   // not a hex digit
      "{6C200108-D9EC-4455-BCE4-516C 785053E}",   // blank inside
      "{6C200108-D9EC-4455-BCE4--16C8785053E}",   // extra dash in place of a digit
      " {6C200108-D9EC-4455-BCE4-516C8785053E}",  // leading blank
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(platform::tryParseGuid(text));
  }
}

}  // namespace
