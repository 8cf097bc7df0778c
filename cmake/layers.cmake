# The program is built as one library per folder, each naming the libraries it
# builds on. velmaron_library() makes such a library and records its folders;
# velmaron_check_layers() adds a build step that fails when a file includes a
# header from a folder its library does not build on (directly or through
# another), so that the layering is a rule of the build, not a convention.
#
#   velmaron_library(<name> [FOLDERS <dir>...] [SEALED <dir>...] SOURCES <file>... [USES <name>...])
#
# Folders are relative to the project root and own the files directly in them.
# SEALED folders hold a system's own code: no header of theirs is included from
# another library's shared code, even one that links them (the front links the
# disk and calls it through disk_interface.h, never through the POSIX or
# Windows headers); a system's disk may use that system's own headers below it.

function(velmaron_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;SEALED;SOURCES;USES")
  add_library(velmaron_${name} STATIC ${arg_SOURCES})
  target_include_directories(velmaron_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(used ${arg_USES})
    target_link_libraries(velmaron_${name} PUBLIC velmaron_${used})
  endforeach()
  string(REPLACE ";" "," folders "${arg_FOLDERS}")
  string(REPLACE ";" "," sealed "${arg_SEALED}")
  string(REPLACE ";" "," uses "${arg_USES}")
  set_property(GLOBAL APPEND PROPERTY VELMARON_LAYERS "${name}|${folders}|${sealed}|${uses}")
endfunction()

# Adds a sealed folder of a system's own code, its sources and what they build
# on to a library made above (the POSIX or the Windows half of the platform).
#
#   velmaron_library_folder(<name> <dir> SOURCES <file>... [USES <name>...])
function(velmaron_library_folder name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;USES")
  get_property(layers GLOBAL PROPERTY VELMARON_LAYERS)
  set(updated)
  foreach(layer ${layers})
    string(REPLACE "|" ";" fields "${layer}")
    list(GET fields 0 layer_name)
    if(layer_name STREQUAL name)
      list(GET fields 1 folders)
      list(GET fields 2 sealed)
      list(GET fields 3 uses)
      string(REPLACE ";" "," more "${arg_USES}")
      set(layer "${name}|${folders}|${sealed},${folder}|${uses},${more}")
    endif()
    list(APPEND updated "${layer}")
  endforeach()
  set_property(GLOBAL PROPERTY VELMARON_LAYERS "${updated}")
  target_sources(velmaron_${name} PRIVATE ${arg_SOURCES})
  foreach(used ${arg_USES})
    target_link_libraries(velmaron_${name} PUBLIC velmaron_${used})
  endforeach()
endfunction()

function(velmaron_check_layers)
  get_property(layers GLOBAL PROPERTY VELMARON_LAYERS)
  set(table "${CMAKE_BINARY_DIR}/velmaron_layers.txt")
  string(REPLACE ";" "\n" text "${layers}")
  file(WRITE "${table}.in" "${text}\n")
  configure_file("${table}.in" "${table}" COPYONLY)
  set(sources)
  foreach(layer ${layers})
    string(REPLACE "|" ";" fields "${layer}")
    list(GET fields 1 folders)
    list(GET fields 2 sealed)
    string(REPLACE "," ";" folders "${folders},${sealed}")
    foreach(folder ${folders})
      file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
      list(APPEND sources ${found})
    endforeach()
  endforeach()
  set(stamp "${CMAKE_BINARY_DIR}/velmaron_layers.stamp")
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DTABLE=${table} -DSTAMP=${stamp}
                             -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
                     DEPENDS ${sources} ${table} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
                     COMMENT "Checking that every include keeps to the layers" VERBATIM)
  add_custom_target(velmaron_layers ALL DEPENDS ${stamp})
endfunction()
