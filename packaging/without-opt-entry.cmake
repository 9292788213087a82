# Run by CPack after it made the package: takes the entry of /opt itself out
# of the package's data. No package owns /opt (base-files makes it, and the
# preinst where it is missing); a package that ships it has dpkg try to
# remove /opt on every removal and warn that it is not empty.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(work ${deb}.parts)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ar x ${deb} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB data RELATIVE ${work} ${work}/data.tar*)
  string(REGEX REPLACE "^data\\.tar\\.?" "" compression "${data}")
  set(unpack_gz gzip -d)
  set(pack_gz gzip -9n)
  set(unpack_xz xz -d)
  set(pack_xz xz)
  set(unpack_zst zstd -q -d --rm)
  set(pack_zst zstd -q --rm)
  if(compression)
    execute_process(COMMAND ${unpack_${compression}} ${data} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  # GNU tar deletes more than asked from an archive of another record size
  # unless it reads block by block; the listing proves it did not.
  execute_process(COMMAND tar -tvf data.tar WORKING_DIRECTORY ${work} OUTPUT_VARIABLE before COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar --delete --no-recursion --blocking-factor=1 -f data.tar ./opt/ WORKING_DIRECTORY ${work}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar -tvf data.tar WORKING_DIRECTORY ${work} OUTPUT_VARIABLE after COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "[^\n]* \\./opt/\n" "" expected "${before}")
  if(NOT after STREQUAL expected OR after STREQUAL before)
    message(FATAL_ERROR "taking ./opt/ out of ${deb} changed more than that entry")
  endif()
  if(compression)
    execute_process(COMMAND ${pack_${compression}} data.tar WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(GLOB control RELATIVE ${work} ${work}/control.tar*)
  file(REMOVE ${deb})
  execute_process(COMMAND ar rcD ${deb} debian-binary ${control} ${data} WORKING_DIRECTORY ${work}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${work})
endforeach()
