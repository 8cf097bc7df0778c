# The hardening a Debian package build gets from dpkg-buildflags, for every
# optimised build on an ELF platform, so that an upstream build is as hard to
# exploit as a distribution's: fortified libc calls, format-string checks,
# stack protector, a position-independent executable, and a read-only
# relocation table resolved at start-up (full RELRO, "bindnow").
#
# A Debian package build turns this off (debian/rules) and takes the same
# flags from dpkg-buildflags. Off for the sanitizer and fuzzer builds, whose
# run-time checks cover the same ground and which _FORTIFY_SOURCE would
# partly hide from them.

option(VELMARON_HARDEN "Hardening compiler and linker flags for optimised builds" ON)

if(VELMARON_HARDEN AND NOT WIN32 AND NOT APPLE AND NOT VELMARON_SANITIZE AND NOT VELMARON_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  set(velmaron_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # glibc only fortifies when optimising, and warns about the macro otherwise;
  # the -U keeps a compiler that already defines it from warning about a
  # redefinition. A level the builder gives in CXXFLAGS (=3, say) stands.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" velmaron_build_type)
  if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${velmaron_build_type}}" MATCHES "-D *_FORTIFY_SOURCE")
    add_compile_options("$<${velmaron_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  # dpkg-buildflags' format hardening too, and the linker flags in its
  # spelling, so that blhc reads this build's log as it reads a package's.
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
