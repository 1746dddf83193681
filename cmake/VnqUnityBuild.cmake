# Unity builds: the C++ sources of a target are compiled in batches of VNQ_UNITY_BATCH, each
# batch as one translation unit, so the headers they share are parsed and their templates
# instantiated once per batch instead of once per file (about half the compile time of the
# tests). The names a source keeps to itself must therefore differ from those of its
# neighbours: a test file keeps its own in a namespace named after the file. C sources, which
# keep many same-named static helpers, are compiled one by one. 0 or 1 compiles every source on
# its own, as an editing session may prefer.
set(VNQ_UNITY_BATCH 8 CACHE STRING "C++ sources compiled together in one unity batch (0 or 1: none)")
# The tests' batches are larger: their files share more (gtest's templates and the fixtures'
# headers), which a batch of sixteen compiles once where two batches of eight compiled it twice.
set(VNQ_TEST_UNITY_BATCH 16 CACHE STRING "Test sources compiled together in one unity batch (0 or 1: none)")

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
