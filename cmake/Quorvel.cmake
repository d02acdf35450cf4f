# quorvel_add_test(<name> SOURCES a.cpp ... LIBS lib ... [TIMEOUT s])
# One CTest target per test file; widgets run on the offscreen platform and a
# modal dialog that nobody answers fails the test by the time-out instead of hanging CI.
function(quorvel_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE quorvel_testsupport ${T_LIBS} Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# quorvel_folder_library(<name> DEPS lib ...)
# A subsystem folder is one static library of every source file in it.
function(quorvel_folder_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# quorvel_folder_tests(LIBS lib ...)
# Every tst_*.cpp of the folder is one test.
function(quorvel_folder_tests)
  cmake_parse_arguments(F "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    if(F_TIMEOUT)
      quorvel_add_test(${n} SOURCES ${t} LIBS ${F_LIBS} TIMEOUT ${F_TIMEOUT})
    else()
      quorvel_add_test(${n} SOURCES ${t} LIBS ${F_LIBS})
    endif()
  endforeach()
endfunction()
