# Where `make install` and the package put the program. The executable lives in its own folder under
# lib/, with everything it reads from its program folder beside it; bin/ holds a relative link to it.
include(GNUInstallDirs)
set(TESSEL_PROGRAM_DIR lib/tesselbackup)
set(TESSEL_DESKTOP_ID com.quorlansoftware.TesselBackup)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# tessel_program_folder_install([FILES ...] [DIRECTORIES ...])
# Installs files and folders the program looks for beside itself (its program folder) into
# ${TESSEL_PROGRAM_DIR}, beside the installed executable. Call it from any CMakeLists.txt.
function(tessel_program_folder_install)
  cmake_parse_arguments(ARG "" "" "FILES;DIRECTORIES" ${ARGN})
  if(ARG_FILES)
    install(FILES ${ARG_FILES} DESTINATION ${TESSEL_PROGRAM_DIR})
  endif()
  if(ARG_DIRECTORIES)
    install(DIRECTORY ${ARG_DIRECTORIES} DESTINATION ${TESSEL_PROGRAM_DIR})
  endif()
endfunction()
