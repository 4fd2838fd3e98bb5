/*
 * Drives the pad editor against a real processor session: each test builds an EditorRig, moves
 * knobs, choice rows and buttons, then compares the session's pad records field by field with an
 * expected copy. The knobRows table ties each knob, reached through a pointer to member, to the
 * Field it edits and to its expected name, range, step, default, suffix and mid value, so one loop
 * covers every knob. fieldValue and setField translate between a Field and the matching
 * PadSettings member. Session changes reach the editor as change broadcasts, so tests pump the
 * message loop before looking, and ChangeCounter counts those broadcasts.
 */
#include "PadTestRig.h"

#include "editor/EditorLayout.h"
#include "editor/PadEditor.h"
#include "editor/EditorLayout.h"
#include "tools/support/TestProcessor.h"
#include "kitcontrols/ControlsFixture.h"
#include "support/RandomPads.h"

#include <gtest/gtest.h>
#include <memory>

using namespace padtest;
using testsupport::ChangeCounter;
using testsupport::pumpMessages;
using Field = lorvex::PadEditor::Field;

namespace
{
    struct EditorRig : Rig
    {
        // Handles the messages queued while the processor and editor were built, so each test
        // starts from a settled editor.
        EditorRig() { pumpMessages(); }

        // A reference into the live session, so writes through it go around the editor and send no
        // broadcast of their own.
        lorvex::PadSettings& pad (int index) { return processor.session.pads[(size_t) index]; }

        void click (juce::Button& b)
        {
            // In JUCE, triggerClick posts the click as a message, so the pump is what actually
            // runs the button's handler.
            b.triggerClick();
            pumpMessages();
        }

        // Every pad at random, shown by the editor before the test looks.
        void randomisePads (int seed)
        {
            juce::Random rng (seed);
            testsupport::randomisePads (processor.session.pads, rng);
            // The broadcast is what makes the editor reload the shown pad; without the pump it
            // would still show the old values.
            processor.session.sendChangeMessage();
            pumpMessages();
        }

        // Constructed after the Rig base whose processor it edits, and destroyed before it.
        lorvex::PadEditor editor { processor };
    };

    struct KnobRow
    {
        // A pointer to the editor's knob member, applied as rig.editor.*row.knob so one table
        // serves all seven knobs.
        lorvex::PadEditor::Knob lorvex::PadEditor::*knob;
        Field field;
        const char* name;
        // step is the slider's interval; the tests also use half of it as the tolerance once the
        // knob has snapped a value.
        double minimum, maximum, step, defaultValue;
        const char* suffix;
        double centre;           // the value at the knob's mid position
        double newValue;         // a value the tests turn the knob to
    };

    // Attack's 30 ms and release's 200 ms lie far below the middle of their ranges, so only those
    // two knobs are skewed; every other centre is the plain midpoint of its range, e.g. gain's -12
    // between -36 and 12.
    const KnobRow knobRows[] {
        { &lorvex::PadEditor::pitchKnob, Field::pitch, "Pitch", -24, 24, 1, 0, " st", 0, 7 },
        { &lorvex::PadEditor::fineKnob, Field::fine, "Fine", -100, 100, 1, 0, " ct", 0, -35 },
        { &lorvex::PadEditor::gainKnob, Field::gain, "Gain", -36, 12, 0.1, 0, " dB", -12, -3.5 },
        { &lorvex::PadEditor::panKnob, Field::pan, "Pan", -1, 1, 0.01, 0, "", 0, 0.25 },
        { &lorvex::PadEditor::attackKnob, Field::attack, "Attack", 0, 500, 0.1, 1, " ms", 30, 12.5 },
        { &lorvex::PadEditor::releaseKnob, Field::release, "Release", 3, 3000, 1, 40, " ms", 200, 640 },
        { &lorvex::PadEditor::toneKnob, Field::tone, "LP / HP", -1, 1, 0.01, 0, "", 0, -0.4 },
    };

