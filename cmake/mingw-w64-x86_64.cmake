# Cross-builds the Windows programs on Linux with MinGW-w64: x86_64, the posix thread model (for
# std::thread), everything linked static into self-contained .exe files. Libraries come from
# /usr/x86_64-w64-mingw32 and from the staging prefix that scripts/build-windows.sh fills; the
# programs and tests run under Wine through cmake/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(Z5_WIN_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${Z5_WIN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${Z5_WIN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${Z5_WIN_TRIPLE}-windres)

# The staging prefix: given on the command line or in the environment, else the cache folder
# scripts/build-windows.sh uses by default.
if(NOT Z5_WIN_STAGING)
  if(DEFINED ENV{Z5_WIN_STAGING})
    set(Z5_WIN_STAGING "$ENV{Z5_WIN_STAGING}")
  elseif(DEFINED ENV{Z5_WIN_CACHE})
    set(Z5_WIN_STAGING "$ENV{Z5_WIN_CACHE}/stage")
  elseif(EXISTS /var/cache/z5pav-win/stage)
    set(Z5_WIN_STAGING /var/cache/z5pav-win/stage)
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(Z5_WIN_STAGING "$ENV{XDG_CACHE_HOME}/z5pav-win/stage")
  else()
    set(Z5_WIN_STAGING "$ENV{HOME}/.cache/z5pav-win/stage")
  endif()
endif()
set(Z5_WIN_STAGING "${Z5_WIN_STAGING}" CACHE PATH "Prefix of the cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES Z5_WIN_STAGING)

set(CMAKE_FIND_ROOT_PATH /usr/${Z5_WIN_TRIPLE} ${Z5_WIN_STAGING})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${Z5_WIN_STAGING}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# One .exe with no libstdc++, libgcc or winpthread DLL beside it; Boost was built the same way.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(Boost_USE_STATIC_LIBS ON)
set(Boost_USE_STATIC_RUNTIME ON)

# Programs and tests run under Wine with a private prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine ${Z5_WIN_STAGING}/bin)
