# The platform stays behind host/: no file outside host/ includes an SDL, GL, EGL, curl or POSIX
# system header (signals included, whether as <signal.h> or <csignal>), and the host headers that code outside host/ includes (and the host headers those
# include) neither include one nor name a platform type. The wall has one direction: the host
# layer is a library of its own, so its sources (tests aside) include nothing of the runner's.
#
#   cmake -DROOT=<source tree> -P CheckPlatformWall.cmake
#
# Prints one line per offence and fails when there is any.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(kPlatformHeader "^[ \t]*#[ \t]*include[ \t]*<(SDL[^>]*|GL/[^>]*|GLES[^>]*|EGL/[^>]*|KHR/[^>]*|unistd\\.h|sys/[^>]*|dirent\\.h|fcntl\\.h|pthread\\.h|dlfcn\\.h|netinet/[^>]*|arpa/[^>]*|netdb\\.h|poll\\.h|curl/[^>]*|strings\\.h|langinfo\\.h|spawn\\.h|signal\\.h|csignal)>")
set(kNotName "[^A-Za-z0-9_]")
set(kPlatformType "(^|${kNotName})(SDL_[A-Za-z]+|GL(uint|int|enum|sizei|float|boolean|char|bitfield)|EGL[A-Z][A-Za-z]+|pthread_[a-z_]+|pid_t)(${kNotName}|$)")

# Every source file of the tree outside host/, build folders and version control.
file(GLOB top RELATIVE ${ROOT} ${ROOT}/*)
set(outside)
foreach(entry ${top})
  if(entry MATCHES "^(host|build.*|\\..*)$")
    continue()
  endif()
  if(IS_DIRECTORY ${ROOT}/${entry})
    file(GLOB_RECURSE found RELATIVE ${ROOT}
      ${ROOT}/${entry}/*.c ${ROOT}/${entry}/*.cc ${ROOT}/${entry}/*.cpp
      ${ROOT}/${entry}/*.h ${ROOT}/${entry}/*.hpp ${ROOT}/${entry}/*.inc)
    list(APPEND outside ${found})
  elseif(entry MATCHES "\\.(c|cc|cpp|h|hpp|inc)$")
    list(APPEND outside ${entry})
  endif()
endforeach()

set(offences)
set(hostHeaders)
foreach(rel ${outside})
  file(STRINGS ${ROOT}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "${kPlatformHeader}")
      list(APPEND offences "${rel} includes <${CMAKE_MATCH_1}>")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(host/[^\"]+)\"")
      list(APPEND hostHeaders ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()

# The host layer's own sources depend on nothing above it.
file(GLOB_RECURSE hostSources RELATIVE ${ROOT} ${ROOT}/host/*.cpp ${ROOT}/host/*.h)
list(FILTER hostSources EXCLUDE REGEX "_test\\.cpp$")
foreach(rel ${hostSources})
  file(STRINGS ${ROOT}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(Files|Platform|tools|games)/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    list(APPEND offences "${rel} (host layer) includes \"${included}\"")
  endforeach()
endforeach()

# The host headers reachable from outside, and what each of them includes or names.
list(REMOVE_DUPLICATES hostHeaders)
set(seen)
while(hostHeaders)
  list(POP_FRONT hostHeaders header)
  if(header IN_LIST seen)
    continue()
  endif()
  list(APPEND seen ${header})
  if(NOT EXISTS ${ROOT}/${header})
    continue()
  endif()
  file(STRINGS ${ROOT}/${header} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "${kPlatformHeader}")
      list(APPEND offences "${header} (used outside host/) includes <${CMAKE_MATCH_1}>")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(host/[^\"]+)\"")
      list(APPEND hostHeaders ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(READ ${ROOT}/${header} text)
  string(REGEX REPLACE "//[^\n]*" "" code "${text}")
  if(code MATCHES "${kPlatformType}")
    list(APPEND offences "${header} (used outside host/) names ${CMAKE_MATCH_2}")
  endif()
endwhile()

if(offences)
  list(LENGTH offences count)
  foreach(offence ${offences})
    message("platform wall: ${offence}")
  endforeach()
  message(FATAL_ERROR "${count} breaches of the platform wall: move the platform calls behind a host/ interface")
endif()
message("platform wall: holds")
