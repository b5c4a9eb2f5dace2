# cmake --install: the program in bin/, its manual page in share/man/man1/ and the Italian one in
# share/man/it/man1/ (where man -L it looks), the README and the licence in share/doc/quintoravela/. CPack makes a .tar.gz and a .deb on Linux, a .zip for
# Windows, a .tar.gz for macOS.
include(GNUInstallDirs)
if(QV_MACOS_UNIVERSAL)
  install(PROGRAMS ${QV_UNIVERSAL_PROGRAM} DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  install(TARGETS quintoravela RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/quintoravela.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/it/quintoravela.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)
else()
  # As a distribution installs them: the manual page and the changelog compressed (gzip -9n, so
  # the same sources give the same bytes), and the licence as a machine-readable copyright file.
  set(packaging_files ${PROJECT_BINARY_DIR}/packaging)
  foreach(name quintoravela.1 it/quintoravela.1 changelog)
    get_filename_component(folder ${packaging_files}/${name} DIRECTORY)
    add_custom_command(OUTPUT ${packaging_files}/${name}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND sh -c [[gzip -9nc "$1" > "$2"]] sh ${PROJECT_SOURCE_DIR}/doc/${name} ${packaging_files}/${name}.gz
                       DEPENDS ${PROJECT_SOURCE_DIR}/doc/${name} VERBATIM)
  endforeach()
  add_custom_target(compressed_documents ALL DEPENDS ${packaging_files}/quintoravela.1.gz
                                                     ${packaging_files}/it/quintoravela.1.gz ${packaging_files}/changelog.gz)
  install(FILES ${packaging_files}/quintoravela.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging_files}/it/quintoravela.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)
  install(FILES ${packaging_files}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence_text}")
  set(copyright_text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
  string(APPEND copyright_text "Upstream-Name: quintoravela\n\nFiles: *\nCopyright: ${CMAKE_MATCH_1}\nLicense: Expat\n")
  # The licence's own text, each line indented and a blank line as " ."
  string(REGEX REPLACE "\n+$" "" licence_text "${licence_text}")
  string(REPLACE "\n" "\n " licence_text " ${licence_text}")
  string(REPLACE "\n \n" "\n .\n" licence_text "${licence_text}")
  string(APPEND copyright_text "${licence_text}\n")
  file(CONFIGURE OUTPUT ${packaging_files}/copyright CONTENT "${copyright_text}" @ONLY)
  install(FILES ${packaging_files}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME quintoravela)
set(CPACK_PACKAGE_VENDOR "The Quintoravela developers")
# No contact address yet (the README says so): lintian's malformed-contact is expected.
set(CPACK_PACKAGE_CONTACT "The Quintoravela developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Factors an integer quadratic trinomial into two linear factors")
# The .deb's long description: lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "An interactive text-console tool, and a command for scripts, that finds every\n"
       "way of writing a*x^2+b*x+c with integer coefficients as a product of two linear\n"
       "factors with integer coefficients.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# The arm64 macOS program carries the signature that zig's linker gave it, which Apple Silicon
# requires; stripping it afterwards would change the signed bytes.
if(NOT APPLE)
  set(CPACK_STRIP_FILES ON)
endif()
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
elseif(APPLE)
  set(CPACK_GENERATOR TGZ)
  if(QV_MACOS_UNIVERSAL)
    set(CPACK_SYSTEM_NAME macos-universal)
  else()
    set(CPACK_SYSTEM_NAME macos-${CMAKE_SYSTEM_PROCESSOR})
  endif()
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  # The C and C++ run-times the program links, with the versions it needs, from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
