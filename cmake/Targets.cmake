include(GNUInstallDirs)

# The language and the warnings of every target in the project.
function(kova_configure target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${KOVA_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()

# Lists the sources below the given folders.
function(kova_sources_of result)
  list(TRANSFORM ARGN APPEND "/*.cpp" OUTPUT_VARIABLE patterns)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# Makes the shared library libKOVA<name>, known to its users as KOVA::<name>, from whole layers.
function(kova_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" LAYERS)
  list(TRANSFORM arg_LAYERS PREPEND "${PROJECT_SOURCE_DIR}/src/" OUTPUT_VARIABLE folders)
  kova_sources_of(sources ${folders})

  set(target KOVA${name})
  add_library(${target} SHARED ${sources})
  add_library(KOVA::${name} ALIAS ${target})
  kova_configure(${target})
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$<IF:$<PLATFORM_ID:Darwin>,@loader_path,$ORIGIN>"
    BUILD_WITH_INSTALL_RPATH ON
    VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Calls within a library may be inlined, and reports name their file from the project's root.
    target_compile_options(${target} PRIVATE -fno-semantic-interposition -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
  endif()
endfunction()
