/*
 * Tests of the vary slider and its binding to the vary model: alt-drags set a per-parameter vary
 * range from vertical mouse travel instead of changing the value, and an alt double-click clears
 * that range. Binding fills the slider's range getter and setter, live getter and gesture callback
 * from the model and starts a 66 ms timer that mirrors range and live offset into the tqVaryRange
 * and tqVaryLive properties. Ids the model does not vary leave the slider unbound and plain. The
 * gesture callback fires once per finished vary gesture, not on each move.
 */
#include "ControlsFixture.h"

#include "kit/VaryBinding.h"
#include "kit/VarySlider.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace controlstest;

namespace
{
    // Reads a numeric property, -1 when absent so a missing property never matches an expected
    // range.
    double property (const juce::Component& c, const char* key)
    {
        return (double) c.getProperties().getWithDefault (key, -1.0);
    }

    // A rotary slider bound to "gain", 60 x 60, with a count of its vary gestures.
    struct BoundSlider : ::testing::Test
    {
        VaryProcessor p;
        tq::VarySlider slider;
        int gestures = 0;
        int index = -1;

        void SetUp() override
        {
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            // Qualified to reach juce::Slider's value range, since the slider's own setRange
            // member is the vary range setter.
            slider.juce::Slider::setRange (0.0, 1.0);
            slider.setValue (0.5, juce::dontSendNotification);
            slider.setBounds (0, 0, 60, 60);
            tq::vary::bind (slider, p.model, "gain", [this] { ++gestures; });
            // The model's slot for "gain", used for every range and live-offset check below.
            index = p.model.indexOf ("gain");
        }
    };
}

TEST_F (BoundSlider, AltDragSetsTheRangeByTravelClampedToHalf)
{
    struct Case { float startRange; float travelUp; bool shift; float expected; };
    // Each pixel of upward travel adds 0.0025 to the range, or 0.0005 with shift, clamped to
    // 0..0.5: 0.1 + 20 x 0.0025 = 0.15, 0.3 - 200 x 0.0025 = -0.2 clamps to 0, and 1100 x 0.0005 =
    // 0.55 clamps to 0.5.
    const Case cases[] {
        { 0.0f, 100.0f, false, 0.25f },
        { 0.0f, 100.0f, true, 0.05f },
        { 0.0f, 200.0f, false, 0.5f },
        { 0.0f, 260.0f, false, 0.5f },
        { 0.0f, 1100.0f, true, 0.5f },
        { 0.1f, 20.0f, false, 0.15f },
        { 0.3f, -200.0f, false, 0.0f },
        { 0.3f, -100.0f, true, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.startRange) + " up " + juce::String (c.travelUp) + (c.shift ? " shift" : ""));
        p.model.setRange (index, c.startRange);
        gestures = 0;
        const auto mods = c.shift ? altShift : alt;
        const juce::Point<float> from { 30.0f, 30.0f };

        slider.mouseDown (mouseEvent (slider, from, mods, from));
        EXPECT_TRUE (slider.varyDragging);
        // The 3 px sideways offset shows that only vertical travel counts.
        slider.mouseDrag (mouseEvent (slider, from.translated (3.0f, -c.travelUp), mods, from, 1, true));
        EXPECT_NEAR (p.model.getRange (index), c.expected, 1.0e-6f);
        EXPECT_NEAR (property (slider, "tqVaryRange"), c.expected, 1.0e-6);
        // The range is written and mirrored during the drag, but the gesture is not reported yet.
        EXPECT_EQ (gestures, 0);
        slider.mouseUp (mouseEvent (slider, from.translated (3.0f, -c.travelUp), {}, from, 1, true));

        EXPECT_FALSE (slider.varyDragging);
        // The release reports the gesture once.
        EXPECT_EQ (gestures, 1);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.5) << "a vary drag leaves the value alone";
    }
}

