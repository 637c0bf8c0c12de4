# The installed package moves: a copy of the prefix somewhere else, with the original out of
# reach, builds and runs the example as the original does.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

set(moved ${WORK_DIR}/moved/elsewhere/prefix)
file(REMOVE_RECURSE ${WORK_DIR}/moved)
file(MAKE_DIRECTORY ${WORK_DIR}/moved/elsewhere)
file(COPY ${PREFIX}/ DESTINATION ${moved})
set(original ${PREFIX})
set(PREFIX ${moved})

set(binary ${WORK_DIR}/moved/example)
build_and_run_example(${binary})

# Nothing the build of the example was given points into the original prefix.
file(GLOB_RECURSE generated ${binary}/CMakeFiles/example_checks.dir/*.txt
  ${binary}/CMakeFiles/example_checks.dir/*.make)
foreach(file IN LISTS generated)
  file(READ ${file} content)
  string(FIND "${content}" "${original}/" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} points into the original prefix")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR}/moved)
