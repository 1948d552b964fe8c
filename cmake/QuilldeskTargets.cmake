# Helpers shared by every folder of the build.

# quilldesk_library(<target> [DEPS <targets>...])
# One static library made of every .cpp/.h/.ui/.qrc in the calling folder and below it.
function(quilldesk_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  quilldesk_warnings(${target})
endfunction()

function(quilldesk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# quilldesk_test(<subsystem> DEPS <targets>... [LABEL <label>] [ENVIRONMENT <VAR=value>...]
#                [LAUNCHER <command>...])
# One GoogleTest program per subsystem, built from tests/<subsystem>/*.cpp, each test
# registered with CTest under the subsystem's label (or LABEL where one program tests
# part of another subsystem). LAUNCHER runs each test inside a command (dbus-run-session --).
function(quilldesk_test subsystem)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;ENVIRONMENT;LAUNCHER" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${subsystem})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(target ${subsystem}_tests)
  # Every test program keeps data, preferences and logs in a temporary home.
  add_executable(${target} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/isolated_home.cpp"
                           "${PROJECT_SOURCE_DIR}/tests/support/test_files.cpp")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Test)
  target_compile_definitions(${target} PRIVATE
      QUILLDESK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
      QUILLDESK_SHARED_FIXTURES="${PROJECT_SOURCE_DIR}/../shared/fixtures"
      QUILLDESK_ARTIFACTS="${PROJECT_BINARY_DIR}/artifacts")
  quilldesk_warnings(${target})
  # Listing the tests at build time starts the program too: widgets need the offscreen platform
  # there as well, so the whole environment goes in front of every run.
  set(environment QT_QPA_PLATFORM=offscreen OMP_THREAD_LIMIT=1 QTWEBENGINE_DISABLE_SANDBOX=1 ${ARG_ENVIRONMENT})
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER};/usr/bin/env;${environment}")
  gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${ARG_LABEL})
endfunction()
