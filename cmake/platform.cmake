# Platform settings for every target: floating point, and on Windows the
# GCC runtime.

# No fused multiply-add contraction anywhere, so that the native build and
# the Windows build (whose toolchain file also sets SSE2 doubles) compute the
# same doubles from the same source.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_FLAGS MATCHES "-ffp-contract=")
  add_compile_options(-ffp-contract=off)
endif()

# ruv_static_gcc_runtime(<target>)
#   Links the GCC runtime (libgcc, libstdc++, winpthread) into a Windows
#   DLL or program, so that it imports Windows system DLLs and the project's
#   own DLLs only. No effect on other platforms.
function(ruv_static_gcc_runtime target)
  if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # -static makes the driver pick the static archives of its own runtime,
    # winpthread included; import libraries of DLLs (Windows', and the ones
    # given by full path, like the host library's) are still linked as such.
    # A DLL linked so must not throw: its static unwinder would not find its
    # own tables in a process that has the shared libgcc loaded.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# Everything else on Windows (the host library, ruv-fly.exe, the tests) links
# the GCC runtime dynamically: its DLLs go beside the programs, at the top of
# the build folder, where Windows (and wine) look first.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(RUV_MINGW_RUNTIME_DLLS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  foreach(dll IN LISTS RUV_MINGW_RUNTIME_DLLS)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    file(REAL_PATH "${dll_path}" dll_path)
    configure_file(${dll_path} ${CMAKE_BINARY_DIR}/${dll} COPYONLY)
  endforeach()
endif()

# Windows DLLs are named as on Windows, without MinGW's "lib" prefix:
# standin_host.dll (its import library stays libstandin_host.dll.a).
if(WIN32)
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
endif()
