find_package(GTest REQUIRED)
include(GoogleTest)

# Every program defined from here on is a test's own (the test programs, their
# support, the test origin and the display helpers): compiled without debug
# information. Their sources are mostly the test framework's and the JSON
# library's templates, whose debug information cost about two fifths of the
# test programs' compile time; a failing check names its file and line
# without it. The host's library they link keeps the build type's flags.
add_compile_options(-g0)
# They are linked by gold: each takes in the host's library with its debug
# information, which gold copies in about two thirds of the processor time of
# the default linker (1.6 s against 2.6 s a test program, on a loaded machine).
add_link_options(-fuse-ld=gold)

# One test program per tests/src/<component>_test.cpp; each test is its own
# CTest test. Shared fixture code lives in tests/src/support/.
file(GLOB MW_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/src/support/*.cpp)
if(MW_TEST_SUPPORT)
  add_library(mw_test_support STATIC ${MW_TEST_SUPPORT})
  target_link_libraries(mw_test_support PUBLIC mwhost GTest::gtest)
  target_include_directories(mw_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/src)
endif()
file(GLOB MW_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/src/*_test.cpp)
foreach(test_source ${MW_TEST_SOURCES})
  get_filename_component(test_name ${test_source} NAME_WE)
  add_executable(${test_name} ${test_source})
  target_include_directories(${test_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/src)
  target_link_libraries(${test_name} PRIVATE mwhost GTest::gtest GTest::gmock GTest::gtest_main)
  if(MW_TEST_SUPPORT)
    target_link_libraries(${test_name} PRIVATE mw_test_support)
  endif()
  gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endforeach()

# End-to-end: the real program under a virtual display.
add_test(NAME e2e.window COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/window_test.sh $<TARGET_FILE:menhirwarden>)
set_tests_properties(e2e.window PROPERTIES TIMEOUT 180)

# The leave question in real windows: GTK and the engine on a virtual display.
add_executable(leave_question_test ${CMAKE_SOURCE_DIR}/tests/e2e/leave_question_test.cpp)
target_link_libraries(leave_question_test PRIVATE mwhost GTest::gtest GTest::gtest_main)
add_test(NAME e2e.leave_question COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/with-xvfb.sh 1700x1000 $<TARGET_FILE:leave_question_test>)
set_tests_properties(e2e.leave_question PROPERTIES TIMEOUT 180)

# The engine's own try-close, which lets a busy page go without asking it.
add_executable(try_close_timeout_test ${CMAKE_SOURCE_DIR}/tests/e2e/try_close_timeout_test.cpp)
target_link_libraries(try_close_timeout_test PRIVATE mwhost GTest::gtest GTest::gtest_main)
add_test(NAME e2e.try_close_timeout COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/with-xvfb.sh 1700x1000 $<TARGET_FILE:try_close_timeout_test>)
set_tests_properties(e2e.try_close_timeout PROPERTIES TIMEOUT 180)

# A window painted without compositing, as the app paints its page on a
# software GL, goes on showing the page once it has taken the pointer; the
# engine alone does not, which it reports.
pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET x11 xtst)
add_executable(pointer_lock_paint ${CMAKE_SOURCE_DIR}/tests/e2e/pointer_lock_paint.cpp)
target_link_libraries(pointer_lock_paint PRIVATE mwhost PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::XTEST)
add_test(NAME e2e.pointer_lock_paint COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/with-xvfb.sh 1400x900 $<TARGET_FILE:pointer_lock_paint>)
set_tests_properties(e2e.pointer_lock_paint PROPERTIES TIMEOUT 300)

# The host's router over HTTP on 127.0.0.1, for the browser tests.
add_executable(mw-test-origin ${CMAKE_SOURCE_DIR}/tests/origin/mw_test_origin.cpp)
target_link_libraries(mw-test-origin PRIVATE mwhost)
set_target_properties(mw-test-origin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# mw-test-origin's own tests run the built program.
add_executable(mw_test_origin_test ${CMAKE_SOURCE_DIR}/tests/origin/mw_test_origin_test.cpp)
target_link_libraries(mw_test_origin_test PRIVATE mw_test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(mw_test_origin_test PRIVATE MW_TEST_ORIGIN="$<TARGET_FILE:mw-test-origin>")
add_dependencies(mw_test_origin_test mw-test-origin)
gtest_discover_tests(mw_test_origin_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# Forwarding speed: the host's request path against plain libcurl, both to
# one local keep-alive server; built only on request:
# cmake --build <dir> --target forwarding_bench
add_executable(forwarding_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/bench/forwarding_bench.cpp)
target_link_libraries(forwarding_bench PRIVATE mwhost)

# The release installer's install script and uninstaller in a fresh home,
# with desktop-file-validate and appstreamcli validate on what it installs.
add_test(NAME packaging.install COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/install_test.sh $<TARGET_FILE_DIR:menhirwarden>)
set_tests_properties(packaging.install PROPERTIES TIMEOUT 900)

# The Wayland app lane's hands: a virtual pointer and keyboard on the
# compositor's seat, driven from the test through standard input. The
# protocols' C glue is made from their XML at build time.
pkg_check_modules(WAYLAND_INPUT REQUIRED IMPORTED_TARGET wayland-client xkbcommon)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
file(GLOB MW_WLR_PROTOCOLS /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable)
find_file(MW_WL_VIRTUAL_POINTER_XML wlr-virtual-pointer-unstable-v1.xml PATHS ${MW_WLR_PROTOCOLS} NO_DEFAULT_PATH REQUIRED)
set(MW_WL_GLUE ${CMAKE_BINARY_DIR}/wayland-glue)
set(MW_WL_GLUE_SOURCES)
foreach(xml ${MW_WL_VIRTUAL_POINTER_XML} ${CMAKE_SOURCE_DIR}/tests/app/wayland/virtual-keyboard-unstable-v1.xml)
  get_filename_component(protocol ${xml} NAME_WE)
  add_custom_command(
    OUTPUT ${MW_WL_GLUE}/${protocol}-client-protocol.h ${MW_WL_GLUE}/${protocol}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MW_WL_GLUE}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${MW_WL_GLUE}/${protocol}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${MW_WL_GLUE}/${protocol}-protocol.c
    DEPENDS ${xml})
  list(APPEND MW_WL_GLUE_SOURCES ${MW_WL_GLUE}/${protocol}-client-protocol.h ${MW_WL_GLUE}/${protocol}-protocol.c)
endforeach()
add_executable(mw-wl-input ${CMAKE_SOURCE_DIR}/tests/app/wayland/mw_wl_input.c ${MW_WL_GLUE_SOURCES})
target_include_directories(mw-wl-input PRIVATE ${MW_WL_GLUE})
target_link_libraries(mw-wl-input PRIVATE PkgConfig::WAYLAND_INPUT)
set_target_properties(mw-wl-input PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The app tests' reader of an X display's pixels.
add_executable(mw-x-grab ${CMAKE_SOURCE_DIR}/tests/app/x11/mw_x_grab.c)
target_link_libraries(mw-x-grab PRIVATE PkgConfig::XTEST)
set_target_properties(mw-x-grab PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
