# Helpers shared by the libraries' build files.

# tavrin_static_library(NAME DIR [DIR...] LINKS ...)
# A static library built from every .cpp below the given source folders.
function(tavrin_static_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A layer whose sources have not landed yet still has to be a library.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "// no sources yet\n")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# tavrin_test(NAME DIR LINKS ...)
# One GoogleTest executable from every .cpp in DIR, registered with CTest.
# Folders without test sources are skipped, so a library can grow its tests
# one area at a time.
function(tavrin_test name dir)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # testing/support holds helpers that several test folders share.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/testing/support)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TAVRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVRIN_BINARY_DIR="${PROJECT_BINARY_DIR}"
    SAMTOOLS_EXECUTABLE="${SAMTOOLS_EXECUTABLE}"
    XMLLINT_EXECUTABLE="${XMLLINT_EXECUTABLE}"
    DOT_EXECUTABLE="${DOT_EXECUTABLE}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
