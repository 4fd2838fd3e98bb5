# All JUCE modules are compiled once, into quonda_juce, and shared by every library,
# tool, test and the plug-in bundle. Debian's JUCE has no bundled codecs: the system
# libraries are linked instead.
pkg_check_modules(QUONDA_SYSLIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg opusfile opus libmpg123 libpng libjpeg zlib freetype2 fontconfig)

add_library(quonda_juce STATIC)
target_link_libraries(quonda_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::QUONDA_SYSLIBS
        pthread dl)

target_compile_definitions(quonda_juce
    PUBLIC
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
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Consumers see the module headers and the same configuration macros, but not the
# module sources. The headers are SYSTEM so that warnings stay about our own code.
target_include_directories(quonda_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:quonda_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(quonda_juce INTERFACE
    $<TARGET_PROPERTY:quonda_juce,COMPILE_DEFINITIONS>)

set_target_properties(quonda_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
