# Per-target compiler settings shared by every target of the project.

# Debian's hardening (what dpkg-buildflags gives with hardening=+all): position-independent
# executables, a stack protector, format checks, the C library's fortified calls where the
# optimiser knows the sizes (so not in Debug builds), and relocations made read-only and bound
# at load time.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

function(zarn_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat -Werror=format-security
                                           "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
  if(ZARN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
