# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all): fortified C library
# calls, a stack protector, position-independent executables and relocation tables that are read-only
# for the whole run. The modules and the program link tessel_hardening privately; the tests do not,
# since fortification there would only turn checked-by-hand calls in fixtures into warnings. Left out of
# the sanitizer and fuzzing builds, which bring their own instrumentation, and fortification out of
# unoptimised builds, where it does nothing but warn.
include(CheckPIESupported)

add_library(tessel_hardening INTERFACE)
if(NOT TESSEL_SANITIZE AND NOT TESSEL_TSAN AND NOT TESSEL_FUZZ)
  target_compile_options(tessel_hardening INTERFACE
    -fstack-protector-strong
    -Wformat -Werror=format-security
    # A compiler that already defines it (some distributions' do) would warn about a second definition.
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  target_link_options(tessel_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
