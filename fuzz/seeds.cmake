# Every fuzz target built with the tests' compiler and fuzz/seeds_main.cc in
# place of libFuzzer, and run over its seeds in fuzz/corpus/<name> as a test
# (fuzz.<name>): a target that a changed prompt or dialogue breaks fails in
# the test suite, not at its first fuzz run. Three targets take their bytes
# through clang's FuzzedDataProvider.h, a header of its own: it is looked
# for where Debian's clang runtime puts it (scripts/deps.sh fuzz installs it).
file(GLOB QUELBIX_FUZZ_DATA_PROVIDER /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h)
if(NOT QUELBIX_FUZZ_DATA_PROVIDER)
  message(STATUS "Fuzz seed tests skipped: FuzzedDataProvider.h not found (scripts/deps.sh fuzz installs it)")
  return()
endif()
list(GET QUELBIX_FUZZ_DATA_PROVIDER -1 QUELBIX_FUZZ_DATA_PROVIDER)
# The header alone, not the rest of clang's own headers beside it.
configure_file(${QUELBIX_FUZZ_DATA_PROVIDER} ${CMAKE_BINARY_DIR}/fuzz-seeds/include/fuzzer/FuzzedDataProvider.h COPYONLY)

file(GLOB QUELBIX_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cc)
foreach(source ${QUELBIX_FUZZ_TARGETS})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" corpus ${name})
  add_executable(${name}_seeds ${source} ${CMAKE_SOURCE_DIR}/fuzz/seeds_main.cc)
  target_include_directories(${name}_seeds SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/fuzz-seeds/include)
  target_link_libraries(${name}_seeds PRIVATE quelbix_test_support)
  set_target_properties(${name}_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-seeds)
  add_test(NAME fuzz.${corpus} COMMAND ${name}_seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${corpus})
  set_tests_properties(fuzz.${corpus} PROPERTIES TIMEOUT 120)
endforeach()
