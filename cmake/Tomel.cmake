# Helpers shared by every folder of the project.

# tomel_library(<name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE regex...])
# One static library from every .cpp/.c below the calling folder.
function(tomel_library name)
  cmake_parse_arguments(A "" "" "PUBLIC_DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # EXCLUDE patterns match paths relative to the calling folder, so that the
  # folder a checkout lives in (say ".../main/") never decides what is built.
  set(kept)
  foreach(src ${srcs})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
    set(skip FALSE)
    foreach(ex ${A_EXCLUDE})
      if(rel MATCHES "${ex}")
        set(skip TRUE)
      endif()
    endforeach()
    if(NOT skip)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(srcs ${kept})
  if(NOT srcs)
    # A folder whose code has not landed yet still gives a linkable library.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# tomel_add_test(<name> LABEL unit|display|e2e [PATHS] [DEPS ...] [SOURCES ...] [TIMEOUT s])
# One GoogleTest binary from every .cpp of the calling folder (or from SOURCES
# when given); each test case becomes one CTest test carrying the label.
# PATHS adds the label "paths": the binary's tests make files, folders or
# processes under the temporary, data and runtime folders, so CI runs them once
# more under folders whose names hold Chinese letters and a blank.
# Each label also gets a build target, tomel_tests_<label>, that builds just
# the test binaries carrying it (and what they start).
# Display and end-to-end tests all run one way: their main (tests/support/DisplayTestMain.cpp)
# starts an X server of the process's own and gives it data and runtime folders
# of its own, so parallel tests never share the pointer, the screen or a lock.
function(tomel_add_test name)
  cmake_parse_arguments(A "PATHS" "LABEL;TIMEOUT" "DEPS;SOURCES" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(A_LABEL STREQUAL "display" OR A_LABEL STREQUAL "e2e")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/DisplayTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
    TOMEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOMEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TOMEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(labels ${A_LABEL})
  if(A_PATHS)
    list(APPEND labels paths)
  endif()
  foreach(label ${labels})
    set_property(GLOBAL APPEND PROPERTY TOMEL_TEST_TARGETS_${label} ${name})
  endforeach()
  set(props LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT})
  if(A_LABEL STREQUAL "display" OR A_LABEL STREQUAL "e2e")
    # Each takes one slot of the "displays" resource: tools/test.sh gives
    # ctest one slot per two cores, so that heavy display tests (an X server
    # and web processes each) run side by side without starving each other.
    list(APPEND props RESOURCE_GROUPS displays:1)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  if(A_PATHS)
    # A second label cannot travel through the discovery's property list
    # (its ';' splits it): a file read after the discovered tests gives every
    # test of the binary both labels.
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_file}
      "if(DEFINED ${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${A_LABEL};paths\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# tomel_add_label_targets(): after every test folder is added, one build
# target per label (tomel_tests_unit, tomel_tests_display, tomel_tests_e2e,
# tomel_tests_paths), so that a run of one label builds no other binary.
function(tomel_add_label_targets)
  foreach(label unit display e2e paths)
    get_property(targets GLOBAL PROPERTY TOMEL_TEST_TARGETS_${label})
    add_custom_target(tomel_tests_${label})
    if(targets)
      add_dependencies(tomel_tests_${label} ${targets})
    endif()
  endforeach()
endfunction()

# tomel_child_folders(<var>): the child folders of the calling folder that
# have a CMakeLists.txt, in name order. The build checks the scan again
# (CONFIGURE_DEPENDS): a folder that gains or loses its CMakeLists.txt makes
# the next build of a configured folder run cmake again.
function(tomel_child_folders var)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(TRANSFORM lists REPLACE "/CMakeLists.txt$" "")
  list(SORT lists)
  set(${var} ${lists} PARENT_SCOPE)
endfunction()

# tomel_add_child_folders(): adds every child folder that has a CMakeLists.txt
# (test folders mirror src/, so a folder may hold tests and folders of tests;
# each child of tools/ and bench/ is one program).
function(tomel_add_child_folders)
  tomel_child_folders(children)
  foreach(child ${children})
    add_subdirectory(${child})
  endforeach()
