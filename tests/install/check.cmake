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

# find_package: the consumer states no language standard of its own.
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BUILD} -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_CXX_COMPILER=${CXX} -DALL_HEADERS=${all_headers})
run(${CMAKE_COMMAND} --build ${CONSUMER_BUILD})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/lib ${CONSUMER_BUILD}/consumer)

# pkg-config: its flags alone, with the compiler's default standard otherwise.
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/lib/pkgconfig
  pkg-config --cflags --libs tarnkit OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know tarnkit")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} ${CONSUMER_SOURCE}/main.cpp ${all_headers} ${flags} -o ${CONSUMER_BUILD}/consumer-pc)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/lib ${CONSUMER_BUILD}/consumer-pc)
