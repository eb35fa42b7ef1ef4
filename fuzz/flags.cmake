# Compiler flags of a fuzz build (-DNORVALE_FUZZ=ON), included by the top-level
# CMakeLists.txt before any library is defined: every library gets libFuzzer's
# coverage instrumentation (fuzzer-no-link) and the address and undefined
# behaviour checks; only the fuzz programs link libFuzzer itself (fuzz/).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "NORVALE_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++, "
                      "or run scripts/fuzz.sh")
endif()
if(NOT NORVALE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "NORVALE_FUZZ brings its own sanitizers; leave NORVALE_SANITIZE empty")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
