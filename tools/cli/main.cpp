// ortavane: runs the correlations of the Ortavane server module on a stream file.
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/commands.h"

#if defined(_WIN32)
#include "platform/com.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#if defined(_WIN32)
  // The program is a single-threaded COM client: an apartment-threaded server's objects
  // live on this thread, and MSXML inside the server needs COM too.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::cerr << "ortavane: COM cannot be initialised\n";
    return cli::kExitFailure;
  }
  const int exitCode = cli::runCommandLine(arguments, std::cout, std::cerr);
  CoUninitialize();
  return exitCode;
#else
  return cli::runCommandLine(arguments, std::cout, std::cerr);
#endif
}
