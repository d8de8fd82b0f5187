# Reads a built module library and checks its binary interface.
#
#   cmake -DCHECK=<elf-exports|pe-exports|pe-imports> -DTOOL=<nm or objdump>
#         -DFILE=<library> [-DHOST_DLL=<file name>] [-DOPTIONAL=ON] -P check_module_binary.cmake
#
#   elf-exports  the defined dynamic symbols of a Linux shared object (nm -D)
#                are exactly the eight entry points
#   pe-exports   the export table of a Windows DLL (objdump -p) names exactly
#                the eight entry points
#   pe-imports   the DLL imports only from Windows system DLLs and from the
#                stand-in host's library (HOST_DLL, by default standin_host.dll),
#                and from the latter for certain
#
# With OPTIONAL a missing FILE is reported as "SKIPPED: ..." and passes.

set(entry_points ovcConsumeKey ovcExit ovcInit ovcLoadStateEx ovcPostCreation ovcSaveState ovcSetClassCaps
                 ovcTimestep)

# DLLs of Windows itself (and of its C runtime) that a module may import from.
set(system_dll_regex "^(kernel32|user32|advapi32|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
if(NOT DEFINED HOST_DLL)
  set(HOST_DLL standin_host.dll)
endif()
string(TOLOWER "${HOST_DLL}" host_dll)

foreach(required CHECK TOOL FILE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_module_binary.cmake: -D${required}=... is missing")
  endif()
endforeach()

if(NOT EXISTS "${FILE}")
  if(OPTIONAL)
    message("SKIPPED: ${FILE} has not been built")
    return()
  endif()
  message(FATAL_ERROR "${FILE} does not exist")
endif()

function(run_tool output)
  execute_process(COMMAND ${TOOL} ${ARGN} "${FILE}" OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${ARGN} ${FILE} failed (${status}): ${errors}")
  endif()
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${output} "${lines}" PARENT_SCOPE)
endfunction()

function(expect_entry_points names what)
  list(SORT names)
  list(REMOVE_DUPLICATES names)
  set(expected ${entry_points})
  list(SORT expected)
  if(NOT names STREQUAL expected)
    set(extra ${names})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    if(names)
      list(REMOVE_ITEM missing ${names})
    endif()
    message(FATAL_ERROR "${FILE}: ${what}: not exactly the eight entry points\n"
                        "  missing: ${missing}\n  not expected: ${extra}")
  endif()
  list(LENGTH names count)
  message("${FILE}: ${what}: ${count} names, the entry points")
endfunction()

if(CHECK STREQUAL "elf-exports")
  run_tool(lines -D --defined-only)
  set(names)
  foreach(line IN LISTS lines)
    # "<address> <type> <name>[@version]"
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  expect_entry_points("${names}" "the defined dynamic symbols")

elseif(CHECK STREQUAL "pe-exports")
  run_tool(lines -p)
  set(names)
  set(in_table FALSE)
  set(seen_table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
      set(seen_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] +([^ ]+)$")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(in_table)
      set(in_table FALSE)
    endif()
  endforeach()
  if(NOT seen_table)
    message(FATAL_ERROR "${FILE}: no export name table in the output of ${TOOL} -p")
  endif()
  expect_entry_points("${names}" "the export name table")

elseif(CHECK STREQUAL "pe-imports")
  run_tool(lines -p)
  set(dlls)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: +(.+)$")
      string(STRIP "${CMAKE_MATCH_1}" dll)
      list(APPEND dlls "${dll}")
    endif()
  endforeach()
  set(not_allowed)
  set(imports_host FALSE)
  foreach(dll IN LISTS dlls)
    string(TOLOWER "${dll}" lower)
    if(lower STREQUAL host_dll)
      set(imports_host TRUE)
    elseif(NOT lower MATCHES "${system_dll_regex}")
      list(APPEND not_allowed "${dll}")
    endif()
  endforeach()
  if(not_allowed)
    message(FATAL_ERROR "${FILE} imports from DLLs that are neither Windows' nor the host's: ${not_allowed}\n"
                        "  all imports: ${dlls}")
  endif()
  if(NOT imports_host)
    message(FATAL_ERROR "${FILE} does not import from ${HOST_DLL}; imports: ${dlls}")
  endif()
  message("${FILE} imports from: ${dlls}")

else()
  message(FATAL_ERROR "check_module_binary.cmake: unknown CHECK ${CHECK}")
endif()
