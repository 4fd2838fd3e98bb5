#include "Render.h"
#include "Numbers.h"
#include "PluginHost.h"
#include <atomic>
#include <cmath>
#include <thread>

namespace quondahost
{
    namespace
    {
        // The transport a DAW reports: stopped during the settle time, then playing from 0.
        // The render thread moves it on before each block.
        class HostPlayHead final : public juce::AudioPlayHead
        {
        public:
            explicit HostPlayHead (double rate) : sampleRate (rate) {}

            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                const auto samples = position.load();
                info.setTimeInSamples (samples);
                info.setTimeInSeconds ((double) samples / sampleRate);
                info.setIsPlaying (playing.load());

                if (const auto tempo = bpm.load(); tempo > 0.0)
                {
                    info.setBpm (tempo);
                    info.setTimeSignature (TimeSignature { 4, 4 });
                    info.setPpqPosition (ppq.load());
                }

                return info;
            }

            const double sampleRate;
            std::atomic<double> bpm { 0.0 };    // 0: no tempo reported
            std::atomic<double> ppq { 0.0 };    // quarter notes since the render started
            std::atomic<juce::int64> position { 0 };
            std::atomic<bool> playing { false };
        };

        // Waits until `due` (Time::getMillisecondCounterHiRes), as a sound card paces blocks.
        void waitUntil (double due)
        {
            while (juce::Time::getMillisecondCounterHiRes() < due)
                std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        juce::int64 sampleAt (double seconds, double rate)
        {
            return (juce::int64) std::llround (seconds * rate);
        }

        struct TimedMessage
        {
            juce::int64 sample;
            juce::MidiMessage message;
        };

        std::vector<TimedMessage> schedule (const std::vector<NoteEvent>& notes, const std::vector<FileEvent>& fileEvents,
                                            double rate)
        {
            std::vector<TimedMessage> events;

            for (const auto& e : fileEvents)
                events.push_back ({ sampleAt (e.time, rate), e.message });

            for (const auto& n : notes)
            {
                const auto on = sampleAt (n.time, rate);
                const auto off = sampleAt (n.time + n.length, rate);
                events.push_back ({ on, juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity) });
                events.push_back ({ juce::jmax (off, on + 1), juce::MidiMessage::noteOff (1, n.note) });
            }

            // At the same sample a note-off goes before a note-on, as a sequencer sends them.
            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
            {
                if (a.sample != b.sample)
                    return a.sample < b.sample;

                return a.message.isNoteOff() && ! b.message.isNoteOff();
            });