    // The field a knob edits, as a double.
    double fieldValue (const lorvex::PadSettings& p, Field f)
    {
        // Covers all ten Field values, including reverse, mode and choke, which have no knob; the
        // trailing return is reached only by a value outside the enumerators.
        switch (f)
        {
            case Field::pitch:   return p.pitch;
            case Field::fine:    return p.fine;
            case Field::gain:    return p.gain;
            case Field::pan:     return p.pan;
            case Field::attack:  return p.attack;
            case Field::release: return p.release;
            case Field::tone:    return p.tone;
            case Field::reverse: return p.reverse ? 1.0 : 0.0;
            // The mode's enumerator index, which the choice test pairs with the play-mode button
            // of the same index.
            case Field::mode:    return (double) (int) p.mode;
            case Field::choke:   return p.choke;
        }
        return 0.0;
    }

    void setField (lorvex::PadSettings& p, Field f, double v)
    {
        switch (f)
        {
            // Integer fields are converted by truncation toward zero, so callers pass whole
            // numbers for pitch, fine, mode and choke.
            case Field::pitch:   p.pitch = (int) v; break;
            case Field::fine:    p.fine = (int) v; break;
            case Field::gain:    p.gain = (float) v; break;
            case Field::pan:     p.pan = (float) v; break;
            case Field::attack:  p.attack = (float) v; break;
            case Field::release: p.release = (float) v; break;
            case Field::tone:    p.tone = (float) v; break;
            case Field::reverse: p.reverse = v != 0.0; break;
            case Field::mode:    p.mode = (lorvex::PadPlayMode) (int) v; break;
            case Field::choke:   p.choke = (int) v; break;
        }
    }
}

TEST (PadEditor, KnobsHaveTheirNamesRangesDefaultsAndCompactMetrics)
{
    EditorRig rig;
    for (const auto& row : knobRows)
    {
        SCOPED_TRACE (row.name);
        // Binds through the member pointer; s is the juce::Slider inside the knob wrapper.
        auto& knob = rig.editor.*row.knob;
        auto& s = knob.slider;
        EXPECT_EQ (s.getName(), row.name);
        EXPECT_EQ (knob.label.getText(), row.name);
        EXPECT_EQ (knob.getProperties()["tqHelpName"].toString(), row.name);
        EXPECT_EQ (knob.getProperties()["tqHelpText"].toString(), "");
        EXPECT_TRUE (knob.isVisible());
        EXPECT_EQ (knob.getParentComponent(), &rig.editor);

        EXPECT_DOUBLE_EQ (s.getMinimum(), row.minimum);
        EXPECT_DOUBLE_EQ (s.getMaximum(), row.maximum);
        EXPECT_DOUBLE_EQ (s.getInterval(), row.step);
        EXPECT_DOUBLE_EQ (s.getDoubleClickReturnValue(), row.defaultValue);
        EXPECT_EQ (s.getTextValueSuffix(), row.suffix);
        // proportionOfLengthToValue (0.5) is the value at mid travel, so this checks the skew:
        // linear knobs give their range's midpoint, attack and release their lower centres. The
        // tolerance is a millionth of the range, e.g. 0.0005 ms for attack.
        EXPECT_NEAR (s.proportionOfLengthToValue (0.5), row.centre, 1.0e-6 * (row.maximum - row.minimum));
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);

        EXPECT_EQ ((int) s.getProperties()["tqKnobRole"], 1);
        const auto& m = knob.metrics;
        // Unscaled metrics: a 46-unit dial at top 4 in a 64 x 90 knob, the label at 53 for 14, the
        // value at 70 for 17; the resized test scales the first two by the cell's width.
        EXPECT_EQ (std::vector<float> ({ m.knobSize, m.width, m.height, m.knobTop, m.labelTop, m.labelHeight, m.valueTop, m.valueHeight }),
                   std::vector<float> ({ 46, 64, 90, 4, 53, 14, 70, 17 }));
        EXPECT_EQ (knob.label.getJustificationType(), juce::Justification::centred);
        EXPECT_FLOAT_EQ (knob.label.getFont().getHeight(), 12.5f);
    }

    // JUCE's skew from a midpoint is log 0.5 / log ((centre - min) / (max - min)): attack gives
    // -0.693 / log (30 / 500) = -0.693 / -2.813 = 0.2464, release -0.693 / log (197 / 2997) =
    // 0.2546.
    EXPECT_NEAR (rig.editor.attackKnob.slider.getSkewFactor(), 0.2464, 1.0e-4);
    EXPECT_NEAR (rig.editor.releaseKnob.slider.getSkewFactor(), 0.2546, 1.0e-4);

    // As many decimals as the step has.
    EXPECT_EQ (rig.editor.pitchKnob.slider.getTextFromValue (12.0), "12 st");
    EXPECT_EQ (rig.editor.gainKnob.slider.getTextFromValue (-3.5), "-3.5 dB");
    EXPECT_EQ (rig.editor.panKnob.slider.getTextFromValue (0.25), "0.25");
    EXPECT_EQ (rig.editor.releaseKnob.slider.getTextFromValue (40.0), "40 ms");
}