TEST_F (BoundSlider, TheDragFollowsTheMouseAfterAltIsLetGo)
{
    // Travel counts from the press point, not the last move: the drag goes on after alt is let go,
    // and the final 100 px gives 0.25.
    drag (slider, { 30, 30 }, alt, { { { 30, 10 }, alt }, { { 30, -50 }, button }, { { 30, -70 }, button } });
    EXPECT_NEAR (p.model.getRange (index), 0.25f, 1.0e-6f);
    EXPECT_EQ (gestures, 1);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);

    // Shift is read at each move: a fine drag from 0.25 down 100 px.
    drag (slider, { 30, 30 }, alt, { { { 30, 130 }, altShift } });
    // Pressed with alt only, moved with alt and shift: 0.25 - 100 x 0.0005 = 0.2.
    EXPECT_NEAR (p.model.getRange (index), 0.2f, 1.0e-6f);
    EXPECT_EQ (gestures, 2);
}

TEST_F (BoundSlider, WithoutAltTheDragChangesTheValue)
{
    // A plain upward drag raises the value and leaves the range at 0.
    drag (slider, { 30, 30 }, button, { { { 30, 0 }, button } });
    EXPECT_GT (slider.getValue(), 0.5);
    EXPECT_FLOAT_EQ (p.model.getRange (index), 0.0f);
    EXPECT_EQ (gestures, 0);
}