endfunction()

# tomel_embed_resources(<target> MANIFEST <file>)
# Embeds the files named by a resource manifest into <target>. Each manifest
# line is "TYPE ID-or-NAME path" (path relative to the manifest's folder; '#'
# starts a comment). The program looks them up with FindResourceData.
function(tomel_embed_resources target)
  cmake_parse_arguments(A "" "MANIFEST" "" ${ARGN})
  get_filename_component(manifest ${A_MANIFEST} ABSOLUTE)
  get_filename_component(base ${manifest} DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(STRINGS ${manifest} lines)
  set(asm "")
  set(table "")
  set(deps "")
  set(n 0)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+(.+)$" ok "${line}")
    if(NOT ok)
      message(FATAL_ERROR "${manifest}: bad line '${line}'")
    endif()
    set(type ${CMAKE_MATCH_1})
    set(key ${CMAKE_MATCH_2})
    # One spelling per file: manifests of two folders may name the same file.
    get_filename_component(path ${base}/${CMAKE_MATCH_3} ABSOLUTE)
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "${manifest}: missing ${path}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    list(APPEND deps ${path})
    # The hash makes a changed file change this source, so that compiler
    # caches never serve a stale object.
    file(SHA1 ${path} sum)
    set(sym tomel_res_${target}_${n})
    string(APPEND asm "__asm__(\".section .rodata\\n.balign 16\\n.global ${sym}_begin\\n${sym}_begin:\\n.incbin \\\"${path}\\\"\\n.global ${sym}_end\\n${sym}_end:\\n.byte 0\\n.previous\\n\"); // ${sum}\n")
    string(APPEND asm "extern \"C\" const unsigned char ${sym}_begin[]; extern \"C\" const unsigned char ${sym}_end[];\n")
    if(key MATCHES "^[0-9]+$")
      string(APPEND table "    {\"${type}\", ${key}u, nullptr, ${sym}_begin, ${sym}_end},\n")
    else()
      string(APPEND table "    {\"${type}\", 0u, \"${key}\", ${sym}_begin, ${sym}_end},\n")
    endif()
    math(EXPR n "${n} + 1")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(text "// Generated from ${manifest}; do not edit.\n#include \"base/ZRResource.h\"\n\n${asm}\nnamespace {\nconst Korvane::ZRResourceEntry kEntries[] = {\n${table}};\nconst bool kRegistered = (Korvane::RegisterResources(kEntries, sizeof kEntries / sizeof kEntries[0]), true);\n}  // namespace\n")
  if(EXISTS ${out})
    file(READ ${out} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${deps}")
  target_link_libraries(${target} PRIVATE tomel_base)
endfunction()

# The program folder of a built tree, laid out as an installation is: both
# programs side by side (each finds the other beside itself) with what they
# look for there: the template database "idata.dll" (tools/mkdb), the
# resource pack "BookResource.dll" (tools/mkpack) and the deployment
# settings "deploy.ini".
set(TOMEL_PROGRAM_DIR ${PROJECT_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${TOMEL_PROGRAM_DIR})
configure_file(${PROJECT_SOURCE_DIR}/resources/settings/deploy.ini ${TOMEL_PROGRAM_DIR}/deploy.ini
               COPYONLY)

# tomel_program(<target>)
# Builds the executable into the program folder, with the template database
# beside it.
function(tomel_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOMEL_PROGRAM_DIR})
  add_dependencies(${target} tomel_template_db)
endfunction()

# tomel_copy_resource_pack(<target>)
# Puts the resource pack built from resources/pack/ (tools/mkpack) beside the
# target's file, where the programs look for it. The program folder's copy
# is made once by the pack's own target; a target elsewhere copies it after
# each link.
function(tomel_copy_resource_pack target)
  add_dependencies(${target} tomel_resource_pack)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder STREQUAL TOMEL_PROGRAM_DIR)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_BINARY_DIR}/pack/BookResource.dll
              $<TARGET_FILE_DIR:${target}>/BookResource.dll)
  endif()
endfunction()
