# Warnings for our own targets only; third-party code keeps its own flags.
function(vex_target_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${VEX_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                             $<$<BOOL:${VEX_WERROR}>:-Werror>)
  endif()
endfunction()