TEST (PadEditor, RowsAndButtonsAreBuiltWithTheirTextsAndColours)
{
    EditorRig rig;
    auto& e = rig.editor;

    // Collects a ChoiceButtons row's captions in index order.
    const auto texts = [] (tq::ChoiceButtons& row)
    {
        juce::StringArray t;
        for (int i = 0; i < row.getNumButtons(); ++i)
            t.add (row.getButton (i).getButtonText());
        return t;
    };
    EXPECT_EQ (texts (e.playModeButtons), juce::StringArray ({ "Gate", "Next", "End", "Loop" }));
    EXPECT_EQ (texts (e.chokeButtons), juce::StringArray ({ "0", "1", "2", "3", "4" }));
    EXPECT_FALSE (e.playModeButtons.isToggleMode());
    EXPECT_FALSE (e.chokeButtons.isToggleMode());

    // The choke buttons' on colour is a blend 32% of the way between two fixed colours; only the
    // choke row sets it, and the play-mode row keeps the look-and-feel's colour.
    const auto chokeOn = juce::Colour (0xff0f1013).interpolatedWith (juce::Colour (0xffc9783f), 0.32f);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (e.chokeButtons.getButton (i).findColour (juce::TextButton::buttonOnColourId), chokeOn);
        EXPECT_EQ (e.chokeButtons.getButton (i).findColour (juce::TextButton::textColourOnId), juce::Colour (0xfff3e7d8));
    }
    EXPECT_FALSE (e.playModeButtons.getButton (0).isColourSpecified (juce::TextButton::buttonOnColourId));

    EXPECT_EQ (e.reverseButton.getButtonText(), "Reverse");
    EXPECT_TRUE (e.reverseButton.getClickingTogglesState());
    EXPECT_EQ (e.copyToAllButton.getButtonText(), "Copy to all");
    EXPECT_FALSE (e.copyToAllButton.getClickingTogglesState());
    EXPECT_EQ (e.copyToAllButton.getTooltip(), "Apply this pad playback mode, choke, envelope and filter to all pads");

    // A new editor shows pad 0 as the session holds it: the defaults.
    EXPECT_EQ (e.getPadIndex(), 0);
    // 40 ms release, 1 ms attack, play mode 0 and choke 1 are what the session's pad 0 holds
    // before any edit.
    EXPECT_EQ (e.releaseKnob.slider.getValue(), 40.0);
    EXPECT_EQ (e.attackKnob.slider.getValue(), 1.0);
    EXPECT_EQ (e.playModeButtons.getSelectedIndex(), 0);
    EXPECT_EQ (e.chokeButtons.getSelectedIndex(), 1);
    EXPECT_FALSE (e.reverseButton.getToggleState());
}

