#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

// The built bundle and quonda-host, found through the build folder that ctest passes in.
namespace hosttest
{
    inline juce::File buildDir()
    {
        const auto* dir = std::getenv ("QUONDA_BUILD_DIR");
        return dir != nullptr ? juce::File (juce::String::fromUTF8 (dir))
                              : juce::File::getCurrentWorkingDirectory();
    }

    inline juce::File bundle()      { return buildDir().getChildFile ("Velmora Quonda.vst3"); }
    inline juce::File hostProgram() { return buildDir().getChildFile ("bin/quonda-host"); }

    // The bundle loaded in this process through JUCE's VST 3 hosting, as a DAW loads it.
    inline std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format, double rate, int block)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());

        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    struct Run
    {
        int exitCode = -1;
        juce::String output;    // stdout, or stderr for runs that expect a failure
        bool finished = false;
    };

    // Runs quonda-host with the given arguments; a run that does not end within the
    // time limit counts as a hang.
    inline Run runHost (const juce::StringArray& args, bool readErrors = false, int timeoutMs = 60000)
    {
        juce::StringArray command { hostProgram().getFullPathName() };
        command.addArray (args);

        Run run;
        juce::ChildProcess process;

        if (! process.start (command, readErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
            return run;

        // The outputs are far smaller than a pipe's buffer, so the child never blocks on
        // writing while it is waited for.
        run.finished = process.waitForProcessToFinish (timeoutMs);

        if (! run.finished)
        {
            process.kill();
            return run;
        }

        run.exitCode = (int) process.getExitCode();
        run.output = process.readAllProcessOutput();

        return run;
    }

    // Runs a command that must succeed and returns its JSON.
    inline juce::var runJson (const juce::StringArray& args)
    {
        const auto run = runHost (args);
        EXPECT_TRUE (run.finished) << "quonda-host hung: " << args.joinIntoString (" ");
        EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << "\n" << run.output;
        juce::var result;
        EXPECT_TRUE (juce::JSON::parse (run.output, result).wasOk()) << run.output;
        return result;
    }

    // A scratch folder removed with the fixture.
    struct ScratchDir
    {
        ScratchDir() { dir.createDirectory(); }
        ~ScratchDir() { dir.deleteRecursively(); }
        juce::File file (const char* name) const { return dir.getChildFile (name); }

        juce::File dir = juce::File::createTempFile ("quonda-host-test");
    };
}
