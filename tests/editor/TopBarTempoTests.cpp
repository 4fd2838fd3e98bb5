/*
 * Checks the top bar's tempo controls against a Rig's session: tap tempo, the halve, double and
 * detect buttons, the typed tempo field, the bars box and the effective and host tempo texts. Each
 * test acts through the bar's widgets, then reads back the session's state and the widgets' texts
 * or colours. Table cases share one Rig, so each case first sets its own starting tempo.
 */
#include "TopBarRig.h"

#include "kit/Colours.h"

using topbartest::Rig;

TEST (TopBarTempo, TapTempoCountsTheLastEightTapsFromTheFourthAndRestartsAfterAPause)
{
    // Gaps are seconds between taps. For the exactly-2 s case, five taps span 3.5 s over four
    // gaps, 60 / 0.875 = 68.57, shown as 68.6. For twelve taps, the last eight span seven 0.25 s
    // gaps, giving 240.
    struct Case { const char* name; std::vector<double> gaps; double expected; };
    const Case cases[] {
        { "three taps change nothing", { 0.0, 0.5, 0.5 }, 93.5 },
        { "the fourth tap sets the tempo", { 0.0, 0.5, 0.5, 0.5 }, 120.0 },
        { "only the last eight count", { 0.0, 0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25 }, 240.0 },
        { "a pause of 2.5 s starts a new series", { 0.0, 0.5, 0.5, 0.5, 2.5, 0.25, 0.25 }, 120.0 },
        { "a pause of exactly 2 s does not", { 0.0, 0.5, 0.5, 0.5, 2.0 }, 68.6 },
        { "rounded to 0.1 BPM", { 0.0, 0.7, 0.7, 0.7 }, 85.7 },
    };

    Rig rig;
    rig.load();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starting from 93.5 lets the three-tap case show that no tempo was set. In the 2.5 s
        // case, the 120 comes from the first series, since the second has only three taps.
        rig.session.setBpm (93.5);
        double t = rig.now + 100.0;   // a new series for each case
        for (double gap : c.gaps)
            rig.tapAt (t += gap);
        EXPECT_DOUBLE_EQ (rig.session.bpm, c.expected);
    }
}

TEST (TopBarTempo, ANewTopBarStartsWithoutTaps)
{
    Rig rig;
    rig.load();
    rig.session.setBpm (93.5);
    for (double t : { 10.0, 10.5, 11.0 })
        rig.tapAt (t);

    rig.bar.reset();
    rig.makeBar();
    rig.show (1.0f);
    // This tap is 0.5 s after the old third tap, so old taps carried over would set 120. The
    // unchanged 93.5 shows that the new bar counts from zero.
    rig.tapAt (11.5);
    EXPECT_DOUBLE_EQ (rig.session.bpm, 93.5);
}

