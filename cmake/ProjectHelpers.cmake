# Warnings, sanitizers and the test helpers every program uses.
include(GoogleTest)

add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 warns about libstdc++'s own memcpy in `"text" + std::string&&` once it is inlined at -O2
# and above (GCC bug 105329, fixed in later releases): a false positive in library code, so -Wrestrict is
# off for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(project_warnings INTERFACE -Wno-restrict)
endif()

if(SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# With FUZZ and clang everything is built with coverage and the sanitizers, so the readers under test are
# instrumented and not only the harness; the harness alone links libFuzzer's main (add_fuzz_target).
set(FUZZ_WITH_LIBFUZZER OFF)
if(FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(FUZZ_WITH_LIBFUZZER ON)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

set(PROJECT_SCRIPTS_DIR ${CMAKE_SOURCE_DIR}/scripts)

# add_core_library(name [INCLUDE dir] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]): a static library of
# Qt-free code whose headers live under INCLUDE (default "include") as <prefix>/Name.h.
function(add_core_library name)
    cmake_parse_arguments(L "" "INCLUDE" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(NOT L_INCLUDE)
        set(L_INCLUDE include)
    endif()
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${L_INCLUDE})
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS} project_warnings)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# add_core_test(name SOURCES ... LIBS ... [FIXTURES ...]): a GoogleTest binary for Qt-free code, label
# "core"; its tests need the CTest fixtures named (set up once per run, before any of them).
function(add_core_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;FIXTURES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${T_LIBS} project_warnings GTest::gtest_main GTest::gmock)
    set(fixtures)
    if(T_FIXTURES)
        set(fixtures FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
    # DISCOVERY_TIMEOUT is an option of the discovery, not a property: after PROPERTIES it would
    # swallow the properties that follow it.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS core ENVIRONMENT "TEST_DATA_DIR=${CMAKE_CURRENT_SOURCE_DIR}" ${fixtures})
endfunction()

# GUI tests get a private runtime folder (Qt wants one, mode 0700), so they neither warn nor share locks
# with a desktop session.
set(GUI_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${GUI_TEST_RUNTIME_DIR})
file(CHMOD ${GUI_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# add_gui_test(name SOURCES ... LIBS ...): a QtTest binary run on the offscreen platform, label "gui"; it
# gets the Qt test helpers (testing_qt).
function(add_gui_test name)
    if(CORE_ONLY)
        return()
    endif()
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} project_warnings testing_qt Qt6::Test Qt6::Widgets)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT 120
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${GUI_TEST_RUNTIME_DIR};TEST_DATA_DIR=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# add_e2e_test(name SCRIPT script [ARGS ...]): a shell script run under a private Xvfb server
# (scripts/with-xvfb), label "e2e". The script gets BUILD_DIR, SOURCE_DIR and SHOT_DIR.
function(add_e2e_test name)
    if(CORE_ONLY)
        return()
    endif()
    cmake_parse_arguments(T "" "SCRIPT" "ARGS" ${ARGN})
    add_test(NAME ${name} COMMAND ${PROJECT_SCRIPTS_DIR}/with-xvfb bash ${T_SCRIPT} ${T_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 180 RUN_SERIAL ON
        ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR};SOURCE_DIR=${CMAKE_SOURCE_DIR};SHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
endfunction()

# add_cli_test(name COMMAND ...): an end-to-end run of a command-line tool, label "core".
function(add_cli_test name)
    cmake_parse_arguments(T "" "" "COMMAND" ${ARGN})
    add_test(NAME ${name} COMMAND ${T_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS core TIMEOUT 120
        ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR};SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# add_fuzz_target(name SOURCES ... LIBS ... CORPUS dir): with FUZZ and clang a libFuzzer binary;
# otherwise the same entry point driven by a small replay main. Either way the corpus folder is replayed
# as a test, so every kept input passes through the reader again (under the sanitizers in those builds).
function(add_fuzz_target name)
    cmake_parse_arguments(T "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} project_warnings)
    if(FUZZ_WITH_LIBFUZZER)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_test(NAME ${name}_replay COMMAND ${name} -runs=0 ${T_CORPUS})
    else()
        target_link_libraries(${name} PRIVATE fuzz_replay_main)
        add_test(NAME ${name}_replay COMMAND ${name} ${T_CORPUS})
    endif()
    set_tests_properties(${name}_replay PROPERTIES LABELS core TIMEOUT 120)
endfunction()
