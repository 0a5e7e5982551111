# The moc step of an existing build folder does not notice a file that arrives
# later (its dependency file lists only the files of its last run): when the
# globbed list changes, its stamp is dropped so that the step runs again.
function(_zefo_rerun_moc_on_new_files target files)
  list(SORT files)
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(_old "")
  if(EXISTS "${_list}")
    file(READ "${_list}" _old)
  endif()
  if(NOT _old STREQUAL "${files}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${_list}" "${files}")
  endif()
endfunction()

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
  _zefo_rerun_moc_on_new_files(${name} "${_src}")
endfunction()

# One test program per folder under tests/; MAIN names another test main than zefo_testmain.
function(zefo_test_folder folder)
  cmake_parse_arguments(Z "" "MAIN" "DEPS" ${ARGN})
  if(NOT Z_MAIN)
    set(Z_MAIN zefo_testmain)
  endif()
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT _src)
    return()
  endif()
  set(_exe test_${folder})
  add_executable(${_exe} ${_src})
  target_link_libraries(${_exe} PRIVATE ${Z_DEPS} GTest::gtest GTest::gmock ${Z_MAIN} Qt6::Test)
  target_compile_definitions(${_exe} PRIVATE
    ZEFO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    ZEFO_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  target_compile_options(${_exe} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/TestPrinting.h")
  set_target_properties(${_exe} PROPERTIES AUTOMOC ON)
  _zefo_rerun_moc_on_new_files(${_exe} "${_src}")
  # A home of the program's own, whatever runs it; its main moves on to a fresh one of the run.
  set(_home "${CMAKE_CURRENT_BINARY_DIR}/home/${_exe}")
  file(MAKE_DIRECTORY "${_home}")
  gtest_discover_tests(${_exe}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;HOME=${_home};XDG_CONFIG_HOME=${_home}/.config;XDG_DATA_HOME=${_home}/.local/share;XDG_CACHE_HOME=${_home}/.cache;XDG_STATE_HOME=${_home}/.local/state"
               TIMEOUT 300)
endfunction()
