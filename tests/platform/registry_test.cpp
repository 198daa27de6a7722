// The registry hive file: what is written reads back the same, names compare without case,
// a damaged file is refused rather than overwritten, and a writer that dies part-way
// through never leaves a torn hive behind.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::RegistryAccess;
using platform::RegistryRoot;
using platform::RegistryValue;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class RegistryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = fs::temp_directory_path() /
               ("ortavane_registry_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::create_directories(m_folder);
    m_hive = (m_folder / "hive" / "registry.txt").string();
  }
  void TearDown() override { fs::remove_all(m_folder); }

  std::unique_ptr<platform::Registry> open(RegistryAccess access, HRESULT* error = nullptr) {
    return platform::openFileRegistry(m_hive, access, error);
  }

  /// Temporary files left beside the hive: anything but the hive, its lock and folders.
  int strayFiles() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(m_hive).parent_path())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "registry.txt" && name != "registry.txt.lock") ++count;
    }
    return count;
  }

  fs::path m_folder;
  std::string m_hive;
};

TEST_F(RegistryFileTest, WhatIsWrittenReadsBackAndNamesIgnoreCase) {
  const std::string awkward = "C:\\Program Files\\\"Ortavane\"\nline two\t\x01 caf\xC3\xA9";
  {
    auto registry = open(RegistryAccess::Write);
    ASSERT_NE(registry, nullptr);
    ASSERT_EQ(registry->setValue(RegistryRoot::ClassesRoot, "CLSID\\{ABC}\\InprocServer32", "",
                                 RegistryValue::ofText(awkward)),
              S_OK);
    ASSERT_EQ(registry->setValue(RegistryRoot::ClassesRoot, "CLSID\\{ABC}\\InprocServer32",
                                 "ThreadingModel", RegistryValue::ofText("Apartment")),
              S_OK);
    ASSERT_EQ(registry->setValue(RegistryRoot::CurrentUser, "Software\\Ortavane", "Count",
                                 RegistryValue::ofNumber(0xDEADBEEF)),
              S_OK);
    ASSERT_EQ(registry->createKey(RegistryRoot::LocalMachine, "Software\\Empty"), S_OK);
    ASSERT_EQ(registry->commit(), S_OK);
  }
  const std::string written = readFile(m_hive);
  auto registry = open(RegistryAccess::Write);
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->value(RegistryRoot::ClassesRoot, "clsid\\{abc}\\INPROCSERVER32", ""),
            RegistryValue::ofText(awkward));
  EXPECT_EQ(
      registry->value(RegistryRoot::ClassesRoot, "CLSID\\{ABC}\\InprocServer32", "threadingmodel"),
      RegistryValue::ofText("Apartment"));
  EXPECT_EQ(registry->value(RegistryRoot::CurrentUser, "Software\\Ortavane", "Count"),
            RegistryValue::ofNumber(0xDEADBEEF));
  EXPECT_TRUE(registry->keyExists(RegistryRoot::LocalMachine, "SOFTWARE\\empty"));
  EXPECT_FALSE(registry->keyExists(RegistryRoot::ClassesRoot, "Software\\Empty"));
  // Another case of a name finds the key and keeps the case it was made with.
  ASSERT_EQ(registry->setValue(RegistryRoot::ClassesRoot, "Clsid\\{Abc}", "",
                               RegistryValue::ofText("Class")),
            S_OK);
  ASSERT_EQ(registry->deleteValue(RegistryRoot::ClassesRoot, "Clsid\\{Abc}", ""), S_OK);
  ASSERT_EQ(registry->commit(), S_OK);
  EXPECT_EQ(readFile(m_hive), written);
}

TEST_F(RegistryFileTest, DeleteTreeTakesSubkeysButNeverARoot) {
  auto registry = open(RegistryAccess::Write);
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->createKey(RegistryRoot::ClassesRoot, "CLSID\\{A}\\InprocServer32"), S_OK);
  ASSERT_EQ(registry->createKey(RegistryRoot::ClassesRoot, "CLSID\\{B}"), S_OK);
  EXPECT_TRUE(registry->hasSubkeys(RegistryRoot::ClassesRoot, "CLSID\\{A}"));
  EXPECT_EQ(registry->deleteTree(RegistryRoot::ClassesRoot, "clsid\\{a}"), S_OK);
  EXPECT_FALSE(registry->keyExists(RegistryRoot::ClassesRoot, "CLSID\\{A}"));
  EXPECT_TRUE(registry->keyExists(RegistryRoot::ClassesRoot, "CLSID\\{B}"));
  EXPECT_EQ(registry->deleteTree(RegistryRoot::ClassesRoot, "CLSID\\{Missing}"), S_OK);
  EXPECT_EQ(registry->deleteTree(RegistryRoot::ClassesRoot, ""), E_INVALIDARG);
  for (const char* malformed : {"CLSID\\\\{A}", "\\CLSID", "CLSID\\", "CLSID\\a\nb"}) {
    SCOPED_TRACE(malformed);
    EXPECT_EQ(registry->createKey(RegistryRoot::ClassesRoot, malformed), E_INVALIDARG);
  }
}

