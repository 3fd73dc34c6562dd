# Build speed: unity (jumbo) builds, precompiled headers and a fast linker. The test command
# builds the whole tree under two sanitizers on machines that may have two cores, so every
# header parsed once instead of once per file counts. docs/building.md says how to switch each
# off when debugging one file.

# Unity builds: each library and test program compiles its sources in batches, one compiler
# run per batch. Sources are unity-safe: no two files of one target define the same name with
# internal linkage, and no file has a using-directive at namespace scope (a structure test checks
# both). Turn off with -DCMAKE_UNITY_BUILD=OFF; one file leaves its batch with the source
# property SKIP_UNITY_BUILD_INCLUSION.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# In a batch every source is an included file, so GCC takes a type of a file's anonymous
# namespace used by a member template of a header's class for a header's mistake.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()

# Precompiled headers: the standard library headers most files include, and per layer the Qt or
# GoogleTest headers. Off with -DQNTR_PCH=OFF.
option(QNTR_PCH "Precompile the standard, Qt and GoogleTest headers" ON)

set(QNTR_PCH_STANDARD_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstring> <functional> <memory>
  <new> <optional> <span> <string> <string_view> <utility> <vector>)

# qntr_precompile(target [extra headers...]): the standard headers and the given ones.
function(qntr_precompile target)
  if(QNTR_PCH)
    target_precompile_headers(${target} PRIVATE ${QNTR_PCH_STANDARD_HEADERS} ${ARGN})
  endif()
endfunction()

# A faster linker: mold when installed (the test build links some thirty programs, each with
# the whole sanitized library), else the compiler's default.
find_program(QNTR_MOLD mold)
if(QNTR_MOLD AND NOT QNTR_FUZZ)
  add_link_options(-fuse-ld=mold)
endif()
