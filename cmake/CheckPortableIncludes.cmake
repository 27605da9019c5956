# Fails when a source file of the portable front end includes a platform's own
# headers: a backend ("linux/...", "windows/..."), or POSIX, X11 or Win32 headers.
# Those belong to the backends and the composition in src/platform/ only.
#
#   cmake -DROOTS="<folder>;<folder>" [-DFILES="<file>;<file>"] -P CheckPortableIncludes.cmake
#
# Every *.h, *.hpp, *.cpp and *.cc file under the folders, and each of FILES, is
# read; each offending line is printed as "<file>:<line>: <text>".

if(NOT ROOTS AND NOT FILES)
  message(FATAL_ERROR "ROOTS: the folders to check (FILES: single files)")
endif()

# An #include (spaces allowed after '#') of a backend by either quote, or of one of
# the system's own headers.
set(platform_header
  "(linux|windows)/"
  "unistd\\.h" "fcntl\\.h" "sys/" "xcb/" "X11/" "malloc\\.h" "signal\\.h" "pwd\\.h" "poll\\.h" "dlfcn\\.h"
  "spawn\\.h" "termios\\.h"
  "windows\\.h" "winbase\\.h" "winsock2?\\.h" "shlobj\\.h" "winhttp\\.h" "psapi\\.h" "tlhelp32\\.h" "io\\.h")
list(JOIN platform_header "|" alternatives)
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${alternatives})")

set(offences "")
set(checked 0)
set(sources "")
foreach(root IN LISTS ROOTS)
  if(NOT IS_DIRECTORY "${root}")
    message(FATAL_ERROR "not a folder: ${root}")
  endif()
  file(GLOB_RECURSE found LIST_DIRECTORIES false "${root}/*.h" "${root}/*.hpp" "${root}/*.cpp" "${root}/*.cc")
  list(APPEND sources ${found})
endforeach()
foreach(single IN LISTS FILES)
  if(NOT EXISTS "${single}")
    message(FATAL_ERROR "no such file: ${single}")
  endif()
  list(APPEND sources "${single}")
endforeach()
foreach(source IN LISTS sources)
  math(EXPR checked "${checked} + 1")
  # One list item per line: what a CMake list would split on or group by goes first.
  file(READ "${source}" content)
  string(REGEX REPLACE "[][;\\]" "_" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${pattern}")
      string(APPEND offences "${source}:${number}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files under ${ROOTS} ${FILES}")
endif()
if(offences)
  message(NOTICE "${offences}")
  message(FATAL_ERROR "platform headers outside src/platform/ (the composition there names the backends)")
endif()
message(STATUS "${checked} files include no platform headers")
