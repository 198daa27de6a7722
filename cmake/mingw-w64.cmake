# Cross-compiles the Windows DLLs with mingw-w64 (Debian package mingw-w64).
#
# The posix thread flavour of the compilers is used where installed: the plain names are the
# win32 flavour, whose C++ library has no std::thread, std::mutex or std::condition_variable
# (and so cannot build GoogleTest). Static linking keeps winpthread out of the run-time DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)

find_program(ORTAVANE_MINGW_CXX_POSIX NAMES ${TOOLCHAIN_PREFIX}-g++-posix NO_CMAKE_FIND_ROOT_PATH)
if(ORTAVANE_MINGW_CXX_POSIX)
  set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
else()
  set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc)
  set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++)
endif()
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# A bare Wine prefix has no mingw runtime DLLs: link the C and C++ runtimes statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