TEST_F (BoundSlider, ADisabledSliderStartsNoVaryDrag)
{
    // A disabled slider ignores the drag, so neither range nor value moves.
    slider.setEnabled (false);
    drag (slider, { 30, 30 }, alt, { { { 30, -70 }, alt } });
    EXPECT_FALSE (slider.varyDragging);
    EXPECT_FLOAT_EQ (p.model.getRange (index), 0.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (gestures, 0);
}

TEST_F (BoundSlider, AltDoubleClickClearsTheRangeAndLeavesTheValue)
{
    // A return value is set so the alt double-click below shows it is not applied.
    slider.setDoubleClickReturnValue (true, 0.0);
    for (float start : { 0.3f, 0.0f })
    {
        p.model.setRange (index, start);
        // The property is primed to the start so the check below sees it rewritten to 0.
        slider.getProperties().set ("tqVaryRange", (double) start);
        gestures = 0;
        doubleClick (slider, { 30, 30 }, alt);
        EXPECT_FLOAT_EQ (p.model.getRange (index), 0.0f);
        EXPECT_EQ (property (slider, "tqVaryRange"), 0.0);
        EXPECT_EQ (gestures, 1) << "a range of 0 is still written and reported";
        EXPECT_FALSE (slider.varyDragging);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    }

    // A plain double-click is the slider's own: back to the default value.
    doubleClick (slider, { 30, 30 }, button);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    // The plain double-click reports no vary gesture.
    EXPECT_EQ (gestures, 1);
}

TEST_F (BoundSlider, TheRangeSetterRecountsOnlyWhenASlotSwitches)
{
    // 0.3 switches the slot on, so the model recounts its active slots to 1.
    slider.setRange (0.3f);
    EXPECT_EQ (p.model.activeCount.load(), 1);
    p.model.activeCount = 7;   // a stale count shows whether the setter recounted
    // 0.3 to 0.1 keeps the slot on, so the stale 7 stays.
    slider.setRange (0.1f);
    EXPECT_EQ (p.model.activeCount.load(), 7);
    // Switching the slot off recounts to 0.
    slider.setRange (0.0f);
    EXPECT_EQ (p.model.activeCount.load(), 0);
    // The setter clamps to 0.5.
    slider.setRange (0.9f);
    EXPECT_FLOAT_EQ (p.model.getRange (index), 0.5f);
}

TEST (VaryBinding, AParameterTheModelDoesNotVaryBindsNothing)
{
    VaryProcessor p;
    // "mode" and "sync" are ids the model does not vary, and "nothing" is no id at all.
    for (const char* id : { "mode", "sync", "nothing" })
    {
        SCOPED_TRACE (id);
        tq::VarySlider slider;
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setBounds (0, 0, 60, 60);
        slider.juce::Slider::setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        int gestures = 0;
        tq::vary::bind (slider, p.model, id, [&] { ++gestures; });

        // bind leaves the timer off and the live getter and gesture callback empty.
        EXPECT_FALSE (slider.isBound());
        EXPECT_FALSE (slider.isTimerRunning());
        EXPECT_FALSE (slider.getLive);
        EXPECT_FALSE (slider.onVaryEnd);

        // Alt-drag is then a plain value drag.
        drag (slider, { 30, 30 }, alt, { { { 30, 0 }, alt } });
        EXPECT_FALSE (slider.varyDragging);
        EXPECT_GT (slider.getValue(), 0.5);
        EXPECT_EQ (gestures, 0);
        // No range property is written for an unbound slider.
        EXPECT_FALSE (slider.getProperties().contains ("tqVaryRange"));
    }
}

TEST (VaryBinding, AnEmptyGestureCallbackKeepsTheSlidersOwn)
{
    VaryProcessor p;
    tq::VarySlider slider;
    int own = 0;
    // bind given an empty callback keeps this onVaryEnd, which the alt double-click then calls.
    slider.onVaryEnd = [&] { ++own; };
    tq::vary::bind (slider, p.model, "pitch", {});
    ASSERT_TRUE (slider.isBound());
    doubleClick (slider, { 5, 5 }, alt);
    EXPECT_EQ (own, 1);
}

TEST_F (BoundSlider, TheMirrorTimerCopiesTheModelOnlyOnChange)
{
    EXPECT_TRUE (slider.isTimerRunning());
    // The bound slider's mirror timer runs every 66 ms.
    EXPECT_EQ (slider.getTimerInterval(), 66);

    // A range written elsewhere (a restored state) and a live offset from the audio thread.
    p.model.setRange (index, 0.2f);
    // Written straight into the model's live offsets.
    p.model.liveOffsets[(size_t) index] = -0.5f;
    slider.timerCallback();
    // The float 0.2f widened to double is off from 0.2 by about 3e-9, inside the tolerance.
    EXPECT_NEAR (property (slider, "tqVaryRange"), 0.2, 1.0e-7);
    EXPECT_DOUBLE_EQ (property (slider, "tqVaryLive"), -0.5);

    // Values that already match are not written again: a text form of them survives a tick.
    slider.getProperties().set ("tqVaryRange", "0.2");
    slider.getProperties().set ("tqVaryLive", "-0.5");
    slider.timerCallback();
    // The text forms count as matching the model, so neither is overwritten.
    EXPECT_TRUE (slider.getProperties()["tqVaryRange"].isString());
    EXPECT_TRUE (slider.getProperties()["tqVaryLive"].isString());

    // One differing value rewrites both, as doubles.
    p.model.liveOffsets[(size_t) index] = 0.25f;
    slider.timerCallback();
    EXPECT_TRUE (slider.getProperties()["tqVaryRange"].isDouble());
    EXPECT_DOUBLE_EQ (property (slider, "tqVaryLive"), 0.25);

    // The running timer itself brings a new range within its tick.
    p.model.setRange (index, 0.4f);
    // The running timer, not a direct callback, must bring the new range within the wait limit.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return std::abs (property (slider, "tqVaryRange") - 0.4) < 1.0e-6; }, 2000));
}

TEST (VarySlider, AnUnboundSliderMirrorsNothing)
{
    tq::VarySlider slider;
    // No timer runs until the slider is bound.
    EXPECT_FALSE (slider.isTimerRunning());
    slider.timerCallback();
    EXPECT_FALSE (slider.getProperties().contains ("tqVaryRange"));
    EXPECT_FALSE (slider.getProperties().contains ("tqVaryLive"));

    // Only the range getter set: still unbound.
    slider.getRange = [] { return 0.3f; };
    slider.timerCallback();
    // A range getter alone writes nothing; mirroring also needs the setter.
    EXPECT_FALSE (slider.getProperties().contains ("tqVaryRange"));
}

TEST (VarySlider, AMissingLiveGetterMirrorsZero)
{
    tq::VarySlider slider;
    float range = 0.125f;
    slider.getRange = [&] { return range; };
    slider.setRange = [&] (float r) { range = r; };
    slider.getProperties().set ("tqVaryLive", 0.7);
    // With a range getter and setter but no live getter, the mirror writes a live offset of 0 over
    // the 0.7.
    slider.timerCallback();
    EXPECT_DOUBLE_EQ (property (slider, "tqVaryRange"), 0.125);
    EXPECT_DOUBLE_EQ (property (slider, "tqVaryLive"), 0.0);
}
