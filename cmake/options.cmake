# korvanel_options: what every target of ours builds with. Warnings on,
# sanitizers when asked; third-party code keeps its own flags.
# KORVANEL_INCLUDE_ROOT is the checkout whose folders `#include "http/..."`
# finds (the benchmarks may point it at another commit's).
if(NOT DEFINED KORVANEL_INCLUDE_ROOT)
    set(KORVANEL_INCLUDE_ROOT ${CMAKE_SOURCE_DIR})
endif()
add_library(korvanel_options INTERFACE)
target_compile_options(korvanel_options INTERFACE -Wall -Wextra)
target_include_directories(korvanel_options INTERFACE ${KORVANEL_INCLUDE_ROOT})
if(WIN32)
    # Windows 7 API level for Asio; link everything statically so the exe
    # imports system DLLs only.
    target_compile_definitions(korvanel_options INTERFACE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN)
    target_link_options(korvanel_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(KORVANEL_SANITIZE)
    target_compile_options(korvanel_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(korvanel_options INTERFACE -fsanitize=address,undefined)
endif()
