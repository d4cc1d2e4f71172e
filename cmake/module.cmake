# qt_module(NAME DEPS...): a library from NAME/*.cpp and, when NAME holds
# *_test.cpp files, one test binary NAME_tests registered with CTest.
# Sources are globbed so that a new module file pair needs no build edit.
function(qt_module name)
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  if(test_sources)
    # Unit tests may use the scratch directories of the end-to-end support.
    add_executable(${name}_tests ${test_sources} ${CMAKE_SOURCE_DIR}/tests/e2e_support.cpp)
    target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      QT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QT_BINARY_DIR="${CMAKE_BINARY_DIR}"
      QT_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endif()
endfunction()
