# The two deliverables come from one tree. Each flavour is a generation:
#   current  KQ_GEN=9  product version 9.0
#   older    KQ_GEN=7  product version 7.0
# Everything of subsystems 1 to 4 is built once per flavour as a static
# library with hidden visibility, so the two plug-ins share nothing of their
# own at run time. One flavour per executable: a test executable links the
# libraries of exactly one flavour.
set(KQ_FLAVOURS current older)
set(KQ_GEN_current 9)
set(KQ_GEN_older 7)
set(KQ_VERSION_current "9.0")
set(KQ_VERSION_older "7.0")

# kq_flavour_library(<name> SOURCES ... [LINKS ...] [FLAVOUR_LINKS ...]
#                    [CURRENT_SOURCES ...])
# Makes <name>_current and <name>_older. FLAVOUR_LINKS name other flavour
# libraries by their base name; CURRENT_SOURCES are features only the
# current generation has.
function(kq_flavour_library name)
  cmake_parse_arguments(A "" "" "SOURCES;CURRENT_SOURCES;LINKS;FLAVOUR_LINKS" ${ARGN})
  foreach(fl IN LISTS KQ_FLAVOURS)
    set(t ${name}_${fl})
    set(srcs ${A_SOURCES})
    if(fl STREQUAL "current")
      list(APPEND srcs ${A_CURRENT_SOURCES})
    endif()
    add_library(${t} STATIC ${srcs})
    target_compile_definitions(${t} PUBLIC KQ_GEN=${KQ_GEN_${fl}})
    target_include_directories(${t} PUBLIC ${CMAKE_SOURCE_DIR})
    set_target_properties(${t} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${t} PUBLIC ${A_LINKS})
    foreach(dep IN LISTS A_FLAVOUR_LINKS)
      target_link_libraries(${t} PUBLIC ${dep}_${fl})
    endforeach()
  endforeach()
endfunction()

# kq_plugin(<target> FLAVOUR <fl> OUTPUT_DIR <dir> OUTPUT_NAME <name>
#           SOURCES ... [FLAVOUR_LINKS ...] [LINKS ...])
# A host-loadable plug-in: no "lib" prefix, ".so", hidden visibility, and a
# version script that keeps GetController the only dynamic export. The
# product version goes into the ELF section ".kq_version".
function(kq_plugin target)
  cmake_parse_arguments(A "" "FLAVOUR;OUTPUT_DIR;OUTPUT_NAME" "SOURCES;LINKS;FLAVOUR_LINKS" ${ARGN})
  add_library(${target} MODULE ${A_SOURCES}
              ${CMAKE_SOURCE_DIR}/platform/base/ProductVersion.cpp)
  target_compile_definitions(${target} PRIVATE KQ_GEN=${KQ_GEN_${A_FLAVOUR}}
                             KQ_PRODUCT_VERSION="${KQ_VERSION_${A_FLAVOUR}}")
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  foreach(dep IN LISTS A_FLAVOUR_LINKS)
    target_link_libraries(${target} PRIVATE ${dep}_${A_FLAVOUR})
  endforeach()
  target_link_libraries(${target} PRIVATE ${A_LINKS})
  file(RELATIVE_PATH rel_lib ${A_OUTPUT_DIR} ${KQ_LIB_DIR})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so"
    OUTPUT_NAME ${A_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "$ORIGIN;$ORIGIN/${rel_lib}"
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/plugin.map)
  target_link_options(${target} PRIVATE
    LINKER:--version-script=${CMAKE_SOURCE_DIR}/cmake/plugin.map
    LINKER:--no-undefined LINKER:-z,defs)
endfunction()

# kq_flavour_test(<name> FLAVOUR <fl> SOURCES ... [FLAVOUR_LINKS ...] [LINKS ...])
# One GoogleTest executable of one flavour, its cases discovered into CTest.
function(kq_flavour_test name)
  cmake_parse_arguments(A "" "FLAVOUR" "SOURCES;LINKS;FLAVOUR_LINKS" ${ARGN})
  set(t ${name}_${A_FLAVOUR})
  add_executable(${t} ${A_SOURCES})
  target_compile_definitions(${t} PRIVATE KQ_GEN=${KQ_GEN_${A_FLAVOUR}})
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR})
  foreach(dep IN LISTS A_FLAVOUR_LINKS)
    target_link_libraries(${t} PRIVATE ${dep}_${A_FLAVOUR})
  endforeach()
  target_link_libraries(${t} PRIVATE ${A_LINKS} kqtestsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${t} TEST_PREFIX "${A_FLAVOUR}." DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KQR_TEST_FLAVOUR=${A_FLAVOUR}")
endfunction()

# kq_test(<name> SOURCES ... [LINKS ...]): a flavour-free GoogleTest executable.
function(kq_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LINKS} kqtestsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
