# kavlorn_program_command(VAR TARGET): what a test script runs to start
# TARGET: its file, or, when cross-built, a launcher beside the test that
# starts it under the toolchain's emulator (qemu-user, Wine).
function(kavlorn_program_command var target)
  set(program $<TARGET_FILE:${target}>)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(launcher ${CMAKE_CURRENT_BINARY_DIR}/${target}_launcher)
    file(GENERATE OUTPUT ${launcher}
         CONTENT "#!/bin/sh\nexec ${emulator} ${program} \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(program ${launcher})
  endif()
  set(${var} ${program} PARENT_SCOPE)
endfunction()
