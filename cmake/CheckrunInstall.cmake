# Installs the check runner as the CMake package `checkrun`: the library checkrun::checkrun with
# the layers under it (checkrun::base, check, cli, terminal, report), their headers,
# checkrun::checkrun_main (the `main` of a program of registered checks) and
# checkrun_discover_checks.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CHECKRUN_VERSION 0.1.0)
set(CHECKRUN_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/checkrun)
set(CHECKRUN_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/checkrun)

# Each layer publishes its headers through its FILE_SET HEADERS, installed in their layout.
set(CHECKRUN_LAYERS checkrun_base checkrun_check checkrun_cli checkrun_terminal checkrun_report
  checkrun)
foreach(layer IN LISTS CHECKRUN_LAYERS)
  target_include_directories(${layer} INTERFACE $<INSTALL_INTERFACE:${CHECKRUN_INCLUDE_DIR}>)
endforeach()
install(TARGETS ${CHECKRUN_LAYERS} checkrun_main EXPORT checkrunTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CHECKRUN_INCLUDE_DIR})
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
