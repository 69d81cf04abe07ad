# velmo_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [GUI] [GTEST] [TIMEOUT <s>])
#
# GTEST links GoogleTest's main. GUI builds the test classes of one area into one process
# with the main of tests/support (each class registers itself with VELMO_GUI_TEST); GUI
# tests get the label "gui" (they need a display and the WebEngine flags that a root
# session needs), the others the label "core".
find_package(GTest REQUIRED)

function(velmo_add_test)
  cmake_parse_arguments(T "GUI;GTEST" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(T_GUI)
    list(APPEND T_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/ClientTestMain.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(T_GTEST)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    VELMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env "LC_ALL=C.UTF-8" "VELMO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_GUI)
    list(APPEND env "QTWEBENGINE_DISABLE_SANDBOX=1"
                    "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu"
                    "QT_QPA_PLATFORM=xcb")
    set_tests_properties(${T_NAME} PROPERTIES LABELS gui RUN_SERIAL ON)
  else()
    set_tests_properties(${T_NAME} PROPERTIES LABELS core)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()