            return events;
        }
    }

    juce::Result parseNotes (const juce::String& list, std::vector<NoteEvent>& notes)
    {
        for (const auto& item : juce::StringArray::fromTokens (list, ",", {}))
        {
            if (item.trim().isEmpty())
                continue;

            const auto fields = juce::StringArray::fromTokens (item, ":", {});
            const auto bad = [&] (const juce::String& why) { return juce::Result::fail ("bad note \"" + item.trim() + "\": " + why); };

            if (fields.size() < 2 || fields.size() > 4)
                return bad ("expected time_s:note[:velocity[:length_s]]");

            NoteEvent n;
            double note = 0.0, velocity = n.velocity;

            if (! parseNumber (fields[0], n.time) || n.time < 0.0)
                return bad ("time must be a number of seconds, 0 or more");

            if (! parseNumber (fields[1], note) || note != std::floor (note) || note < 0.0 || note > 127.0)
                return bad ("note must be a MIDI note number 0 to 127");

            if (fields.size() > 2 && (! parseNumber (fields[2], velocity) || velocity != std::floor (velocity)
                                       || velocity < 1.0 || velocity > 127.0))
                return bad ("velocity must be 1 to 127");

            if (fields.size() > 3 && (! parseNumber (fields[3], n.length) || n.length <= 0.0))
                return bad ("length must be a positive number of seconds");

            n.note = (int) note;
            n.velocity = (int) velocity;
            notes.push_back (n);
        }

        return juce::Result::ok();
    }

    juce::Result parseTempoChanges (const juce::String& list, std::vector<TempoChange>& changes)
    {
        for (const auto& item : juce::StringArray::fromTokens (list, ",", {}))
        {
            if (item.trim().isEmpty())
                continue;

            const auto fields = juce::StringArray::fromTokens (item, ":", {});
            TempoChange change;

            if (fields.size() != 2 || ! parseNumber (fields[0], change.time) || change.time < 0.0
                || ! parseNumber (fields[1], change.bpm) || change.bpm < 1.0 || change.bpm > 999.0)
                return juce::Result::fail ("bad tempo change \"" + item.trim()
                                           + "\": expected time_s:bpm, a time of 0 or more and 1 to 999 BPM");

            changes.push_back (change);
        }

        std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        return juce::Result::ok();
    }

    juce::Result parseParameterChanges (juce::AudioPluginInstance& plugin, const juce::String& list,
                                        std::vector<ParameterChange>& changes)
    {
        for (const auto& item : juce::StringArray::fromTokens (list, ",", {}))
        {
            if (item.trim().isEmpty())
                continue;

            const auto bad = [&] (const juce::String& why) { return juce::Result::fail ("bad parameter change \"" + item.trim() + "\": " + why); };
            const auto time = item.upToFirstOccurrenceOf (":", false, false);
            const auto assignment = item.fromFirstOccurrenceOf (":", false, false);
            const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
            ParameterChange change;

            if (! item.contains (":") || ! parseNumber (time, change.time) || change.time < 0.0)
                return bad ("expected time_s:NAME=VALUE with a time of 0 or more");

            if (! assignment.contains ("=") || name.isEmpty() || value.isEmpty())
                return bad ("expected time_s:NAME=VALUE");

            change.parameter = findParameter (plugin, name);

            if (change.parameter == nullptr)
                return bad ("no parameter \"" + name + "\"");

            if (const auto parsed = parameterValueFromText (*change.parameter, value, change.value); parsed.failed())
                return bad (parsed.getErrorMessage());

            changes.push_back (change);
        }

        std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        return juce::Result::ok();
    }

    juce::Result readMidiFile (const juce::File& file, std::vector<FileEvent>& events)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;

        if (! file.existsAsFile() || ! in.openedOk())
            return juce::Result::fail ("cannot read " + file.getFullPathName());

        if (! midi.readFrom (in) || midi.getTimeFormat() == 0)
            return juce::Result::fail ("not a standard MIDI file: " + file.getFullPathName());

        midi.convertTimestampTicksToSeconds();

        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            for (const auto* holder : *midi.getTrack (t))
            {
                const auto& m = holder->message;

                if (m.isMetaEvent() || m.isSysEx() || m.getRawDataSize() > 3 || ! std::isfinite (m.getTimeStamp()))
                    continue;

                events.push_back ({ juce::jmax (0.0, m.getTimeStamp()), m });
            }
        }

        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        return juce::Result::ok();
    }

    void runMessageLoopFor (double seconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        auto* mm = juce::MessageManager::getInstance();

        for (auto now = juce::Time::getMillisecondCounterHiRes(); now < end; now = juce::Time::getMillisecondCounterHiRes())
            mm->runDispatchLoopUntil (juce::jlimit (1, 20, (int) (end - now)));
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const RenderJob& job, Level& level, bool keepAudio)
    {
        const auto rate = job.sampleRate;
        const auto block = job.blockSize;
        const auto totalSamples = sampleAt (job.seconds, rate);
        const auto outputs = plugin.getTotalNumOutputChannels();
        const auto channels = juce::jmax (outputs, plugin.getTotalNumInputChannels());

        juce::AudioBuffer<float> output (outputs, keepAudio ? (int) totalSamples : 0);
        output.clear();
        LevelMeter meter;

        HostPlayHead playHead (rate);
        playHead.bpm = job.hostBpm;
        plugin.setPlayHead (&playHead);
        // A DAW sets its export's processing mode before it prepares the plug-in for it.
        plugin.setNonRealtime (job.pace == Pace::offline);
        plugin.prepareToPlay (rate, block);

        const auto events = schedule (job.notes, job.fileEvents, rate);
        std::atomic<bool> finished { false }, settled { false }, afterSettleDone { false };

        std::thread audioThread ([&]
        {
            juce::AudioBuffer<float> buffer (channels, block);
            juce::MidiBuffer midi;
            const auto blockMs = 1000.0 * block / rate;

            // Settle: silent blocks at the pace of a sound card.
            const auto settle = [&]
            {
                const auto settleBlocks = (int) std::ceil (job.settleSeconds * rate / block);
                const auto start = juce::Time::getMillisecondCounterHiRes();

                for (int i = 0; i < settleBlocks; ++i)
                {
                    buffer.clear();
                    midi.clear();
                    plugin.processBlock (buffer, midi);
                    waitUntil (start + (i + 1) * blockMs);
                }
            };

            settle();

            if (job.afterSettle)
            {
                settled = true;

                while (! afterSettleDone)
                    std::this_thread::sleep_for (std::chrono::microseconds (500));

                settle();
            }

            // Render from sample 0 with the transport playing.
            playHead.playing = true;
            size_t next = 0, nextTempo = 0, nextParameter = 0;
            double ppq = 0.0;
            const auto start = juce::Time::getMillisecondCounterHiRes();

            for (juce::int64 pos = 0; pos < totalSamples; pos += block)
            {
                const auto n = (int) juce::jmin ((juce::int64) block, totalSamples - pos);

                // Tempo and automation as a DAW reports them: the values at the block's start.
                for (; nextTempo < job.tempoChanges.size() && sampleAt (job.tempoChanges[nextTempo].time, rate) <= pos; ++nextTempo)
                    playHead.bpm = job.tempoChanges[nextTempo].bpm;

                for (; nextParameter < job.parameterChanges.size()
                       && sampleAt (job.parameterChanges[nextParameter].time, rate) <= pos; ++nextParameter)
                    job.parameterChanges[nextParameter].parameter->setValueNotifyingHost (job.parameterChanges[nextParameter].value);

                playHead.position = pos;
                playHead.ppq = ppq;
                buffer.setSize (channels, n, false, false, true);
                buffer.clear();
                midi.clear();

                for (; next < events.size() && events[next].sample < pos + n; ++next)
                    midi.addEvent (events[next].message, (int) (events[next].sample - pos));

                plugin.processBlock (buffer, midi);

                meter.add (buffer, n);
                if (keepAudio)
                    for (int ch = 0; ch < outputs; ++ch)
                        output.copyFrom (ch, (int) pos, buffer, ch, 0, n);

                ppq += (double) n / rate * playHead.bpm.load() / 60.0;

                if (job.pace == Pace::realtime)
                    waitUntil (start + (double) (pos + n) * 1000.0 / rate);
            }

            finished = true;
        });

        while (! finished)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            if (settled && ! afterSettleDone)
            {
                job.afterSettle();
                afterSettleDone = true;
            }
        }

        audioThread.join();
        plugin.releaseResources();
        plugin.setNonRealtime (false);
        plugin.setPlayHead (nullptr);
        level = meter.result();
        return output;
    }

    void LevelMeter::add (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* data = audio.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                if (! std::isfinite (data[i]))
                {
                    ++level.nonFinite;
                    continue;
                }

                if (std::fpclassify (data[i]) == FP_SUBNORMAL)
                    ++level.subnormal;

                level.peak = juce::jmax (level.peak, std::abs (data[i]));
                sumOfSquares += (double) data[i] * data[i];
                ++count;
            }
        }
    }

    Level LevelMeter::result() const
    {
        auto l = level;
        l.rms = count > 0 ? std::sqrt (sumOfSquares / (double) count) : 0.0;
        return l;
    }

    Level measure (const juce::AudioBuffer<float>& audio)
    {
        LevelMeter meter;
        meter.add (audio, audio.getNumSamples());
        return meter.result();
    }

    juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (! stream->openedOk())
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
            return juce::Result::fail ("cannot write a WAV file with " + juce::String (audio.getNumChannels()) + " channels");

        stream.release();   // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        return juce::Result::ok();
    }
}
