# Installs the project into a fresh prefix: the public headers with their detail headers, one
# library and the main of registered checks; no installed file names a path of the build
# machine; each installed header compiles on its own.
include(${CMAKE_CURRENT_LIST_DIR}/package_support.cmake)

file(REMOVE_RECURSE ${PREFIX})
run_or_fail("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

foreach(file lib/cmake/checkrun/checkrunConfig.cmake lib/cmake/checkrun/checkrunConfigVersion.cmake
             lib/cmake/checkrun/checkrunTargets.cmake lib/cmake/checkrun/CheckrunDiscover.cmake
             lib/libcheckrun.a lib/libcheckrun_main.a include/checkrun/checkrun.hpp)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The libraries are the two the package exports; the headers are the public ones beside
# checkrun.hpp and detail/.
file(GLOB libraries RELATIVE ${PREFIX}/lib ${PREFIX}/lib/*.a)
list(SORT libraries)
expect_equal("installed libraries" "${libraries}" "libcheckrun.a;libcheckrun_main.a")
file(GLOB_RECURSE headers RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
foreach(header IN LISTS headers)
  if(NOT header MATCHES "^checkrun/(detail/)?[a-z_]+\\.hpp$")
    message(FATAL_ERROR "installed header outside the public surface: ${header}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/lib/cmake/checkrun/checkrunTargets.cmake targets REGEX "^add_library\\(")
expect_equal("exported targets" "${targets}"
  "add_library(checkrun::checkrun STATIC IMPORTED);add_library(checkrun::checkrun_main STATIC IMPORTED)")

# No text file of the package names the source tree, the build tree, the prefix or a library of
# the build machine by its path.
execute_process(COMMAND ${CXX_COMPILER} -print-file-name=libbacktrace.a
  OUTPUT_VARIABLE backtrace_library OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB_RECURSE texts ${PREFIX}/include/* ${PREFIX}/lib/cmake/*)
foreach(text IN LISTS texts)
  file(READ ${text} content)
  foreach(path ${SOURCE_DIR} ${BUILD_DIR} ${PREFIX} ${backtrace_library})
    string(FIND "${content}" "${path}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${text} names the build machine's path ${path}")
    endif()
  endforeach()
endforeach()

# A header that leans on one the package does not carry fails here.
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
foreach(header IN LISTS headers)
  run_or_fail("compiling ${header} alone" ${CXX_COMPILER} ${flags} -std=c++23 -fsyntax-only
    -Wall -Wextra -Werror -I ${PREFIX}/include -x c++ ${PREFIX}/include/${header})
endforeach()

# The runner's inside is out of reach of a program that includes the public header: each of
# these names, public once, no longer resolves.
file(WRITE ${WORK_DIR}/public_probe.cpp "#include <checkrun/checkrun.hpp>\nusing checkrun::NAME;\n")
foreach(name install_stream_capture install_terminate_handler fail_main write_failure_text_of
             CaptureBuffer set_capture set_current_thread_name comparison_message
             collect_arguments sorted_checks registered_checks HarnessPresets fail_check
             CheckFailure debug_text)
  execute_process(COMMAND ${CXX_COMPILER} ${flags} -std=c++23 -fsyntax-only -DNAME=${name}
    -I ${PREFIX}/include -x c++ ${WORK_DIR}/public_probe.cpp
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "checkrun::${name} is reachable through the public header")
  endif()
endforeach()
# ...while the public names are there.
file(WRITE ${WORK_DIR}/public_names.cpp "#include <checkrun/checkrun.hpp>
using checkrun::SourcePos; using checkrun::here; using checkrun::CheckKind;
using checkrun::ShouldFail; using checkrun::CheckFn; using checkrun::CaseFn;
using checkrun::CheckDescriptor; using checkrun::CheckOption; using checkrun::ignored;
using checkrun::debug_formatter;
using checkrun::RunPresets; using checkrun::debug_form; using checkrun::check_true;
using checkrun::check_eq; using checkrun::check_ne; using checkrun::check_lt;
using checkrun::check_le; using checkrun::check_gt; using checkrun::check_ge;
using checkrun::check_near; using checkrun::check_value; using checkrun::check_some;
using checkrun::print; using checkrun::eprint; using checkrun::start_thread;
using checkrun::start_process; using checkrun::utf8_arguments; using checkrun::program_checks;
using checkrun::run_main;
")
run_or_fail("compiling the public names" ${CXX_COMPILER} ${flags} -std=c++23 -fsyntax-only
  -I ${PREFIX}/include -x c++ ${WORK_DIR}/public_names.cpp)
