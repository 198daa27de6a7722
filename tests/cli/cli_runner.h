// Running the built `ortavane` program as a user runs it, for the command-line tests: each
// run goes through the shell with stdin empty, and leaves its exit code and everything it
// wrote to stdout and stderr.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cli_runner {

/// What one run of a program left behind.
struct RunResult {
  int exitCode = -1;  ///< -1 when the program did not exit normally
  std::string out;
  std::string err;
};

/// `text` in single quotes for the shell, its own single quotes escaped.
inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Runs `program` with `arguments`, its output caught in files of the folder `scratch`.
/// `environment` goes before the command as it stands: assignments, each followed by a space.
inline RunResult runProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments,
                            const std::filesystem::path& scratch,
                            const std::string& environment = "") {
  std::string command = environment + shellQuoted(program.string());
  for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
  const std::filesystem::path out = scratch / "stdout";
  const std::filesystem::path err = scratch / "stderr";
  command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + " </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

/// The command line as a user types it, for messages: "ortavane calc --format json".
inline std::string shownCommand(const std::vector<std::string>& arguments) {
  std::string shown = "ortavane";
  for (const std::string& argument : arguments) shown += " " + argument;
  return shown;
}

/// A run refused as bad input: exit code 2, nothing on stdout, and on stderr one line
/// "ortavane: ..." that names `named`.
inline void expectInputRefused(const RunResult& result, const std::string& named) {
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  std::vector<std::string> lines = linesOf(result.err);
  ASSERT_EQ(lines.size(), 1u) << result.err;
  EXPECT_EQ(lines[0].rfind("ortavane: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(named), std::string::npos) << lines[0];
}

/// The tool as built, beside the correlation module.
inline std::filesystem::path toolPath() {
  return std::filesystem::path(ORTAVANE_BIN_DIR) / "ortavane";
}

/// A scratch folder of its own for each test, named by a prefix, the test and the process.
class ScratchTest : public ::testing::Test {
 protected:
  explicit ScratchTest(std::string prefix) : m_prefix(std::move(prefix)) {}

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_scratch = std::filesystem::temp_directory_path() /
                (m_prefix + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_scratch);
  }
  void TearDown() override { std::filesystem::remove_all(m_scratch); }

  /// Runs the built tool with `arguments`.
  RunResult run(const std::vector<std::string>& arguments) const {
    return runProgram(toolPath(), arguments, m_scratch);
  }

  /// Writes `content` to a file `name` of the scratch folder and returns its path.
  std::string scratchFile(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = m_scratch / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path m_scratch;

 private:
  std::string m_prefix;
};

}  // namespace cli_runner
