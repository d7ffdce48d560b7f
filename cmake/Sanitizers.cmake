# Instruments every target with the sanitizers of TARNKIT_SANITIZE (e.g. address,undefined), with
# GCC or clang, and sets TARNKIT_SANITIZER_PRELOAD: the runtimes, in order, that an uninstrumented
# program (Debian's python3) must load first to host the instrumented Python modules.

add_compile_options(-fsanitize=${TARNKIT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=${TARNKIT_SANITIZE})

set(TARNKIT_SANITIZER_PRELOAD "")
if(TARNKIT_SANITIZE MATCHES "address")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang links its runtime into each program unless told otherwise; the programs and the Python
    # modules must share one, which also holds the UndefinedBehaviorSanitizer's handlers (the fuzz
    # targets link theirs in: tests/fuzz).
    set(runtimes libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
      OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libasan -Wl,-rpath,${runtime_dir})
  else()
    set(runtimes libasan.so libubsan.so)
  endif()
  # Loaded up front too, so that the runtime finds the C++ runtime's functions it intercepts.
  list(APPEND runtimes libstdc++.so)
  foreach(runtime ${runtimes})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND TARNKIT_SANITIZER_PRELOAD ${path})
  endforeach()
endif()
