# Installs the project into a fresh prefix and compiles each installed header on its own.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

file(REMOVE_RECURSE ${PREFIX})
run_or_fail("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

foreach(file lib/cmake/checkrun/checkrunConfig.cmake lib/cmake/checkrun/checkrunConfigVersion.cmake
             lib/cmake/checkrun/checkrunTargets.cmake lib/cmake/checkrun/CheckrunDiscover.cmake
             lib/libcheckrun.a lib/libcheckrun_terminal.a include/checkrun/runner/checkrun.hpp)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A header that leans on one the package does not carry fails here.
set(include_dir ${PREFIX}/include/checkrun)
file(GLOB_RECURSE headers ${include_dir}/*.hpp)
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
foreach(header IN LISTS headers)
  run_or_fail("compiling ${header} alone" ${CXX_COMPILER} ${flags} -std=c++23 -fsyntax-only
    -I ${include_dir} -x c++ ${header})
endforeach()