TEST (PadEditor, TurningAKnobChangesThatFieldOfTheCurrentPadOnly)
{
    EditorRig rig;
    // Random values let a write to the wrong pad or field show in the whole-array comparison,
    // where matching defaults could hide it.
    rig.randomisePads (11);
    rig.editor.setPadIndex (9);

    for (const auto& row : knobRows)
    {
        SCOPED_TRACE (row.name);
        // A fresh copy for each knob, since the previous knob's write belongs to the new baseline.
        const auto before = rig.processor.session.pads;
        ChangeCounter changes (rig.processor.session);

        (rig.editor.*row.knob).slider.setValue (row.newValue, juce::sendNotificationSync);

        auto expected = before;
        setField (expected[9], row.field, row.newValue);
        EXPECT_NEAR (fieldValue (rig.pad (9), row.field), row.newValue, 1.0e-5);
        // The stored value can differ from newValue by float rounding, e.g. -0.4 as a float, so
        // once the near check has passed, expected takes the pad's actual value for this one
        // field; every other field and pad must still match exactly.
        setField (expected[9], row.field, fieldValue (rig.pad (9), row.field));
        EXPECT_TRUE (rig.processor.session.pads == expected);
        // Exactly one session broadcast per knob turn.
        EXPECT_EQ (changes.take(), 1);
    }
}

TEST (PadEditor, DoubleAndAltClicksReturnKnobsToTheirDefaults)
{
    EditorRig rig;
    auto& e = rig.editor;
    // The knobs have no size yet; at 64 x 90 they lay out from their metrics, making the slider 46
    // units square, so (23, 23) is its middle.
    for (auto* knob : { &e.attackKnob, &e.releaseKnob, &e.gainKnob })
        knob->setSize (64, 90);

    e.releaseKnob.slider.setValue (900.0, juce::sendNotificationSync);
    e.attackKnob.slider.setValue (250.0, juce::sendNotificationSync);
    // The value reached the pad before the reset, so the checks below show that the double-click
    // writes the default back too.
    ASSERT_EQ (rig.pad (0).release, 900.0f);

    const juce::Point<float> centre { 23, 23 };
    controlstest::doubleClick (e.releaseKnob.slider, centre, controlstest::button);
    controlstest::doubleClick (e.attackKnob.slider, centre, controlstest::button);
    EXPECT_EQ (e.releaseKnob.slider.getValue(), 40.0);
    EXPECT_EQ (e.attackKnob.slider.getValue(), 1.0);
    EXPECT_EQ (rig.pad (0).release, 40.0f);
    EXPECT_EQ (rig.pad (0).attack, 1.0f);

    // An unbound pad knob has no vary range: Alt and a single click also go back.
    e.gainKnob.slider.setValue (-20.0, juce::sendNotificationSync);
    auto& s = e.gainKnob.slider;
    // A press and a release at the same point with Alt held, with no drag between, make a single
    // Alt-click.
    s.mouseDown (controlstest::mouseEvent (s, centre, controlstest::alt, centre));
    s.mouseUp (controlstest::mouseEvent (s, centre, juce::ModifierKeys (juce::ModifierKeys::altModifier), centre));
    EXPECT_EQ (s.getValue(), 0.0);
    EXPECT_EQ (rig.pad (0).gain, 0.0f);
}

TEST (PadEditor, ChoiceRowsAndReverseWriteTheirFields)
{
    EditorRig rig;
    rig.randomisePads (5);
    rig.editor.setPadIndex (3);

    // Each button with the field it sets and the value: choke buttons 0 to 4 set choke to their
    // index, play-mode buttons 0 to 3 set mode to the enumerator with that index.
    struct Case { juce::Button* button; Field field; double value; };
    std::vector<Case> cases;
    for (int i = 0; i < 5; ++i)
        cases.push_back ({ &rig.editor.chokeButtons.getButton (i), Field::choke, (double) i });
    for (int i = 0; i < 4; ++i)
        cases.push_back ({ &rig.editor.playModeButtons.getButton (i), Field::mode, (double) i });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getButtonText());
        auto expected = rig.processor.session.pads;
        setField (expected[3], c.field, c.value);
        rig.click (*c.button);
        EXPECT_TRUE (rig.processor.session.pads == expected);
        EXPECT_TRUE (c.button->getToggleState());
    }

    // The first click flips reverse away from its random start and the second flips it back, so
    // both directions are checked whatever the seed gave.
    for (bool on : { ! rig.pad (3).reverse, rig.pad (3).reverse })
    {
        auto expected = rig.processor.session.pads;
        expected[3].reverse = on;
        rig.click (rig.editor.reverseButton);
        EXPECT_TRUE (rig.processor.session.pads == expected);
    }
}

