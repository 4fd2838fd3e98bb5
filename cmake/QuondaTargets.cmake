# quonda_library(NAME DIR [EXCLUDE SUBDIR...] [LIBS ...]): a static library of every .cpp
# in DIR but those under the excluded subfolders (each a library of its own).
function(quonda_library name dir)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(sub ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${dir}/${sub}/")
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC quonda_juce_selected ${ARG_LIBS})
    quonda_warnings(${name})
    set_target_properties(${name} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE CXX_VISIBILITY_PRESET hidden)
endfunction()

# JUCE's recommended warnings, for the project's own code only.
function(quonda_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
endfunction()

# quonda_test_suite(NAME DIR [SERIAL] [LABELS ...] LIBS ...): one gtest executable from
# every .cpp in DIR, each test case registered with ctest so that ctest -j runs them in
# parallel (SERIAL: one at a time, alone), with the given ctest labels.
function(quonda_test_suite name dir)
    cmake_parse_arguments(ARG "SERIAL" "" "LIBS;LABELS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE quonda_testmain ${ARG_LIBS})
    # Where the committed fixtures are read from.
    target_compile_definitions(${name} PRIVATE QUONDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    quonda_warnings(${name})
    set(properties ENVIRONMENT "QUONDA_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 600)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    if(ARG_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        PROPERTIES ${properties})
endfunction()
