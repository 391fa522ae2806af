# qv_unit_sources(<sources...>): add sources of this folder to the library and
# install the public headers in include/qvuteis/ (every .h except the private
# *_p.h and the test helpers *Testing.h). The sources go to the target of the
# folder's layer, whose name is left in QV_UNIT_TARGET for the folder's own
# settings; the folder becomes an include folder of that layer (and of the
# layers above it) and of the programs that link the library.
function(qv_unit_sources)
  qv_layer_of(${CMAKE_CURRENT_SOURCE_DIR} layer)
  target_sources(${layer} PRIVATE ${ARGN})
  target_include_directories(${layer} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>)
  target_include_directories(qvuteis PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>)
  set(QV_UNIT_TARGET ${layer} PARENT_SCOPE)
  foreach(f ${ARGN})
    if(f MATCHES "\\.h$" AND NOT f MATCHES "(_p|Testing)\\.h$")
      install(FILES ${f} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qvuteis)
    endif()
  endforeach()
endfunction()

# qv_add_test(<name> <sources...>): one QtTest executable registered in CTest,
# run offscreen with settings and temporary files kept inside the build tree.
function(qv_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qvuteis Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_FIXTURES_DIR="${QV_FIXTURES_DIR}"
    QV_BUILD_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_SCREENSHOT_DIR=${PROJECT_BINARY_DIR}/screenshots"
    TIMEOUT 600)
endfunction()

# qv_add_bench(<name> <sources...>): one Google Benchmark executable.
function(qv_add_bench name)
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qvuteis benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_FIXTURES_DIR="${QV_FIXTURES_DIR}")
endfunction()
