// Trusted module loading: a bare name is found beside the executable (or this code's own
// module) and nowhere else. The probes are symbolic links to the C library, which is
// already loaded, so opening them maps nothing new.
#include "platform/module.h"

#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

/// Path of a shared object this process already has loaded (the C library).
std::string loadedLibraryPath() {
  std::string found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("/libc.so") == std::string::npos) return 0;
        *static_cast<std::string*>(data) = name;
        return 1;
      },
      &found);
  return found;
}

class TrustedModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_library = loadedLibraryPath();
    ASSERT_FALSE(m_library.empty()) << "no loaded C library found";
    m_suffix = std::to_string(getpid());
    m_previousDirectory = fs::current_path();
  }

  void TearDown() override {
    fs::current_path(m_previousDirectory);
    std::error_code ignored;
    for (const fs::path& path : m_created) fs::remove_all(path, ignored);
  }

  /// Makes `directory/fileName` a link to the loaded library.
  void plantProbe(const fs::path& directory, const std::string& fileName) {
    fs::path probe = directory / fileName;
    fs::create_symlink(m_library, probe);
    m_created.push_back(probe);
  }

  fs::path makeTemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "ortavane-module-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    m_created.push_back(pattern);
    return pattern;
  }

  std::string m_library;
  std::string m_suffix;
  fs::path m_previousDirectory;
  std::vector<fs::path> m_created;
};

TEST_F(TrustedModuleTest, LoadsFromTheExecutableDirectory) {
  std::string name = "OrtavaneProbe" + m_suffix;
  plantProbe(platform::hostExecutableDirectory(), name + ".so");

  HMODULE module = platform::loadTrustedModule((name + ".dll").c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(platform::moduleSymbol(module, "strlen"), nullptr);
  EXPECT_EQ(platform::moduleSymbol(module, "noSuchSymbolAnywhere"), nullptr);
  platform::freeModule(module);
}

TEST_F(TrustedModuleTest, IgnoresTheCurrentDirectory) {
  fs::path directory = makeTemporaryDirectory();
  std::string name = "OrtavaneCwdProbe" + m_suffix;
  plantProbe(directory, name + ".so");
  fs::current_path(directory);

  // The file is loadable when named by path, so a null below is the search rule at work.
  HMODULE direct = platform::loadModuleAtPath(name + ".so");
  ASSERT_NE(direct, nullptr);
  platform::freeModule(direct);

  EXPECT_EQ(platform::loadTrustedModule((name + ".dll").c_str()), nullptr);
  EXPECT_EQ(platform::loadTrustedModule((name + ".so").c_str()), nullptr);
}

TEST_F(TrustedModuleTest, RefusesNamesWithAPath) {
  fs::path directory = makeTemporaryDirectory();
  std::string name = "OrtavaneSubProbe" + m_suffix + ".so";
  plantProbe(directory, name);
  std::string absolute = (directory / name).string();
  ASSERT_NE(access(absolute.c_str(), R_OK), -1);
  fs::current_path(directory.parent_path());
  std::string relative = directory.filename().string() + "/" + name;

  const std::string refused[] = {
      absolute, relative, "./" + name, "..\\" + name, directory.filename().string() + "\\" + name,
      ""};
  for (const std::string& fileName : refused) {
    SCOPED_TRACE(fileName);
    EXPECT_EQ(platform::loadTrustedModule(fileName.c_str()), nullptr);
  }
  EXPECT_EQ(platform::loadTrustedModule(nullptr), nullptr);
}

TEST(ModuleTest, DirectoriesAreThoseOfThisExecutable) {
  std::string executable = platform::hostExecutableDirectory();
  std::string own = platform::ownModuleDirectory();
  ASSERT_FALSE(executable.empty());
  EXPECT_EQ(executable.back() == '/', executable == "/");
  // This code is linked into the test executable, which the build puts in the bin folder.
  EXPECT_TRUE(fs::equivalent(executable, ORTAVANE_BIN_DIR));
  EXPECT_TRUE(fs::equivalent(own, ORTAVANE_BIN_DIR));
}

TEST(ModuleTest, MapsWindowsFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Telvar2.dll", "Telvar2.so"},
      {"API5B1.DLL", "API5B1.so"},
      {"x.Dll", "x.so"},
      {"plain", "plain"},
      {"a.dll.bak", "a.dll.bak"},
      {".dll", ".so"},
      {"dll", "dll"},
      {"libm.so.6", "libm.so.6"},
  };
  for (const auto& [windows, native] : cases) {
    SCOPED_TRACE(windows);
    EXPECT_EQ(platform::platformModuleFileName(windows), native);
  }
}

TEST(ModuleTest, MissingModuleAndNullHandle) {
  EXPECT_EQ(platform::loadTrustedModule("OrtavaneNoSuchModule.dll"), nullptr);
  EXPECT_EQ(platform::loadModuleAtPath("/nonexistent/OrtavaneNoSuchModule.so"), nullptr);
  EXPECT_EQ(platform::loadModuleAtPath(""), nullptr);
  EXPECT_EQ(platform::moduleSymbol(nullptr, "strlen"), nullptr);
  platform::freeModule(nullptr);
}

}  // namespace
