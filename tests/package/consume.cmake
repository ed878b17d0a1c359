# Builds a project the way a game's own build meets the package, then runs
# its program:
#   cmake -DSOURCE=<project> -DBINARY=<build dir> -DGENERATOR=<gen> -DCXX=<compiler>
#         [-DPACKAGE_SOURCE=<package tree> | -DPREFIX=<installed tree>]
#         [-DINSTALL=<prefix>] [-DRUN=<program>] [-DNOT_BUILT=<path>,<path>...] -P consume.cmake
# With PACKAGE_SOURCE the project pulls the package in with add_subdirectory;
# with PREFIX it finds it installed there. Everything it builds (with
# add_subdirectory the package's sources too) is built with -Wall -Wextra
# -Werror, and the package's headers count as its own, not as system headers
# whose warnings a compiler hides.
# With INSTALL the package itself is built (only its libraries) and installed
# into a fresh INSTALL prefix. NOT_BUILT names what the build must not have
# made, relative to BINARY.
foreach(v SOURCE BINARY GENERATOR CXX)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "consume.cmake needs -D${v}=...")
  endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX})
# The package's own project enables C as well.
if(DEFINED CC AND (DEFINED INSTALL OR DEFINED PACKAGE_SOURCE))
  list(APPEND configure -DCMAKE_C_COMPILER=${CC})
endif()
if(DEFINED INSTALL)
  list(APPEND configure -DKIV_TESTS=OFF -DKIV_SDL=OFF -DKIV_GAME=OFF)
else()
  list(APPEND configure "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror" -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON)
endif()
if(DEFINED PACKAGE_SOURCE)
  list(APPEND configure -DKIVELO_SOURCE_DIR=${PACKAGE_SOURCE})
endif()
if(DEFINED PREFIX)
  list(APPEND configure -DCMAKE_PREFIX_PATH=${PREFIX})
endif()

execute_process(COMMAND ${configure} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "," ";" not_built "${NOT_BUILT}")
foreach(path ${not_built})
  if(EXISTS ${BINARY}/${path})
    message(FATAL_ERROR "The build made ${path}, which the project does not link")
  endif()
endforeach()
if(DEFINED INSTALL)
  file(REMOVE_RECURSE ${INSTALL})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY} --prefix ${INSTALL} COMMAND_ERROR_IS_FATAL ANY)
endif()
if(DEFINED RUN)
  execute_process(COMMAND ${BINARY}/${RUN} COMMAND_ERROR_IS_FATAL ANY)
endif()
