# One static library per source area, from every .cpp in its folder tree, so
# adding a file needs no edit here.
function(veyra_area name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER _sources EXCLUDE REGEX ".*_main\\.cpp$")  # program entry points
  if(NOT _sources)
    # An area without code yet still links.
    set(_sources ${CMAKE_BINARY_DIR}/empty_area.cpp)
    file(TOUCH ${_sources})
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# One GoogleTest binary per test area.
function(veyra_test_area name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests look the language modules up beside themselves.
  if(TARGET veyra_language_modules)
    add_dependencies(${name} veyra_language_modules)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    # Two properties: a list value would be split into separate arguments.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "VEYRA_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}")
endfunction()
