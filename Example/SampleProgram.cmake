# tarnkit_sample(<name> <source>): one console sample. The samples load their outside libraries
# at run time by file name, beside themselves first (where the build puts the stand-ins), then
# on the shared-object search path.
include_guard(GLOBAL)

function(tarnkit_sample name source)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Example/common)
  target_link_libraries(${name} PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/samples)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
