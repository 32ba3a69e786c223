# Shared compile settings. Every target of ours links velto_options.
add_library(velto_options INTERFACE)
target_compile_options(velto_options INTERFACE -Wall -Wextra)
target_compile_definitions(velto_options INTERFACE VELTO_MODULE_ID="${VELTO_MODULE_ID}")

# DSP code keeps the exact single/double precision steps of the design: no
# contraction into fused multiply-adds and never fast-math.
add_library(velto_dsp_options INTERFACE)
target_compile_options(velto_dsp_options INTERFACE -ffp-contract=off -fno-fast-math)
target_link_libraries(velto_dsp_options INTERFACE velto_options)

if(VELTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELTO_TSAN)
  add_compile_options(-fsanitize=thread -g)
  add_link_options(-fsanitize=thread)
endif()

# Rebuilds after a clean clone or a branch switch reuse earlier compiles.
find_program(VELTO_CCACHE ccache)
if(VELTO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VELTO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELTO_CCACHE})
endif()
