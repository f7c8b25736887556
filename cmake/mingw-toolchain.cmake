# Cross-compiling for 64-bit Windows with MinGW-w64 and POSIX threads (std::thread, std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the MinGW sysroot and the prefixes we build into; programs
# (moc, rcc, the compilers) from the host.
# QUILLON_WINDOWS_PREFIXES (environment, ";"-separated) names the prefixes of our Windows builds;
# an environment variable reaches the try_compile projects, a cache variable does not.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $ENV{QUILLON_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
