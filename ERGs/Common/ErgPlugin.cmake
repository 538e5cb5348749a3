# erg_plugin(NAME <module> CORE <library> EXPORTS <file> TESTS <program> [PAGES] [RESOURCES files...])
# A custom-entity plug-in in the current folder. Its code lives in the static library CORE (every
# source in src/ but the exports), which the plug-in and the tests share; the plug-in NAME, loaded
# by name ("KDPNT32.DLL") from the program folder by the engine's regen-method host, adds only the
# exported entry points and its string table. The test program TESTS (tests/*.cpp) loads the
# plug-in and the native format filter from the program folder. A plug-in with PAGES has property
# pages on the entity property sheet (its core links ErgPages, its tests the sheet's fixture).
function(erg_plugin)
  cmake_parse_arguments(A "PAGES" "NAME;CORE;EXPORTS;TESTS" "RESOURCES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  list(REMOVE_ITEM sources ${dir}/${A_EXPORTS})
  kdw_library(NAME ${A_CORE} STATIC SOURCES ${sources} INCLUDE ${dir}/src LINK ErgCommon KDDB32 PlatformBase)
  set_target_properties(${A_CORE} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)
  set(test_support ErgTestSupport)
  set(test_labels unit)
  if(A_PAGES)
    target_link_libraries(${A_CORE} PUBLIC ErgPages)
    set(test_support ErgPageTestSupport)
    set(test_labels gui)
  endif()

  kdw_library(NAME ${A_NAME} MODULE OUTPUT ${A_NAME} SOURCES ${dir}/${A_EXPORTS} ${A_RESOURCES} LINK ${A_CORE})
  set_target_properties(${A_NAME} PROPERTIES CXX_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${KDW_BIN_DIR})

  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  kdw_test(NAME ${A_TESTS} SOURCES ${tests} LINK ${A_CORE} ${test_support} LABELS ${test_labels})
  if(TARGET ${A_TESTS})
    add_dependencies(${A_TESTS} ${A_NAME} KD25IO32)
  endif()
endfunction()
