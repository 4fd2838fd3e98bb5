/*
 * Builds the plug-in window, adopts the top bar's and pad editor's controls as its own children,
 * and routes pad selection and file loading between the views. resized derives one scale from the
 * window width, hands it with the solved layout to every view and then places the waveform and pad
 * grid. paint draws the backdrop, shading, border and header before the layout. A repeating timer
 * polls playheads, levels, top-bar readouts and the idle hint.
 */
#include "editor/LorvexEditor.h"

#include "editor/EditorLayout.h"
#include "editor/ScaledImageCache.h"
#include "kit/Branding.h"
#include "kit/Colours.h"
#include "kit/HelpBar.h"

// buildLayout is static, so it can run in the base-class initialiser before this class's members
// exist.
LorvexEditor::LorvexEditor (LorvexProcessor& p)
    : tq::EditorShell (p, buildLayout()),
      processor (p),
      topBar (p),
      waveformView (p),
      padGrid (p),
      padEditor (p)
{
    backdropImage = [] (const juce::String& name, int width, int height)
    {
        return lorvex::getScaledResourceImage (name, width, height);
    };

    setLookAndFeel (&lookAndFeel);

    // The two controllers are never shown themselves: their controls become the window's
    // own children, which they place in window coordinates from their resized.
    const auto topBarControls = topBar.getChildren();
    const auto padEditorControls = padEditor.getChildren();
    for (auto* c : topBarControls)
        addAndMakeVisible (c);
    for (auto* c : padEditorControls)
        addAndMakeVisible (c);

    addAndMakeVisible (waveformView);
    addAndMakeVisible (padGrid);

    topBar.onLoadFile = [this] (const juce::File& file) { waveformView.loadFile (file); };
    // Selection from either the grid or the waveform goes through selectPad, so the grid, the pad
    // editor and the section title stay in step.
    padGrid.onPadSelected = [this] (int pad) { selectPad (pad); };
    waveformView.onPadSelected = [this] (int pad) { selectPad (pad); };

    tq::setHelp (waveformView, "Waveform", "Click to preview, double-click to confirm a chop, drag to edit, or scroll to zoom");

    initialiseShell();

    // One tick straight away, so the first paint already shows the current playheads and hint
    // instead of waiting one timer interval.
    timerCallback();
    startTimer (timerIntervalMs);
}

LorvexEditor::~LorvexEditor()
{
    // The shell's help bar and dice buttons outlive the look-and-feel member: detached
    // first, nothing refers to it when it goes.
    setLookAndFeel (nullptr);
}

tq::layout::Result LorvexEditor::buildLayout()
{
    return lorvex::buildInstrumentLayout();
}

void LorvexEditor::install()
{
    LorvexProcessor::setEditorFactory ([] (LorvexProcessor& p) -> juce::AudioProcessorEditor* { return new LorvexEditor (p); });
}

float LorvexEditor::uiScale() const noexcept
{
    // Example: a layout 1000 wide in a 1500 px window gives 1.5. A layout width of 0 gives 1
    // rather than dividing by zero.
    return result.width > 0 ? (float) getWidth() / (float) result.width : 1.0f;
}

//==============================================================================
void LorvexEditor::resized()
{
    const float s = uiScale();
    const int w = getWidth(), h = getHeight();

    lookAndFeel.scale = s;
    // The dark top band is 36 * s high, the same height as the product header drawn in paint.
    getProperties().set ("tqDarkTop", juce::roundToInt (36.0f * s));

    helpBar.scale = s;
    helpBar.repaint();
    // The help bar is 26 * s high at the window's bottom, but never taller than the window itself.
    const int barHeight = juce::jmin (h, juce::roundToInt (26.0f * s));
    helpBar.setBounds (0, h - barHeight, w, barHeight);

    if (sectionDice.isAttached())
        sectionDice.place (s);

    // Each controller needs the layout and scale before its resized, because it places the adopted
    // controls from them in window coordinates.
    topBar.layout = &result;
    topBar.scale = s;
    topBar.resized();
    padEditor.layout = &result;
    padEditor.scale = s;
    padEditor.resized();

    waveformView.scale = s;
    waveformView.resized();
    padGrid.scale = s;
    padGrid.resized();

    // The two workspace views go into the "wave" and "pads" cells of the instrument layout.
    result.place (waveformView, "wave", s);
    result.place (padGrid, "pads", s);
}

void LorvexEditor::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float s = uiScale();
    const auto bounds = getLocalBounds().toFloat();

    g.fillAll (tq::colours::background);

    // The backdrop is scaled once per physical size, so that a window on a dense screen
    // gets a sharp picture and painting it is a plain copy.
    const float f = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto image = backdropImage != nullptr
                           ? backdropImage ("backdrop_jpg", juce::roundToInt ((float) w * f), juce::roundToInt ((float) h * f))
                           : juce::Image();
    if (image.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (image, bounds, juce::RectanglePlacement::stretchToFit);
    }

    // Darkened towards the bottom, where the pads and the help bar sit.
    const auto dark = tq::colours::background;
    // The shade's alpha runs 0.18 at the top, 0.38 at 28 %, 0.62 at 55 % and 0.9 at the bottom.
    juce::ColourGradient shade (dark.withAlpha (0.18f), 0.0f, 0.0f, dark.withAlpha (0.9f), 0.0f, (float) h, false);
    shade.addColour (0.28, dark.withAlpha (0.38f));
    shade.addColour (0.55, dark.withAlpha (0.62f));
    g.setGradientFill (shade);
    g.fillRect (bounds);

    const auto amber = tq::colours::amber;
    g.setGradientFill (juce::ColourGradient (amber.withAlpha (0.22f), 0.0f, 0.0f, amber.withAlpha (0.04f), 0.0f, (float) h, false));
    // The amber border fades downwards and is 0.75 * s thick, but never thinner than 1 px.
    g.drawRect (bounds, juce::jmax (1.0f, 0.75f * s));

    tq::drawProductHeader (g, { 0.0f, 0.0f, (float) w, 36.0f * s }, s, 0.0f);

    // The layout paints last, over the backdrop and shading, so section titles changed by
    // selectPad appear at the next repaint.
    result.paint (g, s, {});
}

//==============================================================================
void LorvexEditor::timerCallback()
{
    waveformView.updatePlayPositions();
    padGrid.updateLevels();
    topBar.refresh();
    updateHint();
}

void LorvexEditor::updateHint()
{
    const bool has = processor.session.hasSample();
    // The help bar is touched only when the loaded state flips. hintSet forces the write on the
    // first call, even when no sample is loaded.
    if (has == hadSample && hintSet)
        return;

    hadSample = has;
    hintSet = true;
    helpBar.hint = has ? loadedHint : emptyHint;
    helpBar.repaint();
}

//==============================================================================
juce::String LorvexEditor::padTitle (int pad)
{
    // Example: pad 20 is clamped as in range, is at least 16 so it gets "B", and 20 % 16 + 1 = 5
    // padded to "05" gives "Pad B05". Pad 3 gives "Pad A04".
    pad = juce::jlimit (0, lorvex::maxPads - 1, pad);
    return juce::String ("Pad ") + (pad < 16 ? "A" : "B") + juce::String (pad % 16 + 1).paddedLeft ('0', 2);
}

void LorvexEditor::selectPad (int pad)
{
    padGrid.selectPad (pad);
    padEditor.setPadIndex (pad);

    // Only the first section named "pad" is retitled. The repaint is needed because result.paint
    // draws the titles.
    for (auto& section : result.sections)
    {
        if (section.name == "pad")
        {
            section.title = padTitle (pad);
            break;
        }
    }

    repaint();
}
