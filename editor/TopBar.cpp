/*
 * Builds the top bar's controls, wires each to a session operation or a processor parameter, and
 * mirrors the session back into them. The constructor connects the source strip, tempo, bars,
 * mode, sync, knob and chop controls, then listens to the session and syncs once. Each session
 * broadcast runs syncFromSession, which copies state under the `syncing` guard, enables the
 * sample-dependent controls and ends in refresh. refresh derives the effective and host tempo
 * texts and the file line from the processor's host tempo and parameters. Nothing is placed until
 * the window sets `layout`, after which resized puts every control into its named cell.
 */
#include "editor/TopBar.h"

#include "editor/EditorLayout.h"
#include "editor/StoredPathName.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/HelpBar.h"
#include "kit/VaryBinding.h"
#include "kit/layout/LayoutTag.h"

#include <algorithm>
#include <iterator>

namespace lorvex
{
    namespace
    {
        // Goes between the parts of the info text in the file line.
        const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");

        // The bars the box offers besides "Auto".
        constexpr int barChoices[] { 1, 2, 4, 8, 16, 32 };

        // Children are appended in list order, so the first control is painted lowest and the last
        // one on top.
        void addControls (juce::Component& parent, std::initializer_list<juce::Component*> controls)
        {
            for (auto* c : controls)
                parent.addAndMakeVisible (c);
        }

        // Sets a label's text colour and text; each repaints only when it changes.
        void showText (juce::Label& label, juce::Colour colour, const juce::String& text)
        {
            label.setColour (juce::Label::textColourId, colour);
            label.setText (text, juce::dontSendNotification);
        }
    }

    std::vector<tq::layout::SourceItem> TopBar::makeSourceItems()
    {
        return instrumentSourceItems();
    }

    TopBar::TopBar (LorvexProcessor& p)
        : processor (p),
          session (p.session),
          sourceBar (makeSourceItems())
    {
        // The high-resolution millisecond counter scaled to seconds; onTap only compares
        // differences between its values against the two-second series gap.
        clock = [] { return juce::Time::getMillisecondCounterHiRes() * 0.001; };
        launchChooser = [this] (const juce::String& title, const juce::String& patterns,
                                std::function<void (const juce::File&)> onResult)
        {
            // The chooser is kept in a member because launchAsync returns at once and the chooser
            // must outlive the dialog; a new launch destroys the previous chooser.
            chooser = std::make_unique<juce::FileChooser> (title, juce::File(), patterns);
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [onResult] (const juce::FileChooser& fc) { onResult (fc.getResult()); });
        };

        addAndMakeVisible (sourceBar);
        sourceBar.onAction = [this] (const juce::String& id) { onSourceAction (id); };
        sourceBar.acceptFiles = [this] (const juce::StringArray& files) { return acceptSourceFiles (files); };
        sourceBar.onFilesDropped = [this] (const juce::StringArray& files, const juce::String&) { onSourceFilesDropped (files); };

        // Only a double-click starts editing, and losing focus commits rather than discards the
        // text. onTempoTextChanged then re-syncs, so typed text outside the session's range is
        // replaced by the current tempo.
        bpmField.setEditable (false, true, false);
        bpmField.setJustificationType (juce::Justification::centred);
        bpmField.setTooltip ("Double-click to enter the BPM");
        bpmField.onTextChange = [this] { onTempoTextChanged(); };
        addAndMakeVisible (bpmField);

        addControls (*this, { &halveButton, &doubleButton, &tapButton, &detectButton });
        halveButton.onClick = [this] { onHalveTempo(); };
        doubleButton.onClick = [this] { onDoubleTempo(); };
        tapButton.onClick = [this] { onTap(); };
        detectButton.onClick = [this] { onRestoreDetectedTempo(); };
        detectButton.setTooltip ("Restore the detected BPM");

        barsBox.addItem ("Auto", autoBarsId);
        // Each entry's id is barsIdOffset plus its bars, so "4 bars" gets 104; onBarsChanged
        // subtracts the offset again. Only 1 takes the singular "bar".
        for (int bars : barChoices)
            barsBox.addItem (juce::String (bars) + (bars == 1 ? " bar" : " bars"), barsIdOffset + bars);
        barsBox.setJustificationType (juce::Justification::centred);
        barsBox.onChange = [this] { onBarsChanged(); };
        addAndMakeVisible (barsBox);

        tq::setHelp (modeButtons, "Mode", "Warp: independent pitch and tempo. Vinyl: pitch follows speed");
        addAndMakeVisible (modeButtons);
        modeButtons.attach (*processor.parameters.getParameter (paramIds::mode), "mode");

        syncButton.setClickingTogglesState (true);
        syncButton.setTooltip ("Fit the sample to the host tempo");
        addAndMakeVisible (syncButton);
        // The attachments are declared after the controls they drive, so they are destroyed first
        // and never outlive their slider or button.
        syncAttachment = std::make_unique<ButtonAttachment> (processor.parameters, paramIds::sync, syncButton);

