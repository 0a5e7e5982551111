# One static library per subsystem folder. Sources are globbed so that a new
# unit needs no edit of a shared build file.
function(zefo_subsystem_library name)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT _src)
    # A subsystem not started yet: keep its name linkable.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
    target_link_libraries(${name} INTERFACE ${Z_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${name} PUBLIC ${Z_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# One test program per folder under tests/.
function(zefo_test_folder folder)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT _src)
    return()
  endif()
  set(_exe test_${folder})
  add_executable(${_exe} ${_src})
  target_link_libraries(${_exe} PRIVATE ${Z_DEPS} GTest::gtest GTest::gmock zefo_testmain Qt6::Test)
  target_compile_definitions(${_exe} PRIVATE
    ZEFO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    ZEFO_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  set_target_properties(${_exe} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${_exe}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
               TIMEOUT 300)
endfunction()
