# Helpers shared by every module.

# Warnings are errors in the project's own code.
function(kdw_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false overlaps inside std::string at -O2 and above (its bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# kdw_library(NAME <target> [SHARED|STATIC|MODULE] SOURCES ... [INCLUDE dir] [LINK ...] [OUTPUT name])
# A project library; shared libraries and plug-ins are written to the program folder.
function(kdw_library)
  cmake_parse_arguments(A "SHARED;STATIC;MODULE" "NAME;OUTPUT" "SOURCES;INCLUDE;LINK;PRIVATE_LINK" ${ARGN})
  set(kind SHARED)
  if(A_STATIC)
    set(kind STATIC)
  elseif(A_MODULE)
    set(kind MODULE)
  endif()
  add_library(${A_NAME} ${kind} ${A_SOURCES})
  kdw_warnings(${A_NAME})
  if(A_INCLUDE)
    target_include_directories(${A_NAME} PUBLIC ${A_INCLUDE})
  endif()
  if(A_LINK)
    target_link_libraries(${A_NAME} PUBLIC ${A_LINK})
  endif()
  if(A_PRIVATE_LINK)
    target_link_libraries(${A_NAME} PRIVATE ${A_PRIVATE_LINK})
  endif()
  if(A_OUTPUT)
    # Deliverables carry their own names without the "lib" prefix: KDDB32.so, KDDIM32.so.
    set_target_properties(${A_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${A_OUTPUT})
  endif()
endfunction()

# kdw_test(NAME <program> SOURCES ... LINK ... [LABELS unit|gui|e2e] [ENV ...])
# One GoogleTest program per module; each test runs in a process of its own.
function(kdw_test)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LINK;LABELS;ENV" ${ARGN})
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  if(NOT KDW_TESTS OR NOT A_SOURCES)
    return() # tests are not built (./run.sh), or a module without tests yet
  endif()
  add_executable(${A_NAME} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/testsupport/LeakSuppressions.cpp
                 ${PROJECT_SOURCE_DIR}/testsupport/OutsideTool.cpp)
  kdw_warnings(${A_NAME})
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/testsupport)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_LINK} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${A_NAME} PRIVATE KDW_TESTDATA_DIR="${KDW_TESTDATA_DIR}"
                                                KDW_BIN_DIR="${KDW_BIN_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen" ${A_ENV})
  gtest_discover_tests(${A_NAME}
    PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# kdw_fuzz(NAME <target> SOURCES ... LINK ... CORPUS <dir>)
# A libFuzzer target (only in a clang build with KDW_FUZZ=ON). ctest replays its corpus once
# under the sanitizers (label "fuzz"); run the program by hand to fuzz for real.
function(kdw_fuzz)
  cmake_parse_arguments(A "" "NAME;CORPUS" "SOURCES;LINK" ${ARGN})
  if(NOT KDW_FUZZ)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/testsupport/LeakSuppressions.cpp)
  kdw_warnings(${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${A_NAME} PRIVATE ${A_LINK})
  add_dependencies(kdw_fuzz_all ${A_NAME})
  add_test(NAME fuzz.${A_NAME} COMMAND ${A_NAME} -runs=0 ${A_CORPUS})
  set_tests_properties(fuzz.${A_NAME} PROPERTIES LABELS fuzz)
endfunction()
