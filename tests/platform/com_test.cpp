// The task allocator, BSTR layout and StringFromCLSID: the parts of the COM runtime that
// this code base supplies itself outside Windows.
#include "platform/com.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/guid.h"
#include "platform/text.h"

namespace {

TEST(TaskAllocatorTest, ReallocKeepsContentAndZeroSizeFrees) {
  auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(16));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) block[i] = static_cast<unsigned char>(i + 1);

  block = static_cast<unsigned char*>(CoTaskMemRealloc(block, 1 << 20));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], i + 1) << "after growing, byte " << i;
  block[(1 << 20) - 1] = 0xAB;

  block = static_cast<unsigned char*>(CoTaskMemRealloc(block, 8));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], i + 1) << "after shrinking, byte " << i;

  EXPECT_EQ(CoTaskMemRealloc(block, 0), nullptr);  // freed: a leak checker sees no leak
}

TEST(TaskAllocatorTest, NullAndZeroRequests) {
  void* fromNull = CoTaskMemRealloc(nullptr, 24);
  ASSERT_NE(fromNull, nullptr);
  std::memset(fromNull, 0x5A, 24);
  CoTaskMemFree(fromNull);

  void* empty = CoTaskMemAlloc(0);
  EXPECT_NE(empty, nullptr);
  CoTaskMemFree(empty);
  CoTaskMemFree(nullptr);
}

TEST(BstrTest, LengthIsStoredAsBytesBeforeTheText) {
  BSTR text = SysAllocString(u"Wet");
  ASSERT_NE(text, nullptr);
  std::uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof prefix, sizeof prefix);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(std::u16string(text), u"Wet");
  SysFreeString(text);
}

TEST(BstrTest, KeepsEmbeddedNulAndTerminates) {
  const OLECHAR source[] = {u'a', 0, u'b', u'c'};
  BSTR text = SysAllocStringLen(source, 4);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 4u);
  EXPECT_EQ(std::u16string(text, 4), std::u16string(source, 4));
  EXPECT_EQ(text[4], 0);

  // Only the stored length tells where the string ends.
  EXPECT_EQ(platform::narrowBstr(text), std::string("a\0bc", 4));
  EXPECT_EQ(platform::narrow(text), "a");
  SysFreeString(text);
}

TEST(BstrTest, NullTextGivesZeroFilledString) {
  BSTR text = SysAllocStringLen(nullptr, 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 5u);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(text[i], 0) << "unit " << i;
  SysFreeString(text);
}

TEST(BstrTest, NullAndEmptyStrings) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);  // empty is not null
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  SysFreeString(empty);
}

TEST(StringFromClsidTest, GivesRegistryFormInTaskMemory) {
  constexpr CLSID kClass = platform::parseGuid("{6c200108-d9ec-4455-bce4-516c8785053e}");
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kClass, &text), S_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"{6C200108-D9EC-4455-BCE4-516C8785053E}");
  CoTaskMemFree(text);

  EXPECT_EQ(StringFromCLSID(kClass, nullptr), E_INVALIDARG);
}

}  // namespace
