# cmake --install: the program in bin/, its manual page in share/man/man1/, the README and the
# licence in share/doc/quintoravela/. CPack makes a .tar.gz and a .deb on Linux, a .zip for
# Windows.
include(GNUInstallDirs)
install(TARGETS quintoravela RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/quintoravela.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quintoravela)
set(CPACK_PACKAGE_VENDOR "The Quintoravela developers")
set(CPACK_PACKAGE_CONTACT "The Quintoravela developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Factors an integer quadratic trinomial into two linear factors")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "An interactive text-console tool, and a command for scripts, that finds every way of writing "
       "a*x^2+b*x+c with integer coefficients as a product of two linear factors with integer coefficients.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  # The C and C++ run-times the program links, with the versions it needs, from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
