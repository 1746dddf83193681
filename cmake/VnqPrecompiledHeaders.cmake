# Precompiled headers: the Qt, standard library and GoogleTest headers that most sources
# include are parsed once per build tree instead of once per source. Each set is compiled by a
# small library of its own and reused by every target that takes it, so that a new source file
# or area picks it up with nothing to list.
#
# GCC takes a precompiled header only into a compilation with the same position-independence
# flags: the libraries' set is compiled -fPIC, like them; the tests' set like the tests'
# programs and libraries, which tests/CMakeLists.txt builds all alike.

set(VNQ_PCH_QT_HEADERS
  <algorithm> <cstdint> <cstring> <functional> <memory> <string> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QPointer>
  <QRegularExpression> <QString> <QStringList> <QTimer>)
set(VNQ_PCH_TEST_HEADERS ${VNQ_PCH_QT_HEADERS}
  <cmath> <gtest/gtest.h>
  <QCoreApplication> <QDeadlineTimer> <QElapsedTimer> <QLocalSocket> <QProcess> <QSignalSpy>
  <QTemporaryDir>)

# vnq_pch_library(<name> <headers list variable> <libraries...>): the library that compiles
# the set for C++. The C sources of the users (public headers checked as C) get an empty one.
function(vnq_pch_library name headers)
  set(sources)
  foreach(extension cpp c h)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.${extension})
    file(CONFIGURE OUTPUT ${source} CONTENT "/* The precompiled headers' own translation unit. */\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  foreach(header ${${headers}})
    string(REPLACE ">" "$<ANGLE-R>" header "${header}")
    target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:C>:${CMAKE_CURRENT_BINARY_DIR}/${name}.h>")
endfunction()

# vnq_links_qt(<target> <out>): whether the target links Qt's core library, directly or
# through the libraries it links.
function(vnq_links_qt target out)
  set(pending ${target})
  set(seen)
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    if(current MATCHES "^Qt5::Core$")
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links} ${interface})
      if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vnq_use_qt_pch(<targets...>): every static library among them with C++ sources that links
# Qt takes the libraries' set.
function(vnq_use_qt_pch)
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR target STREQUAL "vnq_pch_qt")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    vnq_links_qt(${target} qt)
    if(qt)
      target_precompile_headers(${target} REUSE_FROM vnq_pch_qt)
    endif()
  endforeach()
endfunction()

# vnq_moc_without_pch(<targets...>): the file through which AUTOMOC compiles a target's moc
# output takes no precompiled header. Loading the set costs as much as parsing the few headers a
# moc output needs, and most targets have no moc output at all: their file is empty.
function(vnq_moc_without_pch)
  foreach(target ${ARGN})
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(pch_from ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    if(NOT automoc OR (NOT pch_from AND NOT pch))
      continue()
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()
