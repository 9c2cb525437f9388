# Removes what the last install put on the system: the files listed in
# install_manifest.txt (below $DESTDIR when it is set) and those an older
# install left under names no longer used (SKYVEX_OLD_FILES), then the
# program's own data folder SKYVEX_DATA_DIR once it is empty. Run by
# `make uninstall`.
set(manifest ${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt)
if(NOT EXISTS ${manifest})
  message(FATAL_ERROR "nothing to uninstall: ${manifest} is missing (run make install first)")
endif()
file(STRINGS ${manifest} files)
foreach(f ${files} ${SKYVEX_OLD_FILES})
  set(path "$ENV{DESTDIR}${f}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
foreach(dir ${SKYVEX_DATA_DIR}/system ${SKYVEX_DATA_DIR})
  set(path "$ENV{DESTDIR}${dir}")
  file(GLOB left "${path}/*")
  if(IS_DIRECTORY "${path}" AND NOT left)
    message(STATUS "Removing: ${path}")
    file(REMOVE_RECURSE "${path}")
  endif()
endforeach()
