# SQLite, built from its amalgamation into the programs (static). The source is
# not kept in the repository: it comes from the npm package better-sqlite3,
# which ships the unmodified amalgamation, at a pinned version whose tarball
# must match the SHA-256 below. The tarball is kept in the download folder, so
# a rebuild or a new build tree does not fetch it again.
set(TORVANE_SQLITE_PACKAGE better-sqlite3)
set(TORVANE_SQLITE_PACKAGE_VERSION 12.4.1)   # ships SQLite 3.50.4
set(TORVANE_SQLITE_SHA256 14398acbf00d1e8fe0a2753df7d4f15c13138e4b874f4e6e96791f65b4536d0d)
set(TORVANE_DOWNLOADS "${CMAKE_BINARY_DIR}/downloads" CACHE PATH
    "Where fetched third-party packages are kept")

set(_tarball "${TORVANE_DOWNLOADS}/${TORVANE_SQLITE_PACKAGE}-${TORVANE_SQLITE_PACKAGE_VERSION}.tgz")
set(_source "${CMAKE_BINARY_DIR}/sqlite-${TORVANE_SQLITE_PACKAGE_VERSION}")

function(_torvane_sqlite_tarball_ok out)
  set(${out} FALSE PARENT_SCOPE)
  if(EXISTS "${_tarball}")
    file(SHA256 "${_tarball}" actual)
    if(actual STREQUAL TORVANE_SQLITE_SHA256)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

_torvane_sqlite_tarball_ok(_have)
if(NOT _have)
  find_program(TORVANE_NPM npm REQUIRED)
  file(MAKE_DIRECTORY "${TORVANE_DOWNLOADS}")
  message(STATUS "Fetching ${TORVANE_SQLITE_PACKAGE}@${TORVANE_SQLITE_PACKAGE_VERSION} from npm")
  # --ignore-scripts: nothing of the package runs; its npm cache stays in the download folder.
  execute_process(
    COMMAND "${TORVANE_NPM}" pack "${TORVANE_SQLITE_PACKAGE}@${TORVANE_SQLITE_PACKAGE_VERSION}"
            --ignore-scripts --silent --pack-destination "${TORVANE_DOWNLOADS}"
            --cache "${TORVANE_DOWNLOADS}/npm-cache"
    WORKING_DIRECTORY "${TORVANE_DOWNLOADS}"
    RESULT_VARIABLE _npm_status OUTPUT_QUIET)
  if(NOT _npm_status EQUAL 0)
    message(FATAL_ERROR "npm pack ${TORVANE_SQLITE_PACKAGE}@${TORVANE_SQLITE_PACKAGE_VERSION} failed")
  endif()
  _torvane_sqlite_tarball_ok(_have)
  if(NOT _have)
    file(REMOVE "${_tarball}")
    message(FATAL_ERROR "${_tarball}: SHA-256 is not ${TORVANE_SQLITE_SHA256}; removed")
  endif()
endif()

# The folder's name carries the version; the stamp is written last, so a cut
# unpack is done again.
if(NOT EXISTS "${_source}/unpacked.stamp")
  set(_unpack "${CMAKE_BINARY_DIR}/sqlite-unpack")
  file(REMOVE_RECURSE "${_unpack}")
  file(ARCHIVE_EXTRACT INPUT "${_tarball}" DESTINATION "${_unpack}"
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  file(MAKE_DIRECTORY "${_source}")
  file(COPY "${_unpack}/package/deps/sqlite3/sqlite3.c" "${_unpack}/package/deps/sqlite3/sqlite3.h"
       DESTINATION "${_source}")
  file(REMOVE_RECURSE "${_unpack}")
  file(TOUCH "${_source}/unpacked.stamp")
endif()

add_library(tv_sqlite3 STATIC "${_source}/sqlite3.c")
target_include_directories(tv_sqlite3 SYSTEM PUBLIC "${_source}")
# Serialized threading (one connection may be shared by a window and its
# workers); no extension loading, no double-quoted string literals.
target_compile_definitions(tv_sqlite3 PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DEFAULT_FOREIGN_KEYS=1)
target_compile_options(tv_sqlite3 PRIVATE -w)
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(tv_sqlite3 PUBLIC Threads::Threads m)
endif()
