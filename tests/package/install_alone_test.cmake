# The README's commands for the runner alone, from the source tree: configure with
# SCENERY_RUNNER_ONLY, build, install; the prefix holds the package and the build holds nothing of
# scenery-bake; the example builds against that prefix and runs. Normal builds only: the
# sanitizer builds test the same package through checkrun_install.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

if(CXX_FLAGS MATCHES "-fsanitize")
  message(STATUS "skipped: the runner alone is built in the normal build's tests only")
  return()
endif()

set(build ${WORK_DIR}/alone/build)
set(PREFIX ${WORK_DIR}/alone/prefix)
file(REMOVE_RECURSE ${WORK_DIR}/alone)
string(TIMESTAMP started "%s")
run_or_fail("configuring the runner alone" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build}
  -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release -DSCENERY_RUNNER_ONLY=ON
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
cmake_host_system_information(RESULT processors QUERY NUMBER_OF_LOGICAL_CORES)
run_or_fail("building the runner alone" ${CMAKE_COMMAND} --build ${build} -j ${processors})
run_or_fail("installing the runner alone" ${CMAKE_COMMAND} --install ${build} --prefix ${PREFIX})
string(TIMESTAMP finished "%s")
math(EXPR seconds "${finished} - ${started}")
message(STATUS "configure, build and install of the runner alone: ${seconds} s")

foreach(file include/checkrun/checkrun.hpp lib/libcheckrun.a lib/libcheckrun_main.a
    lib/cmake/checkrun/checkrunConfig.cmake)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the runner alone did not install ${file}")
  endif()
endforeach()
file(GLOB_RECURSE built_bake ${build}/*scenery-bake*)
file(GLOB_RECURSE built_tests ${build}/*_tests)
if(built_bake OR built_tests)
  message(FATAL_ERROR "the runner alone built more than the runner: ${built_bake} ${built_tests}")
endif()

build_and_run_example(${WORK_DIR}/alone/example)
file(REMOVE_RECURSE ${WORK_DIR}/alone)
