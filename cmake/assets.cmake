# The embedded asset table (from the front end's build output) and the
# application record (from src/app.json), both generated into
# ${CMAKE_BINARY_DIR}/src/generated/ and compiled into mwhost.

set(MW_APP_CONFIG ${CMAKE_SOURCE_DIR}/src/app.json)
set(MW_GENERATED_DIR ${CMAKE_BINARY_DIR}/src/generated)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MW_APP_CONFIG})

# The updater public key defaults to the one in the configuration file; a
# build may set its own (for example one whose secret key a test holds).
file(READ ${MW_APP_CONFIG} _mw_app_config)
string(JSON _mw_config_pubkey GET "${_mw_app_config}" plugins updater pubkey)
string(JSON _mw_config_version GET "${_mw_app_config}" version)
if(NOT _mw_config_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "src/app.json has version ${_mw_config_version} but the project is ${PROJECT_VERSION}")
endif()
set(MW_UPDATER_PUBKEY "${_mw_config_pubkey}" CACHE STRING
  "minisign public key (base64 of the key file) against which downloaded updates are checked")
# The version the program reports and the updater compares; a release built
# for a test may set another one without touching the configuration file.
set(MW_APP_VERSION "${_mw_config_version}" CACHE STRING "the version the program reports")

# The generator, built for and run on the build machine. Its table and
# record builders are compiled once, as objects that the generator and the
# tests that exercise them both link.
add_library(mw_embed_builder OBJECT
  ${CMAKE_SOURCE_DIR}/tools/embed-assets/table_builder.cpp
  ${CMAKE_SOURCE_DIR}/tools/embed-assets/app_record.cpp)
target_include_directories(mw_embed_builder
  PUBLIC ${CMAKE_SOURCE_DIR}/tools/embed-assets
  PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(mw_embed_builder PRIVATE -Wall -Wextra)
target_link_libraries(mw_embed_builder PUBLIC
  PkgConfig::BROTLI PkgConfig::SODIUM nlohmann_json::nlohmann_json Threads::Threads)
add_executable(embed-assets
  ${CMAKE_SOURCE_DIR}/tools/embed-assets/main.cpp
  ${CMAKE_SOURCE_DIR}/src/assets.cpp
  ${CMAKE_SOURCE_DIR}/src/semver.cpp)
target_include_directories(embed-assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(embed-assets PRIVATE -Wall -Wextra)
target_link_libraries(embed-assets PRIVATE mw_embed_builder)

set(MW_ASSET_SOURCE ${MW_GENERATED_DIR}/embedded_assets.cpp)
set(MW_ASSET_BLOB ${MW_GENERATED_DIR}/embedded_assets.bin)
set(MW_APP_RECORD ${MW_GENERATED_DIR}/app_record.hpp)

add_custom_command(
  OUTPUT ${MW_ASSET_SOURCE} ${MW_ASSET_BLOB}
  COMMAND embed-assets table ${MW_WEB_DIST} ${MW_GENERATED_DIR}
  DEPENDS embed-assets ${MW_WEB_STAMP}
  COMMENT "Embedding the front end"
  VERBATIM)

file(GLOB MW_APP_ICONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/icons/*)
# Rewritten only when the key or the version changes, so that the record is
# made again then (a changed command line alone does not rerun a rule).
set(MW_RECORD_INPUTS ${MW_GENERATED_DIR}/app_record_inputs.txt)
file(CONFIGURE OUTPUT ${MW_RECORD_INPUTS} CONTENT "${MW_UPDATER_PUBKEY}\n${MW_APP_VERSION}\n")
add_custom_command(
  OUTPUT ${MW_APP_RECORD}
  COMMAND embed-assets record ${MW_APP_CONFIG} ${MW_APP_RECORD} ${MW_UPDATER_PUBKEY} ${MW_APP_VERSION}
  DEPENDS embed-assets ${MW_APP_CONFIG} ${MW_APP_ICONS} ${MW_RECORD_INPUTS}
  COMMENT "Generating the application record"
  VERBATIM)

# The blob is pulled in by the assembler, so the object must be rebuilt
# whenever the blob changes even if the descriptor's text does not.
set_source_files_properties(${MW_ASSET_SOURCE} PROPERTIES OBJECT_DEPENDS ${MW_ASSET_BLOB})
target_sources(mwhost PRIVATE ${MW_ASSET_SOURCE} ${MW_APP_RECORD})
# The front end is built first so that its stamp is current when the table's
# rule looks at it (and its rule never runs twice at once).
add_dependencies(mwhost web_dist)

function(mw_link_embed_builder_into_tests)
  foreach(test_target assets_test app_context_test embed_assets_test)
    if(TARGET ${test_target})
      target_link_libraries(${test_target} PRIVATE mw_embed_builder)
      target_compile_definitions(${test_target} PRIVATE
        MW_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
        MW_APP_CONFIG="${MW_APP_CONFIG}"
        MW_WEB_DIST="${MW_WEB_DIST}")
    endif()
  endforeach()
endfunction()
# The test programs are defined after this file is read.
cmake_language(DEFER CALL mw_link_embed_builder_into_tests)

# Decoding speed of the largest embedded script through the table and by
# plain brotli; built only on request: cmake --build <dir> --target assets_bench
add_executable(assets_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/bench/assets_bench.cpp)
target_link_libraries(assets_bench PRIVATE mwhost)
