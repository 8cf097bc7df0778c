# The same commit gives the same velmaron.exe, byte for byte, in whatever
# folder it is built: the linker writes no time into the PE header (which also
# leaves its checksum constant), and no path of the build machine gets into
# the code.
target_link_options(velmaron PRIVATE -Wl,--no-insert-timestamp)
get_property(velmaron_layers GLOBAL PROPERTY VELMARON_LAYERS)
set(velmaron_targets velmaron)
foreach(layer ${velmaron_layers})
  string(REGEX REPLACE "\\|.*" "" layer_name "${layer}")
  list(APPEND velmaron_targets velmaron_${layer_name})
endforeach()
foreach(target ${velmaron_targets})
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                                           -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endforeach()
