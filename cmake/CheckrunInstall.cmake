# Installs the check runner as the CMake package `checkrun`: the libraries checkrun::checkrun and
# checkrun::terminal, the public header runner/checkrun.hpp with the headers it includes, and
# checkrun_discover_checks.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CHECKRUN_VERSION 0.1.0)
set(CHECKRUN_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/checkrun)
set(CHECKRUN_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/checkrun)

# The headers runner/checkrun.hpp reaches, in their directory layout; the installed package is
# built against these alone, so each must bring what it includes.
set(CHECKRUN_PUBLIC_HEADERS
  runner/checkrun.hpp
  runner/capture.hpp
  runner/check.hpp
  runner/check_descriptor.hpp
  runner/process_start.hpp
  runner/runner_main.hpp
  runner/report/debug_form.hpp
  runner/report/failure.hpp)
foreach(header IN LISTS CHECKRUN_PUBLIC_HEADERS)
  get_filename_component(subdir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CHECKRUN_INCLUDE_DIR}/${subdir})
endforeach()

target_include_directories(checkrun INTERFACE $<INSTALL_INTERFACE:${CHECKRUN_INCLUDE_DIR}>)
set_target_properties(checkrun_terminal PROPERTIES EXPORT_NAME terminal)
install(TARGETS checkrun checkrun_terminal EXPORT checkrunTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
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
