# Run by CPack once it has made a package (CPACK_POST_BUILD_SCRIPTS), at the
# version it made it, before it copies the package from its staging folder
# to the packages' (CPACK_PACKAGE_DIRECTORY): what follows from each package,
# made beside it there, so that one package command makes all of a tree's
# packages at any version.
#   the ZIP  the installer of its files (make-msi.cmake)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "([^/]*)\\.zip$")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DVERSION=${CPACK_PACKAGE_VERSION}
              "-DSTAGE=${CPACK_TOPLEVEL_DIRECTORY}/msi" "-DZIP=${package}"
              "-DOUTPUT=${CPACK_PACKAGE_DIRECTORY}/${CMAKE_MATCH_1}.msi" ${CPACK_CATALOGO_MSI_ARGUMENTS}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