TEST (PadEditor, ShowingAPadWritesNothing)
{
    EditorRig rig;
    rig.randomisePads (23);
    const auto before = rig.processor.session.pads;
    ChangeCounter changes (rig.processor.session);

    // Out-of-range indices are clamped: 40 shows pad 31 and -3 shows pad 0.
    for (int index : { 5, 31, 0, 40, -3 })
    {
        SCOPED_TRACE (index);
        rig.editor.setPadIndex (index);
        const int shown = juce::jlimit (0, 31, index);
        EXPECT_EQ (rig.editor.getPadIndex(), shown);
        const auto& p = before[(size_t) shown];
        // Half a step plus a hair of tolerance, since the slider snaps the pad's value to its
        // interval, e.g. a random gain of -3.47 shows as -3.5.
        for (const auto& row : knobRows)
            EXPECT_NEAR ((rig.editor.*row.knob).slider.getValue(), fieldValue (p, row.field), row.step / 2 + 1.0e-6) << row.name;
        EXPECT_EQ (rig.editor.reverseButton.getToggleState(), p.reverse);
        EXPECT_EQ (rig.editor.playModeButtons.getSelectedIndex(), (int) p.mode);
        EXPECT_EQ (rig.editor.chokeButtons.getSelectedIndex(), p.choke);
        // refresh reloads the shown pad, and it must not write it back either.
        rig.editor.refresh();
    }
    EXPECT_EQ (changes.take(), 0);
    EXPECT_TRUE (rig.processor.session.pads == before);
}

TEST (PadEditor, ShowingAnotherPadRepaintsTheKnobsValues)
{
    EditorRig rig;
    rig.pad (4).gain = -9.0f;
    auto& knob = rig.editor.gainKnob;
    knob.setVisible (true);
    // Once installed, the knob owns the log and JUCE deletes it when it is replaced; whole is
    // zeroed so only repaints after setPadIndex count.
    auto* log = new RepaintLog();
    knob.setCachedComponentImage (log);
    log->whole = 0;

    // The value is set without notification, so the knob's value pill must be repainted
    // by the editor or it shows the previous pad's gain.
    rig.editor.setPadIndex (4);
    EXPECT_EQ (knob.slider.getValue(), -9.0);
    EXPECT_GT (log->whole, 0);
    // Setting nullptr deletes the log before the rig goes.
    knob.setCachedComponentImage (nullptr);
}

TEST (PadEditor, AControlKeepsTheOtherFieldsAsTheSessionHoldsThem)
{
    EditorRig rig;

    // A restored gain finer than the knob's step survives a click on Reverse.
    rig.pad (0).gain = 0.05f;
    rig.pad (0).release = 123.4f;
    // The broadcast loads 0.05 and 123.4 into knobs that snap to steps of 0.1 and 1; the Reverse
    // click must not write snapped values back into gain or release.
    rig.processor.session.sendChangeMessage();
    pumpMessages();
    rig.click (rig.editor.reverseButton);
    EXPECT_TRUE (rig.pad (0).reverse);
    EXPECT_EQ (rig.pad (0).gain, 0.05f);
    EXPECT_EQ (rig.pad (0).release, 123.4f);

    // A restore that lands during a drag, before its refresh: the knob writes its own field
    // into the restored record.
    lorvex::PadSettings restored;
    restored.pitch = -5;
    restored.attack = 77.0f;
    restored.mode = lorvex::PadPlayMode::end;
    restored.choke = 4;
    // Written straight into the session with no broadcast, so the editor still shows the old pad
    // when the tone knob moves.
    rig.pad (0) = restored;
    rig.editor.toneKnob.slider.setValue (0.5, juce::sendNotificationSync);
    restored.tone = 0.5f;
    EXPECT_EQ (rig.pad (0), restored);
}

