# The installed packager, one relocatable folder:
#   bin/qov-pack (qov-pack.exe from a Windows build), the packager's jar
#     packaged by itself, and lib/qov-pack.jar, the same for java -jar
#   share/qov/launchers/<target>/qov, qov.exe, qovw.exe
# Both find the launchers relative to their own path. A build tree holds
# the launchers of its own target only; those of the others come from their
# presets' build trees beside it (QOV_TARGET_BUILDS), so build those first.
if(WIN32)
  set(own_launchers qov qovw)
else()
  set(own_launchers qov)
endif()
set(QOV_INSTALL_TARGETS linux-x86_64 windows-x86 windows-x64 CACHE STRING
    "Targets whose launchers the installed packager carries")
cmake_path(GET CMAKE_BINARY_DIR PARENT_PATH builds)
set(QOV_TARGET_BUILDS ${builds} CACHE PATH "Where the other targets' build trees are, one folder per target")

set(launchers share/qov/launchers)
install(PROGRAMS ${QOV_PACK} DESTINATION bin)
install(FILES ${QOV_PACK_JAR} DESTINATION lib)
foreach(target IN LISTS QOV_INSTALL_TARGETS)
  if(target STREQUAL QOV_TARGET)
    install(TARGETS ${own_launchers} DESTINATION ${launchers}/${target})
  elseif(target MATCHES "^windows-")
    install(PROGRAMS ${QOV_TARGET_BUILDS}/${target}/launcher/qov.exe ${QOV_TARGET_BUILDS}/${target}/launcher/qovw.exe
            DESTINATION ${launchers}/${target})
  else()
    install(PROGRAMS ${QOV_TARGET_BUILDS}/${target}/launcher/qov DESTINATION ${launchers}/${target})
  endif()
endforeach()

# The release archive of that folder: qov-VERSION-TARGET.tar.gz, or .zip
# from a Windows build.
set(CPACK_PACKAGE_NAME qov)
set(CPACK_PACKAGE_FILE_NAME qov-${PROJECT_VERSION}-${QOV_TARGET})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
