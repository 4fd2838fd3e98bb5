#include "engine/vary/VaryModel.h"
#include "FiveParameterProcessor.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <new>

// Every heap allocation made through operator new on this thread is counted, so a test can
// show that the audio-thread calls of the vary model allocate nothing.
namespace
{
    thread_local long allocationCount = 0;

    void* countedAllocation (std::size_t size)
    {
        ++allocationCount;
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* countedAlignedAllocation (std::size_t size, std::align_val_t alignment)
    {
        ++allocationCount;
        const auto a = static_cast<std::size_t> (alignment);
        if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return countedAlignedAllocation (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAlignedAllocation (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (VaryAudioThread, CountingSeesAnAllocation)
{
    const auto before = allocationCount;
    auto* p = new juce::String ("an allocating string");
    delete p;
    EXPECT_GE (allocationCount - before, 2);
}

TEST (VaryAudioThread, DrawAndApplyAllocateNothing)
{
    varytest::FiveParameterProcessor processor;
    tq::vary::Model model;
    model.attachToProcessor (processor);
    model.setRange (0, 0.3f);
    model.setRange (1, 0.2f);
    model.setRange (2, 0.1f);

    // What the processor resolves once, when it binds the model.
    const juce::String gain ("gain"), pitch ("pitch"), fine ("fine");
    float noteOffsets[tq::vary::Model::maxSlots] {};
    float sum = 0.0f;

    const auto before = allocationCount;
    const auto pitchIndex = model.indexOf (pitch);
    const auto fineIndex = model.indexOf (fine);

    for (int block = 0; block < 1000; ++block)
    {
        if (model.activeCount.load() > 0)
        {
            model.rollOffsets (model.currentOffsets, model.rngState);
            model.publishLiveOffsets (model.currentOffsets);
        }
        else
        {
            tq::vary::Model::clearOffsets (model.currentOffsets);
        }

        sum += model.applyById (gain, -6.0f) + model.applyById (pitch, 3.0f) + model.applyById (fine, -20.0f);

        tq::vary::Model::clearOffsets (noteOffsets);
        model.rollOffsets (noteOffsets, model.rngState);
        model.publishLiveOffsets (noteOffsets);
        sum += model.applyOffset (pitchIndex, 3.0f, noteOffsets) + model.applyOffset (fineIndex, -20.0f, noteOffsets);
    }

    EXPECT_EQ (allocationCount - before, 0);
    EXPECT_TRUE (std::isfinite (sum));
}