TEST (PadEditor, CopyToAllSpreadsPlaybackSettingsButNotTuningOrLevel)
{
    EditorRig rig;
    rig.randomisePads (42);
    // A reference into the session, so these writes set pad 6 directly; setPadIndex then shows
    // them before the copy.
    auto& source = rig.pad (6);
    source.attack = 5.0f;
    source.release = 300.0f;
    source.tone = -0.4f;
    source.reverse = true;
    source.mode = lorvex::PadPlayMode::loop;
    source.choke = 2;
    rig.editor.setPadIndex (6);
    const auto before = rig.processor.session.pads;

    ChangeCounter changes (rig.processor.session);
    rig.click (rig.editor.copyToAllButton);
    // The whole copy goes out as one broadcast, not one per pad.
    EXPECT_EQ (changes.take(), 1);

    for (int i = 0; i < lorvex::maxPads; ++i)
    {
        SCOPED_TRACE (i);
        const auto& p = rig.pad (i);
        const auto& was = before[(size_t) i];
        EXPECT_EQ (p.attack, 5.0f);
        EXPECT_EQ (p.release, 300.0f);
        EXPECT_EQ (p.tone, -0.4f);
        EXPECT_TRUE (p.reverse);
        EXPECT_EQ (p.mode, lorvex::PadPlayMode::loop);
        EXPECT_EQ (p.choke, 2);
        EXPECT_EQ (p.pitch, was.pitch);
        EXPECT_EQ (p.fine, was.fine);
        EXPECT_EQ (p.gain, was.gain);
        EXPECT_EQ (p.pan, was.pan);
    }
    // The source pad keeps every field, the copy onto itself included.
    EXPECT_EQ (rig.pad (6), before[6]);
}

TEST (PadEditor, ChangesMadeElsewhereShowAtTheNextBroadcast)
{
    EditorRig rig;
    auto& session = rig.processor.session;
    auto& e = rig.editor;
    e.setPadIndex (2);

    // Another view edits the current pad.
    auto edited = session.getPadSettings (2);
    edited.pitch = 9;
    edited.choke = 0;
    // setPadSettings only queues the broadcast; the editor catches up when the message loop runs.
    session.setPadSettings (2, edited);
    EXPECT_EQ (e.pitchKnob.slider.getValue(), 0.0);          // not before the broadcast arrives
    pumpMessages();
    EXPECT_EQ (e.pitchKnob.slider.getValue(), 9.0);
    EXPECT_EQ (e.chokeButtons.getSelectedIndex(), 0);

    // A restored state.
    juce::MemoryBlock state;
    {
        // A second rig whose pad 2 holds release 1500, reverse and mode next; it is destroyed
        // before its state is loaded here.
        EditorRig other;
        auto p = other.processor.session.getPadSettings (2);
        p.release = 1500.0f;
        p.reverse = true;
        p.mode = lorvex::PadPlayMode::next;
        other.processor.session.setPadSettings (2, p);
        other.processor.getStateInformation (state);
    }
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    // pumpUntil keeps running the loop until the release knob shows 1500, instead of relying on a
    // single pump.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return e.releaseKnob.slider.getValue() == 1500.0; }));
    EXPECT_TRUE (e.reverseButton.getToggleState());
    EXPECT_EQ (e.playModeButtons.getSelectedIndex(), 1);
    // Pitch is 0 again: the restored pad 2 carries the other rig's unchanged pitch in place of the
    // 9 set above.
    EXPECT_EQ (e.pitchKnob.slider.getValue(), 0.0);

    // A new sample resets the pads.
    session.clear();
    // clear's reset of the pads reaches the editor through the same broadcast.
    pumpMessages();
    EXPECT_EQ (e.releaseKnob.slider.getValue(), 40.0);
    EXPECT_FALSE (e.reverseButton.getToggleState());
    EXPECT_EQ (e.chokeButtons.getSelectedIndex(), 1);
}

