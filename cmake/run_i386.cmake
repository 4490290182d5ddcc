# How a Linux i686 build's programs run on this machine, decided once: natively
# where the kernel runs 32-bit x86 code, otherwise under qemu-i386 through
# cmake/run_i386.sh. Some kernels refuse 32-bit code ("IA-32 emulation off").
# VELMORA_I386_EMULATION=ON takes the qemu path even where the kernel would run
# them, so that path can be tried on any machine.
#
# Sets VELMORA_EMULATED (ON/OFF), VELMORA_I386_NATIVE (whether the kernel runs
# 32-bit code, which programs not started through the launcher, valgrind's
# among them, still do), VELMORA_TEST_LAUNCHER (the prefix for a test command
# that is not itself one of this build's programs, such as a script that starts
# them; empty when they run natively) and CMAKE_CROSSCOMPILING_EMULATOR.

option(VELMORA_I386_EMULATION
       "Run the i686 programs and tests under qemu-i386 even where the kernel runs 32-bit code" OFF)

set(probe ${CMAKE_BINARY_DIR}/i386-probe)
file(MAKE_DIRECTORY ${probe})
file(WRITE ${probe}/exit42.c "int main(void) { return 42; }\n")
separate_arguments(flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
execute_process(COMMAND ${CMAKE_C_COMPILER} ${flags} exit42.c -o exit42
                WORKING_DIRECTORY ${probe} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "cannot build a 32-bit program (Debian: g++-multilib)")
endif()

set(launcher ${PROJECT_SOURCE_DIR}/cmake/run_i386.sh)
execute_process(COMMAND ${probe}/exit42 RESULT_VARIABLE native OUTPUT_QUIET ERROR_QUIET)
if(native EQUAL 42)
  set(VELMORA_I386_NATIVE ON)
else()
  set(VELMORA_I386_NATIVE OFF)
endif()
if(VELMORA_I386_NATIVE AND NOT VELMORA_I386_EMULATION)
  set(VELMORA_EMULATED OFF)
  set(VELMORA_TEST_LAUNCHER "")
  set(how "natively: this kernel runs 32-bit x86 code")
else()
  if(VELMORA_I386_NATIVE)
    set(why_emulated "VELMORA_I386_EMULATION is ON (this kernel would run them natively)")
  else()
    set(why_emulated "this kernel refuses 32-bit x86 code")
  endif()
  # The private binfmt_misc entry comes before the kernel's own ELF loader, so
  # on a kernel that runs 32-bit code too the programs run under qemu.
  execute_process(COMMAND ${launcher} ${probe}/exit42 RESULT_VARIABLE emulated ERROR_VARIABLE why)
  if(NOT emulated EQUAL 42)
    message(FATAL_ERROR "${why_emulated}, and qemu-i386 in a private binfmt_misc does not run "
                        "32-bit x86 code (Debian: qemu-user; the kernel must allow a user namespace "
                        "to mount binfmt_misc): ${why}")
  endif()
  set(VELMORA_EMULATED ON)
  set(VELMORA_TEST_LAUNCHER ${launcher})
  set(how "under qemu-i386 (emulated): ${why_emulated}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_TEST_LAUNCHER})
message(STATUS "The i686 programs and tests run ${how}")
file(WRITE ${CMAKE_BINARY_DIR}/i386-probe.txt "${how}\n")
