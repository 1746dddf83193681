# Unity builds: the C++ sources of a target are compiled in batches of VNQ_UNITY_BATCH, each
# batch as one translation unit, so the headers they share are parsed and their templates
# instantiated once per batch instead of once per file (about half the compile time of the
# tests). The names a source keeps to itself must therefore differ from those of every other
# source of its target: a test file keeps its own in a namespace named after the file. C sources,
# which keep many same-named static helpers, are compiled one by one. 0 or 1 compiles every source
# on its own, as an editing session may prefer.
# A batch holds up to 64 sources, more than any target has: each target is one batch. Every batch
# pays again for what its files share (the precompiled headers' load, the templates they
# instantiate and, in the optimised build, optimise), about a second and a half each.
set(VNQ_UNITY_BATCH 64 CACHE STRING "C++ sources compiled together in one unity batch (0 or 1: none)")
set(VNQ_TEST_UNITY_BATCH 64 CACHE STRING "Test sources compiled together in one unity batch (0 or 1: none)")
# A tree configured before keeps the earlier defaults in its cache: batches of 8 and of 16. The
# cache cannot tell those from a size given by hand, so 8 (16 for the tests) becomes 64 at every
# configure, also where -D gives it; any other size stays.
if(VNQ_UNITY_BATCH STREQUAL "8")
  set_property(CACHE VNQ_UNITY_BATCH PROPERTY VALUE 64)
endif()
if(VNQ_TEST_UNITY_BATCH STREQUAL "16")
  set_property(CACHE VNQ_TEST_UNITY_BATCH PROPERTY VALUE 64)
endif()

# vnq_use_unity_build(<targets...>): every library or program among them compiles its C++
# sources in unity batches.
function(vnq_use_unity_build)
  if(NOT VNQ_UNITY_BATCH GREATER 1)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(c_sources ${sources})
    list(FILTER c_sources INCLUDE REGEX "\\.c$")
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 2)
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    set_source_files_properties(${c_sources} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VNQ_UNITY_BATCH})
  endforeach()
endfunction()