        effectiveField.setJustificationType (juce::Justification::centred);
        effectiveField.setMinimumHorizontalScale (1.0f);
        tq::setHelp (effectiveField, "Effective BPM",
                     "Playback uses the DAW tempo when sync has a host tempo, otherwise the sample tempo");
        addAndMakeVisible (effectiveField);

        hostBpmLabel.setJustificationType (juce::Justification::centred);
        hostBpmLabel.setMinimumHorizontalScale (1.0f);
        addAndMakeVisible (hostBpmLabel);

        addControls (*this, { &pitchKnob, &fineKnob, &gainKnob });
        pitchAttachment = std::make_unique<SliderAttachment> (processor.parameters, paramIds::pitch, pitchKnob.slider);
        fineAttachment = std::make_unique<SliderAttachment> (processor.parameters, paramIds::fine, fineKnob.slider);
        gainAttachment = std::make_unique<SliderAttachment> (processor.parameters, paramIds::gain, gainKnob.slider);
        tq::vary::bind (pitchKnob.slider, processor.varyModel, paramIds::pitch, {});
        tq::vary::bind (fineKnob.slider, processor.varyModel, paramIds::fine, {});
        tq::vary::bind (gainKnob.slider, processor.varyModel, paramIds::gain, {});
        tq::layout::tag (pitchKnob, paramIds::pitch, {});
        tq::layout::tag (fineKnob, paramIds::fine, {});
        tq::layout::tag (gainKnob, paramIds::gain, {});
        tq::layout::tag (syncButton, paramIds::sync, {});

        // Without a sample the chop buttons are disabled, but the product look keeps their
        // text readable, so the commands can still be found.
        for (auto* b : { &autoChopButton, &snapButton, &confirmAllButton, &clearButton })
            b->getProperties().set ("readableWhenDisabled", true);

        autoChopButton.setTooltip ("Suggest chop points from transients and chord changes. Keep confirmed markers.");
        autoChopButton.onClick = [this] { onAutoChop(); };

        // Set without notification so that building the knob does not trigger an auto chop.
        sensitivityKnob.slider.juce::Slider::setRange (0.0, 1.0, 0.01);
        sensitivityKnob.slider.setValue (session.sensitivity, juce::dontSendNotification);
        sensitivityKnob.slider.onValueChange = [this] { onSensitivityChanged(); };
        // While this flag is set, onSensitivityChanged only restarts the rest timer, so a drag
        // chops 150 ms after its last step or when it ends.
        sensitivityKnob.slider.onDragStart = [this] { sensitivityDragging = true; };
        sensitivityKnob.slider.onDragEnd = [this] { onSensitivityDragEnded(); };
        sensitivityRest.onRest = [this] { autoChop(); };

        snapButton.setClickingTogglesState (true);
        // A toggle reruns the auto chop with the new snap state.
        snapButton.onClick = [this] { onSnapToggled(); };

        // The grid choice is shown like every other control (the window shows only what
        // the top bar has added), so that the editor offers the equal-grid chop at all.
        // syncFromSession lights the session's grid.
        gridButtons.onChange = [this] (int index, bool) { onGridChop (index); };
        addAndMakeVisible (gridButtons);

        confirmAllButton.onClick = [this] { onConfirmAll(); };
        clearButton.onClick = [this] { onClearMarkers(); };

        // The chop controls are children of chopView rather than of the top bar, and chopView
        // places them itself through these pointers.
        chopView.autoChopButton = &autoChopButton;
        chopView.snapButton = &snapButton;
        chopView.confirmAllButton = &confirmAllButton;
        chopView.clearButton = &clearButton;
        chopView.sensitivityKnob = &sensitivityKnob;
        addControls (chopView, { &autoChopButton, &snapButton, &confirmAllButton, &clearButton, &sensitivityKnob });
        addAndMakeVisible (chopView);

        tq::setHelp (gridButtons, "Grid", "Chop into 8, 16 or 32 equal slices");

