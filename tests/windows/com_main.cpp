// The main of the Windows test programs: the thread joins a single-threaded apartment
// first, as the host's does, because the server's objects are apartment-threaded and the
// variable definitions are read through MSXML, a COM class.
#include <gtest/gtest.h>

#include "platform/com.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  const int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