TEST (PadEditor, ResizedPlacesTheControlsInTheWindowsCells)
{
    // Built a second time to check that the builder gives the same width on each call.
    const auto layout = lorvex::buildInstrumentLayout();
    ASSERT_EQ (lorvex::buildInstrumentLayout().width, layout.width);

    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        EditorRig rig;
        auto& e = rig.editor;
        fixtures::PlainEditor window (rig.processor);
        // The window is sized to the layout at scale s, 1 or 2.
        window.setSize (juce::roundToInt ((float) layout.width * s), juce::roundToInt ((float) layout.height * s));

        // Until it has a layout, resized places nothing.
        e.resized();
        EXPECT_TRUE (e.pitchKnob.getBounds().isEmpty());

        // The window adopts the controls in list order, as its own children.
        const std::vector<juce::Component*> expectedOrder {
            &e.pitchKnob, &e.fineKnob, &e.gainKnob, &e.panKnob, &e.attackKnob, &e.releaseKnob, &e.toneKnob,
            &e.playModeButtons, &e.chokeButtons, &e.reverseButton, &e.copyToAllButton,
        };
        const auto children = e.getChildren();
        // The editor creates its controls as its own children in this order, which also pairs each
        // control with its cell name below.
        ASSERT_EQ (std::vector<juce::Component*> (children.begin(), children.end()), expectedOrder);
        // Adding a control to the window takes it out of the editor, so resized now sets bounds in
        // the window's coordinates.
        for (auto* child : children)
            window.addAndMakeVisible (child);

        // The layout is borrowed by pointer; as a local of the whole test it outlives every
        // resized call.
        e.layout = &layout;
        e.scale = s;
        e.resized();

        const char* cells[] { "ppitch", "pfine", "pgain", "ppan", "patt", "prel", "ptone", "pplay", "pchoke", "prev", "copyall" };
        for (size_t i = 0; i < expectedOrder.size(); ++i)
        {
            EXPECT_FALSE (layout.scaledBounds (cells[i], s).isEmpty()) << cells[i];
            // Each control's bounds equal its named cell scaled by s, so at s = 2 every cell
            // doubles.
            EXPECT_EQ (expectedOrder[i]->getBounds(), layout.scaledBounds (cells[i], s)) << cells[i];
        }

        EXPECT_EQ (e.playModeButtons.getProperties()["tqHelpName"].toString(), "Play Mode");
        EXPECT_EQ (e.playModeButtons.getProperties()["tqHelpText"].toString(),
                   "Gate: while held; Next: one-shot to next marker; End: one-shot to sample end; Loop: repeat slice while held");
        EXPECT_EQ (e.chokeButtons.getProperties()["tqHelpName"].toString(), "Choke");
        EXPECT_EQ (e.chokeButtons.getProperties()["tqHelpText"].toString(),
                   "Choke group: 0 = off; pads in the same group cut each other");

        // The knob lays itself out from its compact metrics at the cell's width.
        auto& knob = e.pitchKnob;
        // k is the cell's width over the 64-unit metric width, so at s = 2 the dial is about 92 px
        // wide and sits 8 px down.
        const float k = (float) knob.getWidth() / 64.0f;
        EXPECT_NEAR (knob.slider.getWidth(), 46.0f * k, 1.0f);
        EXPECT_NEAR (knob.slider.getY(), 4.0f * k, 1.0f);

        // The adopted controls leave the window cleanly with the editor.
        for (auto* child : children)
            window.removeChildComponent (child);
    }
}
