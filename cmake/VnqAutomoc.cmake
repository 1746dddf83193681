# AUTOMOC only where moc has work. A target with AUTOMOC on runs an autogen step (a cmake
# process that scans its sources) and compiles an extra translation unit, mocs_compilation.cpp,
# even when none of its files declares a Qt meta-object: most of this tree's libraries and every
# test program are such targets, and those steps cost a build as much as a few dozen sources.

# vnq_sources_need_moc(<target> <out>): whether any C++ source of the target, or a header AUTOMOC
# looks at beside it (the same base name, or that name with "_p"), or a header the target lists,
# declares a meta-object or includes a moc output. A source not there yet (one the build
# generates) counts as needing it.
function(vnq_sources_need_moc target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "\\.(cpp|cxx|cc|C|h|hpp|hxx|hh)$")
      continue()
    endif()
    if(NOT EXISTS ${path})
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    list(APPEND files ${path})
    get_filename_component(dir ${path} DIRECTORY)
    get_filename_component(base ${path} NAME_WE)
    foreach(header ${base}.h ${base}.hpp ${base}.hxx ${base}.hh ${base}_p.h)
      if(EXISTS ${dir}/${header})
        list(APPEND files ${dir}/${header})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(file ${files})
    file(STRINGS ${file} found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]+[\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]" LIMIT_COUNT 1)
    if(found)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# vnq_automoc_where_needed(<targets...>): AUTOMOC off for each of them whose files give moc
# nothing to do. A target that does need it and lost it would not link (its meta-objects'
# functions undefined), so the rule cannot drop one silently.
function(vnq_automoc_where_needed)
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    vnq_sources_need_moc(${target} needed)
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
