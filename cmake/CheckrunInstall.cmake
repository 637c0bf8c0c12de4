# Installs the check runner as the CMake package `checkrun`: the public headers with their detail
# headers, one library (checkrun::checkrun) holding every layer of the runner, the `main` of a
# program of registered checks (checkrun::checkrun_main) and checkrun_discover_checks. No
# installed file names a path of the build machine, so the prefix can be moved or copied to
# another machine; the toolchain's libbacktrace is looked for by the package's config file where
# the package is used.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CHECKRUN_VERSION 0.1.0)
set(CHECKRUN_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/checkrun)

# The objects of the layers and of lib_base below them (lib/), built once for the project's own
# programs, in one archive.
add_library(checkrun_package STATIC $<TARGET_OBJECTS:lib_base>
  $<TARGET_OBJECTS:checkrun_base> $<TARGET_OBJECTS:checkrun_check> $<TARGET_OBJECTS:checkrun_cli>
  $<TARGET_OBJECTS:checkrun_terminal> $<TARGET_OBJECTS:checkrun_report>
  $<TARGET_OBJECTS:checkrun_worker> $<TARGET_OBJECTS:checkrun>)
set_target_properties(checkrun_package PROPERTIES EXPORT_NAME checkrun OUTPUT_NAME checkrun
  LINKER_LANGUAGE CXX ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/package)
# It carries the public headers itself, so that the package exports just its two libraries.
get_target_property(checkrun_public_headers checkrun_public HEADER_SET)
target_sources(checkrun_package PUBLIC FILE_SET HEADERS
  BASE_DIRS ${PROJECT_SOURCE_DIR}/runner/include FILES ${checkrun_public_headers})
target_compile_features(checkrun_package INTERFACE cxx_std_17)
target_link_libraries(checkrun_package INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
# The link options of the hooks (see runner/check/CMakeLists.txt) and of the symbolizer's object
# filter (lib/CMakeLists.txt).
get_target_property(checkrun_hook_options checkrun_check INTERFACE_LINK_OPTIONS)
get_target_property(checkrun_symbolizer_options lib_base INTERFACE_LINK_OPTIONS)
target_link_options(checkrun_package INTERFACE ${checkrun_hook_options}
  ${checkrun_symbolizer_options})

add_library(checkrun_main_package STATIC $<TARGET_OBJECTS:checkrun_main>)
set_target_properties(checkrun_main_package PROPERTIES EXPORT_NAME checkrun_main
  OUTPUT_NAME checkrun_main LINKER_LANGUAGE CXX
  ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/package)
target_link_libraries(checkrun_main_package INTERFACE checkrun_package)

install(TARGETS checkrun_package checkrun_main_package EXPORT checkrunTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT checkrunTargets NAMESPACE checkrun:: DESTINATION ${CHECKRUN_CONFIG_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/checkrunConfig.cmake.in
  ${PROJECT_BINARY_DIR}/checkrunConfig.cmake INSTALL_DESTINATION ${CHECKRUN_CONFIG_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/checkrunConfigVersion.cmake
  VERSION ${CHECKRUN_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/checkrunConfig.cmake
  ${PROJECT_BINARY_DIR}/checkrunConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/CheckrunDiscover.cmake
  DESTINATION ${CHECKRUN_CONFIG_DIR})
