# Per-target compiler settings shared by every target of the project.
function(zarn_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZARN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
