function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${CONSUMER_BUILD})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

# One source including every installed public header, each by its installed path.
file(GLOB_RECURSE headers RELATIVE ${PREFIX}/include ${PREFIX}/include/tarnkit/*.h)
list(SORT headers)
list(LENGTH headers count)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} public headers installed under ${PREFIX}/include/tarnkit")
endif()
set(all_headers ${CONSUMER_BUILD}/AllHeaders.cpp)
set(text "// Every public header of the installed Tarnkit.\n")
foreach(header ${headers})
  string(APPEND text "#include \"${header}\"\n")
endforeach()
file(WRITE ${all_headers} "${text}")

# Programs run with the loader's own search path only, unless a step says otherwise.
set(plain_env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH)

# find_package with the prefix on CMAKE_PREFIX_PATH: the consumer states no language standard of
# its own, and runs from its build tree as it is.
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BUILD} -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_CXX_COMPILER=${CXX} -DALL_HEADERS=${all_headers})
run(${CMAKE_COMMAND} --build ${CONSUMER_BUILD})
run(${plain_env} ${CONSUMER_BUILD}/consumer)

# pkg-config: a library whose headers the public headers include is among the package's
# requirements, so its flags come along.
set(pc ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/lib/pkgconfig pkg-config)
execute_process(COMMAND ${pc} --print-requires tarnkit OUTPUT_VARIABLE requires RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know tarnkit or a package it requires")
endif()
foreach(header ${headers})
  file(STRINGS ${PREFIX}/include/${header} includes REGEX "#include <nlohmann/")
  if(includes AND NOT requires MATCHES "(^|\n)nlohmann_json( |\n)")
    message(FATAL_ERROR "${header} includes <nlohmann/...>, but tarnkit.pc does not require nlohmann_json:\n${requires}")
  endif()
endforeach()

# Its flags alone, with the compiler's default standard otherwise; linked once with an rpath and
# once without, run with LD_LIBRARY_PATH.
foreach(kind cflags libs)
  execute_process(COMMAND ${pc} --${kind} tarnkit OUTPUT_VARIABLE ${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(${kind} UNIX_COMMAND "${${kind}}")
endforeach()
set(objects)
foreach(source ${CONSUMER_SOURCE}/main.cpp ${all_headers})
  get_filename_component(name ${source} NAME_WE)
  run(${CXX} -c ${source} ${cflags} -o ${CONSUMER_BUILD}/${name}-pc.o)
  list(APPEND objects ${CONSUMER_BUILD}/${name}-pc.o)
endforeach()
run(${CXX} ${objects} ${libs} -Wl,-rpath,${PREFIX}/lib -o ${CONSUMER_BUILD}/consumer-pc)
run(${plain_env} ${CONSUMER_BUILD}/consumer-pc)
run(${CXX} ${objects} ${libs} -o ${CONSUMER_BUILD}/consumer-pc)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/lib ${CONSUMER_BUILD}/consumer-pc)
