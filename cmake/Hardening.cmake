# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): position-independent executables, read-only relocations
# bound at start, a stack protector and the checked variants of the string
# and memory functions, so the binaries we ship are as hard to exploit as the
# distribution's own; stack clash protection as newer releases add it.
# Control-flow protection is left out: the C runtime objects every program
# links lack its marker, so the linker would drop it from ours anyway.
# Included before any target is defined.
option(KAVEL_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
# AddressSanitizer replaces the functions _FORTIFY_SOURCE would check, so the
# sanitizer build leaves it out.
option(KAVEL_FORTIFY_SOURCE "Compile with _FORTIFY_SOURCE=2 where the build optimises" ON)

if(KAVEL_HARDENING)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  if(KAVEL_FORTIFY_SOURCE)
    # The checks need the optimiser; without it glibc warns and checks nothing.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
endif()
