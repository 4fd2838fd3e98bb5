# cmake -DBUNDLE=FILE -P CheckBundleSymbols.cmake: fails when the plug-in's shared object
# carries JUCE's VST 3 hosting or its modal loops, which belong to the tools' JUCE only.
execute_process(COMMAND nm -C "${BUNDLE}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm could not read ${BUNDLE}")
endif()
foreach(name VST3PluginFormat runDispatchLoopUntil runModalLoop)
    string(FIND "${symbols}" "${name}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${BUNDLE} carries ${name}")
    endif()
endforeach()