        // Removed again in the destructor, so the session never calls back into a destroyed top
        // bar.
        session.addChangeListener (this);
        syncFromSession();
    }

    TopBar::~TopBar()
    {
        session.removeChangeListener (this);
    }

    void TopBar::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        syncFromSession();
    }

    void TopBar::syncFromSession()
    {
        // Sets `syncing` for this scope only, restoring its previous value on return.
        // onBarsChanged and the trim action check it, so values copied in here are never written
        // back to the session.
        const juce::ScopedValueSetter<bool> guard (syncing, true);
        const bool has = session.hasSample();

        // Two decimals, so 120 shows as "120.00"; muted when no sample is loaded.
        showText (bpmField, has ? tq::colours::ink : tq::colours::muted, juce::String (session.bpm, 2));

        // A setting of 4 selects id 104. A setting of 0 selects "Auto", whose text is then
        // replaced by the resolved count, such as "Auto (8)".
        barsBox.setSelectedId (session.barsSetting != 0 ? session.barsSetting + barsIdOffset : autoBarsId,
                               juce::dontSendNotification);
        if (session.barsSetting == 0)
            barsBox.setText ("Auto (" + juce::String (session.bars) + ")", juce::dontSendNotification);

        // Not under the user's drag: the session still holds the value of the last run, so a
        // broadcast meanwhile would pull the knob back and the drag's end would chop with it.
        if (! sensitivityDragging)
            sensitivityKnob.slider.setValue (session.sensitivity, juce::dontSendNotification);
        snapButton.setToggleState (session.snap, juce::dontSendNotification);

        // The grid the markers were last cut with, also after a restore or a chop made
        // elsewhere; a stored grid the row does not offer lights no choice.
        const auto* grid = std::find (std::begin (gridChoices), std::end (gridChoices), session.gridDivisions);
        // A stored grid of 16 lights index 1. A grid of 12, or 0, finds no entry and clears the
        // row with -1.
        gridButtons.setSelectedIndex (grid != std::end (gridChoices) ? (int) (grid - std::begin (gridChoices)) : -1);

        // Pitch, fine, gain, mode and sync are not in this list and stay enabled without a sample.
        for (auto* c : std::initializer_list<juce::Component*> { &halveButton, &doubleButton, &tapButton, &detectButton,
                                                                 &barsBox, &autoChopButton, &sensitivityKnob, &snapButton,
                                                                 &gridButtons, &confirmAllButton, &clearButton, &bpmField })
            c->setEnabled (has);

        // Looked up by its id in the source strip. If the id is absent or not a button, the cast
        // gives null and trim is left alone.
        if (auto* trim = dynamic_cast<juce::Button*> (sourceBar.findControl ("trim")))
        {
            trim->setToggleState (session.trim, juce::dontSendNotification);
            trim->setEnabled (has);
        }

        // Runs last so the tempo texts and file line reflect the state just copied.
        refresh();
    }

    void TopBar::refresh()
    {
        const double host = processor.hostBpm.load();
        // DAW tempo applies only when the host reports a tempo above zero and the sync parameter
        // is on (above 0.5).
        const bool daw = host > 0.0 && processor.parameters.getRawParameterValue (paramIds::sync)->load() > 0.5f;
        const bool has = session.hasSample();

        showText (effectiveField, has ? tq::colours::ink : tq::colours::muted,
                  juce::String (daw ? host : session.bpm, 2) + (daw ? " DAW" : " Local"));
        showText (hostBpmLabel, tq::colours::muted,
                  host <= 0.0 ? juce::String ("DAW --") : daw ? juce::String() : "DAW " + juce::String (host, 1));

        juce::String info;
        if (has)
        {
            // Suggested markers are the unconfirmed ones.
            const auto suggested = std::count_if (session.markers.begin(), session.markers.end(),
                                                  [] (const ChopMarker& m) { return ! m.confirmed; });
            info << (int) session.getChops().size() << " pad" << separator << (int) suggested << " suggested";
            // A mode value below 0.5 is the first choice, Warp; the "warp..." note appears only
            // then, while the processor still has renders pending.
            const bool warp = processor.parameters.getRawParameterValue (paramIds::mode)->load() < 0.5f;
            if (warp && processor.getPendingRenderCount() > 0)
                info << separator << "warp...";
        }

        // The name after the last '/' or '\': the session may hold a path saved on another
        // system, which a juce::File here would not split.
        const auto name = has ? fileNameOfStoredPath (session.filePath) : juce::String ("No sample loaded");
        // "name | info" with a sample; the bare "No sample loaded" without one, since info stays
        // empty.
        sourceBar.setItemText ("file", info.isEmpty() ? name : name + " | " + info);
    }

    void TopBar::resized()
    {
        // Until the window supplies its solved layout there are no cells to place into, so
        // resizing does nothing.
        if (layout == nullptr)
            return;

        const float s = scale;
        const std::pair<juce::Component*, const char*> cells[] {
            { &sourceBar, "$source" },
            { &pitchKnob, "pitch" }, { &fineKnob, "fine" }, { &modeButtons, "mode" },
            { &syncButton, "sync" }, { &gainKnob, "gain" },
            { &bpmField, "bpm" }, { &effectiveField, "effective" },
            { &detectButton, "detect" }, { &tapButton, "tap" }, { &hostBpmLabel, "hostbpm" },
            { &doubleButton, "x2" }, { &halveButton, "half" },
            { &barsBox, "bars" },
            { &chopView, "chop-view" },
            { &gridButtons, "grid" },
        };
        for (const auto& [component, cell] : cells)
        {
            layout->place (*component, cell, s);
            // setBounds calls resized only when the size changes, so the explicit call makes a new
            // scale reach the chop controls even when chopView's bounds stay the same.
            if (component == &chopView)
            {
                chopView.scale = s;
                chopView.resized();
            }
        }

        // Font sizes follow the UI scale; at a scale of 1.5 the tempo field uses 24.
        bpmField.setFont (tq::monoFont (16.0f * s, true));
        effectiveField.setFont (tq::monoFont (13.0f * s, true));
        hostBpmLabel.setFont (tq::makeFont (tq::monoTypeface(), 10.5f * s));
    }
}
