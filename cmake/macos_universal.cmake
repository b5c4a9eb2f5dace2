# The universal macOS program: this project built a second time for the other Mac processor (an
# external project with the same sources, options and toolchain), and the two programs joined
# into one by llvm-lipo from Debian's LLVM. The second build's own tests run with this one's.
if(NOT QV_MACOS_ARCH)
  message(FATAL_ERROR "QV_MACOS_UNIVERSAL needs the zig cross build (cmake/macos.cmake)")
endif()
find_program(QV_LIPO NAMES llvm-lipo llvm-lipo-14 PATHS /usr/lib/llvm-14/bin REQUIRED)
include(ExternalProject)

if(QV_MACOS_ARCH STREQUAL arm64)
  set(other_arch x86_64)
else()
  set(other_arch arm64)
endif()
set(other_build ${CMAKE_BINARY_DIR}/${other_arch})
set(other_program ${other_build}/src/quintoravela)
ExternalProject_Add(quintoravela_${other_arch}
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${other_build}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DQV_MACOS_ARCH=${other_arch}
             -DQV_ZIG=${QV_ZIG} -DQV_ZIG_CACHE=${QV_ZIG_CACHE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DQV_TESTS=${QV_TESTS} -DQV_BENCH=OFF -DQV_REQUIRE_TESTS=${QV_REQUIRE_TESTS}
  BUILD_ALWAYS ON  # its own build decides what is out of date
  BUILD_BYPRODUCTS ${other_program}
  INSTALL_COMMAND "")

set(QV_UNIVERSAL_PROGRAM ${CMAKE_BINARY_DIR}/universal/quintoravela)
add_custom_command(OUTPUT ${QV_UNIVERSAL_PROGRAM}
  COMMAND ${QV_LIPO} -create $<TARGET_FILE:quintoravela> ${other_program} -output ${QV_UNIVERSAL_PROGRAM}
  DEPENDS quintoravela ${other_program}
  COMMENT "Joining the arm64 and x86_64 programs into one")
add_custom_target(quintoravela_universal ALL DEPENDS ${QV_UNIVERSAL_PROGRAM})

if(QV_TESTS)
  enable_testing()
  # What `file` says of it names the two processors in either order.
  string(CONCAT universal_file_format "^Mach-O universal binary with 2 architectures: .*Mach-O 64-bit "
         "(arm64 executable.*Mach-O 64-bit x86_64|x86_64 executable.*Mach-O 64-bit arm64) executable")
  add_test(NAME file_format.quintoravela_universal COMMAND file -b ${QV_UNIVERSAL_PROGRAM})
  set_tests_properties(file_format.quintoravela_universal PROPERTIES PASS_REGULAR_EXPRESSION "${universal_file_format}")
  add_test(NAME ${other_arch} COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${other_build} --output-on-failure)
endif()
