// ortavane: runs the correlations of the Ortavane server module on a stream file.
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return cli::runCommandLine(arguments, std::cout, std::cerr);
}