TEST (TopBarTempo, HalveDoubleDetectAndTypedTempos)
{
    Rig rig;
    rig.load();
    auto& bar = *rig.bar;

    struct Command { double start; juce::Button* button; double expected; };
    // Halving 40 and doubling 200 would leave the 30 to 300 range, and the results stop at its
    // ends.
    const Command commands[] {
        { 40.0, &bar.halveButton, 30.0 },
        { 100.0, &bar.halveButton, 50.0 },
        { 200.0, &bar.doubleButton, 300.0 },
        { 70.0, &bar.doubleButton, 140.0 },
        { 93.5, &bar.detectButton, rig.session.detectedBpm },
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE (c.button->getButtonText() + " at " + juce::String (c.start));
        rig.session.setBpm (c.start);
        Rig::click (*c.button);
        EXPECT_DOUBLE_EQ (rig.session.bpm, c.expected);
        EXPECT_EQ (bar.bpmField.getText(), juce::String (c.expected, 2));
    }

    // Finishing an edit: a leading number from 30 to 300 is taken, anything else leaves the
    // tempo and puts the session's tempo back into the field.
    struct Typed { const char* text; double expected; };
    const Typed typed[] {
        { "abc", 93.5 }, { "20", 93.5 }, { "301", 93.5 }, { "", 93.5 }, { "-140", 93.5 },
        { "140", 140.0 }, { "30", 30.0 }, { "300", 300.0 }, { "128.5 bpm", 128.5 },
    };
    for (const auto& c : typed)
    {
        SCOPED_TRACE (c.text);
        rig.session.setBpm (93.5);
        testsupport::pumpMessages();
        bar.bpmField.setText (c.text, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (rig.session.bpm, c.expected);
        EXPECT_EQ (bar.bpmField.getText(), juce::String (c.expected, 2));
    }
}

TEST (TopBarTempo, TheBarsBoxShowsAutomaticBarsAndStoresTheChoice)
{
    Rig rig;
    rig.load();
    auto& box = rig.bar->barsBox;

    EXPECT_EQ (box.getNumItems(), 7);
    // IDs are 1 for Auto and 100 plus the bar count for fixed counts.
    const std::pair<int, const char*> items[] { { 1, "Auto" }, { 101, "1 bar" }, { 102, "2 bars" }, { 104, "4 bars" },
                                                { 108, "8 bars" }, { 116, "16 bars" }, { 132, "32 bars" } };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (box.getItemId (i), items[i].first);
        EXPECT_EQ (box.getItemText (i), items[i].second);
    }

    // A setting of 0 means automatic, and bars is the count in use. The box shows it as plain text
    // with no item selected, so its ID is 0.
    ASSERT_EQ (rig.session.barsSetting, 0);
    ASSERT_EQ (rig.session.bars, 4);
    EXPECT_EQ (box.getText(), "Auto (4)");
    EXPECT_EQ (box.getSelectedId(), 0);

    box.setSelectedId (108, juce::sendNotificationSync);
    testsupport::pumpMessages();
    EXPECT_EQ (rig.session.barsSetting, 8);
    EXPECT_EQ (box.getSelectedId(), 108);

    box.setSelectedId (1, juce::sendNotificationSync);
    testsupport::pumpMessages();
    EXPECT_EQ (rig.session.barsSetting, 0);
    EXPECT_EQ (box.getText(), "Auto (" + juce::String (rig.session.bars) + ")");
    EXPECT_EQ (box.getSelectedId(), 0);

    // A setting the box does not offer (as a stored state may hold) selects nothing, shows
    // nothing, and mirroring it does not write it back.
    rig.session.setBarsSetting (3);
    testsupport::pumpMessages();
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (rig.session.barsSetting, 3);
}

TEST (TopBarTempo, EffectiveAndHostTempoTexts)
{
    struct Case { double host; bool sync; const char* effective; const char* hostText; };
    // A host tempo of 0 counts as none: the local tempo shows, whatever sync is. The host label
    // uses one decimal, so 98.76 reads 98.8.
    const Case cases[] {
        { 120.0, true, "120.00 DAW", "" },
        { 120.0, false, "93.50 Local", "DAW 120.0" },
        { 98.76, false, "93.50 Local", "DAW 98.8" },
        { 0.0, true, "93.50 Local", "DAW --" },
        { 0.0, false, "93.50 Local", "DAW --" },
    };

    Rig rig;
    auto& bar = *rig.bar;
    for (bool withSample : { false, true })
    {
        // The sample is loaded once and kept, so only the first pass runs without one.
        if (withSample)
            rig.load();
        rig.session.setBpm (93.5);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.host) + (c.sync ? " sync" : " no sync") + (withSample ? ", sample" : ""));
            rig.processor.hostBpm.store (c.host);
            rig.setParameter ("sync", c.sync ? 1.0f : 0.0f);
            bar.refresh();
            EXPECT_EQ (bar.effectiveField.getText(), c.effective);
            EXPECT_EQ (bar.hostBpmLabel.getText(), c.hostText);

            // Tempo texts are ink only with a sample; the host label stays muted either way.
            const auto text = withSample ? tq::colours::ink : tq::colours::muted;
            EXPECT_EQ (bar.effectiveField.findColour (juce::Label::textColourId), text);
            EXPECT_EQ (bar.bpmField.findColour (juce::Label::textColourId), text);
            EXPECT_EQ (bar.hostBpmLabel.findColour (juce::Label::textColourId), tq::colours::muted);
        }
    }
}
