# Chooses the interpreter that the Quorvi modules are built for and their pytest suites run with,
# and finds it (Python3::Module). Sets QUORVI_PYTEST_PATH, the folders the suites put on
# PYTHONPATH besides the build's, and QUORVI_RUN_SUITES: whether the interpreter can run them.
#
# -DPython3_EXECUTABLE=<python> names the interpreter. Without it, the first python3 on PATH that
# is CPython 3.11 or newer with its C headers (and, with the tests, pytest) is taken; when none
# has pytest, the first one that can build the modules is, and the suites are left out.
# -DQUORVI_PYTEST_FROM=<python> lends that interpreter's pure-Python pytest to one without it.

set(QUORVI_PYTEST_FROM "" CACHE FILEPATH
  "An interpreter whose pure-Python pytest the Python suites borrow, for an interpreter without one")

set(QUORVI_PYTEST_PATH "")
if(QUORVI_PYTEST_FROM)
  set(QUORVI_PYTEST_PATH ${PROJECT_BINARY_DIR}/pytest-lent)
  file(REMOVE_RECURSE ${QUORVI_PYTEST_PATH})
  file(MAKE_DIRECTORY ${QUORVI_PYTEST_PATH})
  execute_process(COMMAND ${QUORVI_PYTEST_FROM} ${CMAKE_CURRENT_LIST_DIR}/lend_pytest.py ${QUORVI_PYTEST_PATH}
    RESULT_VARIABLE lent ERROR_VARIABLE lend_error)
  if(NOT lent EQUAL 0)
    message(FATAL_ERROR "QUORVI_PYTEST_FROM=${QUORVI_PYTEST_FROM} cannot lend its pytest: ${lend_error}")
  endif()
endif()

set(needs "")
if(TARNKIT_BUILD_TESTS)
  set(needs pytest)
endif()

# Without a given interpreter (or given the one chosen last time), every python3 on PATH, in order.
if(NOT Python3_EXECUTABLE OR Python3_EXECUTABLE STREQUAL QUORVI_PYTHON_CHOSEN)
  set(given OFF)
  set(found_by "found on PATH")
  set(candidates "")
  string(REPLACE ":" ";" path_dirs "$ENV{PATH}")
  foreach(dir ${path_dirs})
    if(EXISTS ${dir}/python3 AND NOT IS_DIRECTORY ${dir}/python3)
      list(APPEND candidates ${dir}/python3)
    endif()
  endforeach()
else()
  set(given ON)
  set(found_by "given as Python3_EXECUTABLE")
  set(candidates ${Python3_EXECUTABLE})
endif()

set(chosen "")
set(builder "")
set(first "")
foreach(candidate ${candidates})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PYTHONPATH=${QUORVI_PYTEST_PATH}"
                          ${candidate} ${CMAKE_CURRENT_LIST_DIR}/python_probe.py ${needs}
    OUTPUT_VARIABLE probe RESULT_VARIABLE probed ERROR_QUIET)
  if(NOT probed EQUAL 0)
    continue()
  endif()
  string(REPLACE "\n" ";" probe "${probe}")
  list(GET probe 0 exe)
  list(GET probe 1 version)
  list(GET probe 2 cannot_build)
  list(GET probe 3 lacks_pytest)
  if(exe STREQUAL candidate)
    set(described "${exe} (Python ${version}, ${found_by})")
  else()
    set(described "${candidate} (Python ${version} at ${exe}, ${found_by})")
  endif()
  if(NOT first)
    set(first "${described}")
    set(first_cannot_build "${cannot_build}")
  endif()
  if(cannot_build STREQUAL "" AND lacks_pytest STREQUAL "")
    set(chosen ${exe})
    break()
  elseif(cannot_build STREQUAL "" AND NOT builder)
    set(builder ${exe})
    set(builder_described "${described}")
  endif()
endforeach()

set(QUORVI_RUN_SUITES ${TARNKIT_BUILD_TESTS})
if(NOT chosen AND builder)
  set(chosen ${builder})
  set(QUORVI_RUN_SUITES OFF)
  message(STATUS "Python suites left out: ${builder_described} lacks pytest; "
                 "pass -DPython3_EXECUTABLE=<CPython 3.11 or newer with its headers and pytest> to run them")
elseif(NOT chosen)
  string(CONCAT remedy "pass -DPython3_EXECUTABLE=<CPython 3.11 or newer with its headers>"
                       " or -DTARNKIT_BUILD_PYTHON=OFF")
  if(first)
    message(FATAL_ERROR "${first} ${first_cannot_build}, which the Quorvi modules need: ${remedy}")
  endif()
  message(FATAL_ERROR "No interpreter ${found_by} runs, for the Quorvi modules: ${remedy}")
endif()

# A given interpreter stays as given; a chosen one is chosen again at the next configure.
if(NOT given)
  set(Python3_EXECUTABLE ${chosen} CACHE FILEPATH "The interpreter the Quorvi modules are built for" FORCE)
  set(QUORVI_PYTHON_CHOSEN ${chosen} CACHE INTERNAL "")
endif()
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter Development.Module)