TEST_F(RegistryFileTest, ReadHandleNeverWrites) {
  auto registry = open(RegistryAccess::Read);
  ASSERT_NE(registry, nullptr);  // a missing hive reads as empty
  EXPECT_FALSE(registry->keyExists(RegistryRoot::ClassesRoot, "CLSID"));
  EXPECT_TRUE(FAILED(registry->createKey(RegistryRoot::ClassesRoot, "CLSID")));
  EXPECT_TRUE(FAILED(registry->commit()));
  EXPECT_FALSE(fs::exists(m_hive));
}

TEST_F(RegistryFileTest, DamagedHiveIsRefusedAndKept) {
  const char* damaged[] = {
      "[HKEY_CLASSES_ROOT\\CLSID]\n",                                     // no header
      "Ortavane registry 1\n@=\"orphan value\"\n",                        // value before any key
      "Ortavane registry 1\n[HKEY_CLASSES_ROOT\\CLSID\n",                 // unclosed key
      "Ortavane registry 1\n[HKEY_NOWHERE\\CLSID]\n",                     // unknown root
      "Ortavane registry 1\n[HKEY_CLASSES_ROOT\\A]\n@=\"torn text\n",     // cut inside a string
      "Ortavane registry 1\n[HKEY_CLASSES_ROOT\\A]\n\"n\"=dword:12\n",    // short number
      "Ortavane registry 1\n[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n@=\"b\"\n",  // value twice
      "Ortavane registry 1\n[HKEY_CLASSES_ROOT\\A]\n@=\"\\q\"\n",         // unknown escape
  };
  fs::create_directories(fs::path(m_hive).parent_path());
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    writeFile(m_hive, text);
    HRESULT error = S_OK;
    EXPECT_EQ(open(RegistryAccess::Write, &error), nullptr);
    EXPECT_TRUE(FAILED(error));
    EXPECT_EQ(readFile(m_hive), text);
  }
}

TEST_F(RegistryFileTest, WriterKilledMidWriteLeavesTheHiveWhole) {
  {
    auto registry = open(RegistryAccess::Write);
    ASSERT_NE(registry, nullptr);
    ASSERT_EQ(registry->setValue(RegistryRoot::ClassesRoot, "CLSID\\{A}", "",
                                 RegistryValue::ofText("before")),
              S_OK);
    ASSERT_EQ(registry->commit(), S_OK);
  }
  const std::string before = readFile(m_hive);
  // Enough text for several pieces; the writer dies once the first piece is on disk.
  const std::string replacement(64 * 1024, 'x');
  EXPECT_EXIT(platform::replaceFileAtomically(m_hive, replacement,
                                              [](std::size_t) { std::raise(SIGKILL); }),
              ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(readFile(m_hive), before);
  EXPECT_EQ(strayFiles(), 1);  // the torn temporary file, which nothing reads

  auto registry = open(RegistryAccess::Write);
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->value(RegistryRoot::ClassesRoot, "CLSID\\{A}", ""),
            RegistryValue::ofText("before"));
  ASSERT_EQ(registry->setValue(RegistryRoot::ClassesRoot, "CLSID\\{A}", "",
                               RegistryValue::ofText("after")),
            S_OK);
  EXPECT_EQ(registry->commit(), S_OK);
  EXPECT_NE(readFile(m_hive).find("@=\"after\""), std::string::npos);
}

TEST_F(RegistryFileTest, FailedReplacementLeavesNothingBehind) {
  fs::create_directories(fs::path(m_hive).parent_path());
  writeFile(m_hive, "old");
  // A folder in place of the hive cannot be renamed over.
  const std::string blocked = (m_folder / "hive" / "blocked").string();
  fs::create_directories(fs::path(blocked) / "inside");
  EXPECT_FALSE(platform::replaceFileAtomically(blocked, "new"));
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_TRUE(platform::replaceFileAtomically(m_hive, "new"));
  EXPECT_EQ(readFile(m_hive), "new");
  EXPECT_EQ(strayFiles(), 0);
}

TEST(RegistryFilePath, EnvironmentPlacesTheHive) {
  struct Case {
    const char* explicitPath;
    const char* configHome;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/srv/hive.txt", "/cfg", "/home/u", "/srv/hive.txt"},
      {nullptr, "/cfg", "/home/u", "/cfg/ortavane/registry.txt"},
      {nullptr, "relative", "/home/u", "/home/u/.config/ortavane/registry.txt"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/ortavane/registry.txt"},
      {nullptr, nullptr, nullptr, ""},
  };
  auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto savedRegistry = keep(platform::kRegistryEnvironmentVariable);
  const auto savedConfig = keep("XDG_CONFIG_HOME");
  const auto savedHome = keep("HOME");
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const Case& c : cases) {
    set(platform::kRegistryEnvironmentVariable, c.explicitPath);
    set("XDG_CONFIG_HOME", c.configHome);
    set("HOME", c.home);
    EXPECT_EQ(platform::registryFilePath(), c.expected);
  }
  set(platform::kRegistryEnvironmentVariable, savedRegistry ? savedRegistry->c_str() : nullptr);
  set("XDG_CONFIG_HOME", savedConfig ? savedConfig->c_str() : nullptr);
  set("HOME", savedHome ? savedHome->c_str() : nullptr);
}

}  // namespace
