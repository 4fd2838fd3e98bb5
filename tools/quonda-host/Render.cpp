/*
 * Drives a hosted plug-in the way a DAW's audio callback would. renderBlocks prepares the plug-in
 * with a HostPlayHead it owns and merges notes and file MIDI into one sample-ordered list with
 * schedule. It then moves processing to a separate thread while the calling thread keeps
 * dispatching messages. That thread runs settle blocks, can hand control to the message thread for
 * afterSettle through two atomic flags and settle again, then renders the job, updating the play
 * head, tempo and parameter changes at each block start. Once it finishes, the plug-in is released
 * and detached from the play head.
 */
#include "Render.h"
#include "tools/support/RealtimeAudio.h"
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

            // The fields are atomics because the render thread writes them while the plug-in reads
            // them inside processBlock.
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                const auto samples = position.load();
                info.setTimeInSamples (samples);
                info.setTimeInSeconds ((double) samples / sampleRate);
                info.setIsPlaying (playing.load());

                // Tempo, a fixed 4/4 signature and the beat position are reported only once a
                // tempo is set, so bpm 0 leaves them out.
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

        juce::int64 sampleAt (double seconds, double rate)
        {
            // Rounds to the nearest sample: 0.5 s at 48000 Hz is 24000.
            return (juce::int64) std::llround (seconds * rate);
        }

        struct TimedMessage
        {
            juce::int64 sample;
            juce::MidiMessage message;
        };

        // All times become sample positions at rate, and notes go out on MIDI channel 1.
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
                // A note-off goes at least one sample after its note-on, so a zero-length note
                // still ends: a note at sample 24000 with length 0 gets its off at 24001.
                events.push_back ({ juce::jmax (off, on + 1), juce::MidiMessage::noteOff (1, n.note) });
            }

            // At the same sample a note-off goes before a note-on, as a sequencer sends them.
            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
            {
                if (a.sample != b.sample)
                    return a.sample < b.sample;

                // A stable sort keeps the original order of all other ties, with file events ahead
                // of notes.
                return a.message.isNoteOff() && ! b.message.isNoteOff();
            });

            return events;
        }
    }

    void runMessageLoopFor (double seconds)
    {
        // Dispatches in slices of at most 20 ms until the deadline, so a long slice cannot
        // overshoot a short wait; 0.05 s runs slices of about 20, 20 and 10 ms.
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        auto* mm = juce::MessageManager::getInstance();

        for (auto now = juce::Time::getMillisecondCounterHiRes(); now < end; now = juce::Time::getMillisecondCounterHiRes())
            mm->runDispatchLoopUntil (juce::jlimit (1, 20, (int) (end - now)));
    }

    juce::AudioBuffer<float> renderBlocks (juce::AudioPluginInstance& plugin, const RenderJob& job, Level& level, bool keepAudio)
    {
        const auto rate = job.sampleRate;
        const auto block = job.blockSize;
        const auto totalSamples = sampleAt (job.seconds, rate);
        const auto outputs = plugin.getTotalNumOutputChannels();
        // The work buffer has as many channels as the larger of inputs and outputs, because
        // processBlock uses one buffer for both; only the outputs are kept.
        const auto channels = juce::jmax (outputs, plugin.getTotalNumInputChannels());

        // With keepAudio off the returned buffer holds no samples, and only the meter sees the
        // audio.
        juce::AudioBuffer<float> output (outputs, keepAudio ? (int) totalSamples : 0);
        output.clear();
        LevelMeter meter;

        HostPlayHead playHead (rate);
        playHead.bpm = job.hostBpm;
        // The play head lives on this function's stack, so it is detached again before the
        // function returns.
        plugin.setPlayHead (&playHead);
        // A DAW sets its export's processing mode before it prepares the plug-in for it.
        plugin.setNonRealtime (job.pace == Pace::offline);
        plugin.prepareToPlay (rate, block);

        const auto events = schedule (job.notes, job.fileEvents, rate);
        // finished ends the message loop below; settled and afterSettleDone pass control to the
        // message thread for afterSettle and back.
        std::atomic<bool> finished { false }, settled { false }, afterSettleDone { false };

        std::thread audioThread ([&]
        {
            juce::AudioBuffer<float> buffer (channels, block);
            juce::MidiBuffer midi;
            quondasupport::RealtimePace pace (rate);

            // Settle: silent blocks at the pace of a sound card.
            const auto settle = [&]
            {
                // Rounded up to whole blocks: 0.5 s at 48000 Hz in blocks of 512 is 46.875, so 47
                // blocks.
                const auto settleBlocks = (int) std::ceil (job.settleSeconds * rate / block);
                pace.restart();

                for (int i = 0; i < settleBlocks; ++i)
                {
                    buffer.clear();
                    midi.clear();
                    plugin.processBlock (buffer, midi);
                    // Waits until the blocks so far would have played, so the settle keeps
                    // real-time pace whatever the job's pace is.
                    pace.waitUntilPlayed ((juce::int64) (i + 1) * block);
                }
            };

            settle();

            if (job.afterSettle)
            {
                // The render thread then polls every 0.5 ms until the message thread has run
                // afterSettle.
                settled = true;

                while (! afterSettleDone)
                    std::this_thread::sleep_for (std::chrono::microseconds (500));

                // A second settle lets the plug-in process with the values afterSettle set before
                // playback starts.
                settle();
            }

            // Render from sample 0 with the transport playing.
            playHead.playing = true;
            size_t next = 0, nextTempo = 0, nextParameter = 0;
            double ppq = 0.0;
            // The pace restarts so that real-time waits count from the first render block.
            pace.restart();

            for (juce::int64 pos = 0; pos < totalSamples; pos += block)
            {
                // The last block is shorter when the length is not a multiple of the block size.
                const auto n = (int) juce::jmin ((juce::int64) block, totalSamples - pos);

                // Tempo and automation as a DAW reports them: the values at the block's start.
                for (; nextTempo < job.tempoChanges.size() && sampleAt (job.tempoChanges[nextTempo].time, rate) <= pos; ++nextTempo)
                    playHead.bpm = job.tempoChanges[nextTempo].bpm;

                // Each change is applied once, from this thread, at the first block starting at or
                // after its time; the loop stops at the first change still ahead, so entries are
                // taken in list order.
                for (; nextParameter < job.parameterChanges.size()
                       && sampleAt (job.parameterChanges[nextParameter].time, rate) <= pos; ++nextParameter)
                    job.parameterChanges[nextParameter].parameter->setValueNotifyingHost (job.parameterChanges[nextParameter].value);

                playHead.position = pos;
                playHead.ppq = ppq;
                // Passing avoidReallocating keeps the existing allocation, so a short last block
                // does not allocate.
                buffer.setSize (channels, n, false, false, true);
                buffer.clear();
                midi.clear();

                // Events are placed at their offset inside the block; sample 24000 in the block
                // starting at 23552 goes at offset 448.
                for (; next < events.size() && events[next].sample < pos + n; ++next)
                    midi.addEvent (events[next].message, (int) (events[next].sample - pos));

                plugin.processBlock (buffer, midi);

                meter.add (buffer, n);
                if (keepAudio)
                    for (int ch = 0; ch < outputs; ++ch)
                        output.copyFrom (ch, (int) pos, buffer, ch, 0, n);

                // The beat position advances at this block's tempo: 512 samples at 48000 Hz and
                // 120 bpm add about 0.0213 quarter notes.
                ppq += (double) n / rate * playHead.bpm.load() / 60.0;

                if (job.pace == Pace::realtime)
                    pace.waitUntilPlayed (pos + n);
            }

            finished = true;
        });

        // The calling thread keeps dispatching in 10 ms slices, so the plug-in's messages and
        // afterSettle run here while the render thread works.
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
        // Resources are released and the processing mode reset only after the render thread has
        // joined.
        plugin.releaseResources();
        plugin.setNonRealtime (false);
        plugin.setPlayHead (nullptr);
        level = meter.result();
        return output;
    }
}
