# Help archives: every resources/help/<NAME>/ with a members.txt becomes the
# built-in resource <NAME>_HTA (the archive "<name>.hta"), an F3I container whose
# first, compressed record is the archive; members.txt gives the directory order.
# Every resources/help/forms/<PAGE>.htm becomes the built-in resource <PAGE>_HTM,
# the help page a form definition names on its help line, wrapped the same way;
# its style sheets (forms/*.css) likewise become <NAME>_CSS.
# Included from resources/CMakeLists.txt so that the outputs belong to its targets.
add_subdirectory("${PROJECT_SOURCE_DIR}/tools/htapack" "${PROJECT_BINARY_DIR}/tools/htapack")
set(ZEFO_HELP_DIR "${PROJECT_BINARY_DIR}/help" CACHE INTERNAL "Generated help archives")
set(_help_src "${CMAKE_CURRENT_SOURCE_DIR}/help")
file(GLOB _help_lists CONFIGURE_DEPENDS "${_help_src}/*/members.txt")
list(SORT _help_lists)
set(_help_qrc "")
set(_help_outputs)
foreach(_list IN LISTS _help_lists)
  get_filename_component(_dir "${_list}" DIRECTORY)
  get_filename_component(_name "${_dir}" NAME)
  string(TOLOWER "${_name}" _lower)
  set(_out "${ZEFO_HELP_DIR}/${_lower}.hta")
  file(GLOB _members CONFIGURE_DEPENDS "${_dir}/*")
  add_custom_command(OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZEFO_HELP_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
            "$<TARGET_FILE:htapack>" --out "${_out}" --dir "${_dir}" --list "${_list}"
    DEPENDS htapack ${_members}
    COMMENT "Help archive ${_lower}.hta"
    VERBATIM)
  string(APPEND _help_qrc "    <file alias=\"${_name}_HTA\">${_out}</file>\n")
  list(APPEND _help_outputs "${_out}")
endforeach()
file(GLOB _help_pages CONFIGURE_DEPENDS "${_help_src}/forms/*.htm" "${_help_src}/forms/*.css")
list(SORT _help_pages)
foreach(_page IN LISTS _help_pages)
  get_filename_component(_name "${_page}" NAME_WE)
  get_filename_component(_ext "${_page}" LAST_EXT)
  string(SUBSTRING "${_ext}" 1 -1 _ext)
  string(TOUPPER "${_ext}" _EXT)
  set(_out "${ZEFO_HELP_DIR}/${_name}.${_ext}")
  add_custom_command(OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZEFO_HELP_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
            "$<TARGET_FILE:htapack>" --out "${_out}" --page "${_page}"
    DEPENDS htapack "${_page}"
    COMMENT "Help page ${_name}.${_ext}"
    VERBATIM)
  string(APPEND _help_qrc "    <file alias=\"${_name}_${_EXT}\">${_out}</file>\n")
  list(APPEND _help_outputs "${_out}")
endforeach()
# The built-in donation-payee table "cele_f3i": the payee lines, then the page and the
# style sheet of the payees' addresses, one record each.
set(_cele_src "${CMAKE_CURRENT_SOURCE_DIR}/cele")
set(_cele_out "${ZEFO_HELP_DIR}/cele.f3i")
add_custom_command(OUTPUT "${_cele_out}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZEFO_HELP_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
          "$<TARGET_FILE:htapack>" --out "${_cele_out}"
          --records "${_cele_src}/cele.txt,${_cele_src}/cele.htm,${_cele_src}/cele.css"
  DEPENDS htapack "${_cele_src}/cele.txt" "${_cele_src}/cele.htm" "${_cele_src}/cele.css"
  COMMENT "Donation payees cele.f3i"
  VERBATIM)
string(APPEND _help_qrc "    <file alias=\"CELE_F3I\">${_cele_out}</file>\n")
list(APPEND _help_outputs "${_cele_out}")
add_custom_target(zefo_help DEPENDS ${_help_outputs})
if(_help_outputs)
  file(CONFIGURE OUTPUT "${ZEFO_HELP_DIR}/zefo_help.qrc"
       CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/res\">\n${_help_qrc}</qresource>\n</RCC>\n")
  qt6_add_resources(_help_rcc "${ZEFO_HELP_DIR}/zefo_help.qrc")
  target_sources(zefo_resources_objects PRIVATE ${_help_rcc})
endif()

# The update history stands beside the program as "<program>hist.hta", where
# "Historia aktualizacji" looks for it; history/members.lst gives its members.
set(_hist_dir "${_help_src}/history")
set(_hist_out "${PROJECT_BINARY_DIR}/bin/zefo2007hist.hta")
file(GLOB _hist_members CONFIGURE_DEPENDS "${_hist_dir}/*")
add_custom_command(OUTPUT "${_hist_out}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/bin"
  COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
          "$<TARGET_FILE:htapack>" --out "${_hist_out}" --dir "${_hist_dir}" --list "${_hist_dir}/members.lst"
  DEPENDS htapack ${_hist_members}
  COMMENT "Update history zefo2007hist.hta"
  VERBATIM)
add_custom_target(zefo_history ALL DEPENDS "${_hist_out}")
