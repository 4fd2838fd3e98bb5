# JUCE's modules are compiled into static libraries of our own, once per configuration.
# Debian's JUCE has no bundled codecs: the system libraries are linked instead.
pkg_check_modules(QUONDA_SYSLIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg opusfile opus libmpg123 libpng libjpeg zlib freetype2 fontconfig)

set(quonda_juce_modules
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    juce_audio_processors juce_dsp juce_graphics juce_gui_basics juce_gui_extra)

set(quonda_juce_definitions
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# The sanitizer tree runs with JUCE's assertions compiled in, logged through juce::Logger
# so that the test main can fail the test that runs into one. JUCE_FORCE_DEBUG changes class
# layouts (leak detectors), so it is defined for every translation unit of the tree.
if(QUONDA_SANITIZE)
    list(APPEND quonda_juce_definitions JUCE_FORCE_DEBUG=1 JUCE_LOG_ASSERTIONS=1)
endif()

# quonda_add_juce(NAME DEFINITIONS...): a static library of all the modules, compiled with
# the common configuration plus DEFINITIONS. Consumers see the module headers and the same
# macros, but not the module sources. The headers are SYSTEM so that warnings stay about
# our own code.
function(quonda_add_juce name)
    add_library(${name} STATIC)
    foreach(module ${quonda_juce_modules})
        target_link_libraries(${name} PRIVATE juce::${module})
    endforeach()
    target_link_libraries(${name} PUBLIC juce::juce_recommended_config_flags PkgConfig::QUONDA_SYSLIBS pthread dl)
    target_compile_definitions(${name} PUBLIC ${quonda_juce_definitions} ${ARGN})
    target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# The tools and the tests host the plug-in through JUCE's VST 3 hosting and run message
# loops of their own.
quonda_add_juce(quonda_juce JUCE_PLUGINHOST_VST3=1 JUCE_MODAL_LOOPS_PERMITTED=1)

# The shipped bundle carries only the plug-in: no VST 3 hosting and no modal loops, which a
# plug-in must never run inside its host.
if(QUONDA_FULL)
    quonda_add_juce(quonda_juce_plugin JUCE_PLUGINHOST_VST3=0 JUCE_MODAL_LOOPS_PERMITTED=0)
endif()

# The project's libraries link quonda_juce_selected instead of a JUCE library: the program
# or bundle that links them decides which JUCE comes with them, quonda_juce_plugin where the
# target has the property QUONDA_PLUGIN_JUCE, quonda_juce everywhere else. The libraries
# themselves are compiled once, against quonda_juce's headers. The two configurations differ
# only in VST3PluginFormat (a class of its own) and in modal-loop functions, which are
# non-virtual members and free functions (the one virtual, in MultiDocumentPanel, is never
# used here): no class layout changes between them. Code of ours that called one of those
# functions would fail the bundle's link, which JUCE makes with --no-undefined.
add_library(quonda_juce_selected INTERFACE)
target_link_libraries(quonda_juce_selected INTERFACE
    "$<IF:$<BOOL:$<TARGET_PROPERTY:QUONDA_PLUGIN_JUCE>>,quonda_juce_plugin,quonda_juce>")
