# The version resource and the application manifest of velmaron.exe.
#
# Both are generated from the project version, so that Explorer's properties,
# Get-Item and the loader see the same version as `velmaron /?`. The manifest
# declares the Windows versions the program was written for (7 to 11), which
# keeps the compatibility shims away, and asInvoker, which keeps the installer
# detection from asking for elevation.

enable_language(RC)

set(velmaron_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/version_info.h.in
               ${velmaron_generated}/version_info.h @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/velmaron.exe.manifest.in
               ${velmaron_generated}/velmaron.exe.manifest @ONLY)

target_sources(velmaron PRIVATE platform/win32/velmaron.rc)
# windres looks for the files an .rc names in its include directories too.
target_include_directories(velmaron PRIVATE ${velmaron_generated})
set_property(SOURCE platform/win32/velmaron.rc APPEND PROPERTY OBJECT_DEPENDS
             ${velmaron_generated}/version_info.h ${velmaron_generated}/velmaron.exe.manifest)
