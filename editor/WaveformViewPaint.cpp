/*
 * Draws the waveform view. With no sample it shows an empty-state hint; otherwise it draws the
 * whole-sample overview with the loop and the visible range, a beat and bar ruler with loop
 * handles, and the zoomed plot with grid, peaks, loop shading, markers and playheads. Peaks come
 * from the session's per-block min and max arrays. They are rendered into a cached image per area,
 * which drawPeaks rebuilds only when the image is invalid or its physical size differs, and then
 * stretched into place. Lengths are multiplied by scale throughout so the drawing grows with the
 * window.
 */
#include "editor/WaveformView.h"

#include "editor/Panel.h"
#include "editor/StoredPathName.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"

#include <cmath>

namespace lorvex
{
    namespace
    {
        // Colours of the view's parts, as ARGB values; a few more are given inline below.
        const juce::Colour plotBackground   { 0xff0d1013 };
        const juce::Colour overviewBackground { 0xff0f1013 };
        const juce::Colour rulerBackground  { 0xff151417 };
        const juce::Colour gridColour       { 0xffd0bfa6 };
        const juce::Colour barTickColour    { 0xffa29684 };
        const juce::Colour barNumberColour  { 0xffa09689 };
        const juce::Colour loopColour       { 0xffe6a56e };
        const juce::Colour frameColour      { 0xfff3e7d8 };
        const juce::Colour selectedColour   { 0xffc9783f };
        const juce::Colour suggestionColour { 0xff79a8b8 };
        const juce::Colour waveColour       { 0xffc8b9a6 };
        const juce::Colour playheadColour   { 0xffd6cbbd };

        // At deep zoom a loop bound can lie millions of pixels off screen; the renderer's
        // fixed-point edge tables do not survive such coordinates, so fills are limited to a
        // little beyond the view, which draws the same picture.
        float nearView (float x, const juce::Component& c)
        {
            // A loop start at x -2,000,000 draws at -64, still off screen to the left.
            return juce::jlimit (-64.0f, (float) c.getWidth() + 64.0f, x);
        }

        float physicalScale (juce::Graphics& g)
        {
            // The device's physical pixels per logical pixel, never below 1, so caches are never
            // rendered at less than one pixel per point.
            return juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        }
    }

    //==============================================================================
    void WaveformView::paint (juce::Graphics& g)
    {
        // The panel background is drawn first in every state.
        drawPanel (g, getLocalBounds().toFloat(), scale);

        if (sampleLength() <= 0)
        {
            paintEmptyState (g);
            return;
        }

        paintOverview (g);
        paintRuler (g);
        paintPlot (g);

        // The drop highlight is filled last so it tints all three strips.
        if (fileDragOver)
        {
            g.setColour (loopColour.withAlpha (0.15f));
            g.fillAll();
        }
    }

    void WaveformView::paintEmptyState (juce::Graphics& g)
    {
        const auto s = scale;
        if (fileDragOver)
        {
            g.setColour (loopColour);
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 2.0f, 1.0f);
        }

        // A non-empty missingFilePath means a stored sample could not be found, which changes both
        // the message and the line under it.
        const bool missing = session.missingFilePath.isNotEmpty();
        const auto area = getLocalBounds().toFloat().reduced (4.0f * s);
        drawEmptyWaveform (g, area, missing ? "File not found. Drop it here again to reload" : "Drop audio here or press Load", s);

        // The stored path may come from another computer (a Windows path here), so its name
        // is cut from the text rather than read through juce::File.
        g.setColour (gridColour.withAlpha (0.8f));
        g.setFont (tq::bodyFont (11.0f * s));
        // The second line sits 25 scaled pixels below the area's centre, under the message.
        const auto line = area.withSizeKeepingCentre (area.getWidth(), 18.0f * s).translated (0.0f, 25.0f * s);
        g.drawText (missing ? fileNameOfStoredPath (session.missingFilePath) : juce::String ("WAV, AIFF, MP3, FLAC"),
                    line, juce::Justification::centred, true);
    }

    void WaveformView::paintOverview (juce::Graphics& g)
    {
        const auto o = overviewBounds.toFloat();
        g.setColour (overviewBackground);
        g.fillRect (overviewBounds);
        drawPeaks (g, overviewBounds, 0.0, (double) sampleLength(), overviewImage);

        // The overview always spans the whole sample, so the loop tint uses full-sample
        // coordinates.
        const auto loopX = sampleToOverviewX ((double) session.loopStart);
        const auto loopRight = sampleToOverviewX ((double) session.getLoopEndInSample());
        g.setColour (loopColour.withAlpha ((juce::uint8) 22));
        g.fillRect (juce::Rectangle<float> (loopX, o.getY(), loopRight - loopX, o.getHeight()));

        const auto viewX = sampleToOverviewX (viewStart);
        const auto viewRight = sampleToOverviewX (viewEnd);
        g.setColour (frameColour.withAlpha ((juce::uint8) 115));
        // The frame is held at 2 pixels or more wide, so a deep zoom still shows where the view
        // lies.
        g.drawRect (juce::Rectangle<float> (viewX, o.getY(), juce::jmax (viewRight - viewX, 2.0f), o.getHeight()), 1.0f);
    }

    void WaveformView::paintRuler (juce::Graphics& g)
    {
        const auto s = scale;
        const auto r = rulerBounds.toFloat();
        g.setColour (rulerBackground);
        g.fillRect (rulerBounds);
        g.setFont (tq::makeFont (tq::monoTypeface(), 10.0f * s));

        // Beats and bars count from the loop start; the session keeps the tempo within
        // 30..300 BPM, so even a 20-minute sample has a few thousand beats at most.
        const auto beat = samplesPerBeat();
        const auto pxPerBeat = pixelsPerBeat();
        const auto loopStart = (double) session.loopStart;
        // first and last are beat indices relative to the loop start, negative before it, and
        // floor and ceil include partial beats at both edges. A view of 0..96,000 with the loop at
        // 24,000 and 24,000 samples per beat gives -1..3.
        const auto first = (juce::int64) std::floor ((viewStart - loopStart) / beat);
        const auto last = (juce::int64) std::ceil ((viewEnd - loopStart) / beat);
        const int bottom = rulerBounds.getBottom();
        bool numbered = false;

        for (auto i = first; i <= last; ++i)
        {
            const auto x = sampleToX (loopStart + (double) i * beat);
            // Every fourth beat counted from the loop start is a bar, including negative indices,
            // since -4 % 4 is 0.
            const bool bar = i % 4 == 0;
            const int tickX = (int) nearView (x, *this);

            if (bar)
            {
                g.setColour (barTickColour);
                g.fillRect (tickX, bottom - 10, 1, 10);
            }
            else if (pxPerBeat >= 8.0)
            {
                g.setColour (gridColour.withAlpha ((juce::uint8) 46));
                g.fillRect (tickX, bottom - 5, 1, 5);
            }

            // Bar numbers appear only inside the ruler and when bars are more than 30 scaled
            // pixels apart. The exception is bar 1 at the loop start, which is labelled whenever
            // it is visible. Only the first label drawn carries the "Bar" prefix.
            if (bar && x >= r.getX() && x < r.getRight() && (4.0 * pxPerBeat > 30.0 * s || i == 0))
            {
                // Numbering is 1-based from the loop start. Before it, integer division rounds
                // towards zero, so i = -4 gives 0 and i = -8 gives -1.
                const auto number = juce::String (i / 4 + 1);
                g.setColour (barNumberColour);
                g.drawText (numbered ? number : "Bar " + number,
                            juce::Rectangle<float> (x + 4.0f * s, r.getY(), 40.0f * s, r.getHeight() - 2.0f * s),
                            juce::Justification::centredLeft, true);
                numbered = true;
            }
        }

        // The handles follow a drag at once; the session hears of it on release.
        const bool draggingStart = dragMode == DragMode::loopStart;
        const bool draggingEnd = dragMode == DragMode::loopEnd;
        const auto start = draggingStart ? dragLoopStart : session.loopStart;
        const auto end = draggingEnd ? dragLoopEnd : session.getLoopEndInSample();
        const auto xs = nearView (sampleToX ((double) start), *this);
        const auto xe = nearView (sampleToX ((double) end), *this);
        const auto top = r.getY() + 2.0f * s;

        g.setColour (loopColour.withAlpha ((juce::uint8) 115));
        g.fillRect (juce::Rectangle<float> (xs, top, xe - xs, s));

        // A handle brightens while it is being dragged.
        auto handle = [&] (float x, bool dragged)
        {
            g.setColour (loopColour.withAlpha (dragged ? 0.9f : 0.55f));
            g.fillRoundedRectangle (x - 1.5f * s, top - s, 3.0f * s, 9.0f * s, s);
        };
        handle (xs, draggingStart);
        handle (xe, draggingEnd);
    }

    void WaveformView::paintPlot (juce::Graphics& g)
    {
        const auto p = plotBounds.toFloat();
        g.setColour (plotBackground);
        g.fillRect (plotBounds);

        const auto beat = samplesPerBeat();
        const auto pxPerBeat = pixelsPerBeat();
        const auto loopStart = (double) session.loopStart;
        const auto loopEnd = (double) session.getLoopEndInSample();

        // Grid lines anchored at the loop start; each family only while its lines stand at
        // least a few pixels apart, so their count stays below the plot's width.
        auto gridLines = [&] (double step, auto alphaOf)
        {
            const auto first = (juce::int64) std::floor ((viewStart - loopStart) / step);
            const auto last = (juce::int64) std::ceil ((viewEnd - loopStart) / step);
            for (auto k = first; k <= last; ++k)
            {
                g.setColour (gridColour.withAlpha (alphaOf (k)));
                g.fillRect ((int) nearView (sampleToX (loopStart + (double) k * step), *this), plotBounds.getY(),
                            1, plotBounds.getHeight());
            }
        };
        // Quarter-beat lines appear above 40 pixels per beat and beat lines above 6; beats whose
        // index is a multiple of 4 are bar lines and draw stronger.
        if (pxPerBeat * 0.25 > 10.0)
            gridLines (beat / 4.0, [] (juce::int64) { return 0.07f; });
        if (pxPerBeat > 6.0)
            gridLines (beat, [] (juce::int64 i) { return i % 4 == 0 ? 0.18f : 0.11f; });

        // Peaks sit over the grid and under the loop shading, markers and playheads.
        drawPeaks (g, plotBounds, viewStart, viewEnd, plotImage);

        // The shading shows the session's loop, not a handle being dragged.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 115));
        const auto xs = sampleToX (loopStart);
        // Only the parts outside the loop are darkened, each clamped to the plot; a loop start
        // left of the view skips the left fill entirely.
        if (xs > p.getX())
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (p.getX(), p.getY(), juce::jmin (xs, p.getRight()), p.getBottom()));
        const auto xe = sampleToX (loopEnd);
        if (xe < p.getRight())
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmax (xe, p.getX()), p.getY(), p.getRight(), p.getBottom()));

        paintMarkers (g);

        // Each entry of playPositions gets a soft band and a line; any entry outside the plot is
        // skipped.
        for (const auto position : playPositions)
        {
            const auto x = sampleToX (position);
            if (x < p.getX() || x > p.getRight())
                continue;
            g.setColour (juce::Colour (0x33c8b9a6));
            g.fillRect (juce::Rectangle<float> (x - 2.0f * scale, p.getY(), 4.0f * scale, p.getHeight()));
            g.setColour (playheadColour);
            // The line is at least one pixel wide at every scale.
            g.fillRect (juce::Rectangle<float> (x - scale / 2.0f, p.getY(), juce::jmax (scale, 1.0f), p.getHeight()));
        }
    }

    void WaveformView::paintMarkers (juce::Graphics& g)
    {
        const auto s = scale;
        const auto p = plotBounds.toFloat();
        const auto loopStart = session.loopStart;
        const auto loopEnd = session.getLoopEndInSample();
        g.setFont (tq::monoFont (11.5f * s, true));

        // A confirmed marker inside the loop gives the pad of its rank among those, the first
        // 32 only; the rank counts markers drawn or not.
        int rank = 0;
        for (const auto& m : session.markers)
        {
            // The loop is half-open: a marker exactly at the loop end is outside it and gets no
            // pad.
            const bool inLoop = m.position >= loopStart && m.position < loopEnd;
            int pad = -1;
            if (m.confirmed && inLoop)
            {
                // Ranks at or past maxPads still count but get no pad, so their tags show "-".
                pad = rank < maxPads ? rank : -1;
                ++rank;
            }

            const auto x = sampleToX ((double) m.position);
            // The 20-pixel margin lets a marker just off the plot still draw the part of its tag
            // or head that reaches in.
            if (x < p.getX() - 20.0f * s || x > p.getRight() + 20.0f * s)
                continue;

            const bool selected = m.id == selectedMarkerId;
            const bool hovered = m.id == hoverMarkerId;

            if (m.confirmed)
            {
                const auto padColour = pad >= 0 ? tq::paletteColour (pad) : barTickColour;
                // A confirmed line is strongest when selected inside the loop (0.75), then
                // unselected inside it (0.44), and faint outside it (0.25).
                const float lineAlpha = inLoop ? (selected ? 0.75f : 0.44f) : 0.25f;
                g.setColour ((selected ? selectedColour : padColour).withAlpha (lineAlpha));
                g.fillRect (juce::Rectangle<float> (x - s / 2.0f, p.getY(), s, p.getHeight()));

                // The tag grows with the window as its number's font does, so that the
                // number fits it at every size.
                const juce::Rectangle<float> tag (x, p.getY() + 2.0f * s, 22.0f * s, 16.0f * s);
                g.setColour (padColour.withAlpha (inLoop ? 0.2f : 0.1f));
                g.fillRoundedRectangle (tag, 3.0f * s);
                g.setColour (inLoop ? gridColour : barNumberColour);
                g.drawText (pad >= 0 ? juce::String (pad + 1) : juce::String ("-"), tag, juce::Justification::centred, true);
            }
            else
            {
                // A suggestion grows more opaque with its score: 0.5 gives 0.675 inside the loop
                // and 0.425 outside it, clamped to 0..1.
                const float alpha = juce::jlimit (0.0f, 1.0f, m.score * 0.45f + (inLoop ? 0.45f : 0.2f));
                auto colour = suggestionColour.withAlpha (alpha);
                if (selected || hovered)
                    colour = tq::lightened (colour, 5.0f / 7.0f);
                g.setColour (colour);

                const float dashes[] { 5.0f * s, 4.0f * s };
                // The dashes start below the triangular head, which occupies the top 10 scaled
                // pixels.
                g.drawDashedLine ({ x, p.getY() + 12.0f * s, x, p.getBottom() }, dashes, 2, (selected ? 2.0f : 1.2f) * s);

                juce::Path head;
                head.addTriangle (x - 5.0f * s, p.getY() + s, x + 5.0f * s, p.getY() + s, x, p.getY() + 10.0f * s);
                g.strokePath (head, juce::PathStrokeType (1.3f * s));
            }

            // Hover draws a soft band, except on the selected marker, which is already
            // highlighted.
            if (hovered && ! selected)
            {
                g.setColour (frameColour.withAlpha (0.12f));
                g.fillRect (juce::Rectangle<float> (x - 5.0f * s, p.getY(), 10.0f * s, p.getHeight()));
            }
        }
    }

    //==============================================================================
    void WaveformView::drawPeaks (juce::Graphics& g, juce::Rectangle<int> target, double start, double end,
                                  juce::Image& cache)
    {
        const int w = target.getWidth(), h = target.getHeight();
        // Without peak data or with an empty target nothing is drawn, and the cache is left as it
        // was.
        if (session.peakMax.empty() || session.peakMin.empty() || w < 1 || h < 1)
            return;

        const auto f = physicalScale (g);
        // The cache is sized in physical pixels: a 300 × 80 target at factor 2 gives a 600 × 160
        // image, drawn through a scale transform so the code below works in logical units.
        const int pw = juce::roundToInt ((float) w * f), ph = juce::roundToInt ((float) h * f);

        // start and end are read only while the image is rebuilt, so a new range shows only after
        // the cache becomes invalid or changes size.
        if (! cache.isValid() || cache.getWidth() != pw || cache.getHeight() != ph)
        {
            cache = juce::Image (juce::Image::ARGB, pw, ph, true, juce::SoftwareImageType());
            juce::Graphics ig (cache);
            ig.addTransform (juce::AffineTransform::scale (f));

            const auto s = scale;
            const auto wf = (float) w, hf = (float) h;
            const auto count = (juce::int64) juce::jmin (session.peakMin.size(), session.peakMax.size());
            // Each column covers 2 scaled pixels, with at least one column: a 300-pixel target at
            // scale 1 has 150 columns, each spanning u samples.
            const int columns = juce::jmax (juce::roundToInt (wf / (2.0f * s)), 1);
            const auto block = (double) SampleSession::peakBlockSize;
            const auto u = (end - start) / columns;

            std::vector<float> amp ((size_t) columns, 0.0f);
            for (int v = 0; v < columns; ++v)
            {
                // Each column reads the peak blocks overlapping its sample span, at least one and
                // within the arrays. Its amplitude is the largest block maximum or negated minimum
                // among them.
                const auto j0 = juce::jlimit ((juce::int64) 0, count - 1, (juce::int64) std::floor ((start + u * v) / block));
                const auto upper = juce::jmin ((double) count, std::ceil ((start + u * (v + 1)) / block));
                const auto j1 = juce::jmax (j0 + 1, (juce::int64) upper);
                float a = 0.0f;
                for (auto j = j0; j < j1; ++j)
                    a = juce::jmax (a, session.peakMax[(size_t) j], -session.peakMin[(size_t) j]);
                amp[(size_t) v] = a;
            }

            juce::RectangleList<float> bars;
            const auto stepX = juce::jmax (2.0f * s, 2.0f);
            // Bars are laid every 2 scaled pixels (never under 2), each taking the column under
            // its x. Amplitudes are clamped to 0..1 and reach at most 46% of the height on each
            // side of the centre. A minimum height of one scaled pixel keeps silence visible as a
            // line.
            for (float x = 0.0f; x < wf; x += stepX)
            {
                const int index = juce::jlimit (0, columns - 1, (int) (x / juce::jmax (wf, 1.0f) * (float) columns));
                const auto half = hf * juce::jlimit (0.0f, 1.0f, amp[(size_t) index]) * 0.46f;
                bars.addWithoutMerging ({ std::floor (x), hf / 2.0f - juce::jmax (half, s / 2.0f),
                                          juce::jmax (s, 1.0f), juce::jmax (2.0f * half, s) });
            }

            // The gradient is symmetric about the centre, densest at the middle stop.
            juce::ColourGradient gradient (juce::Colour (0x37c8b9a6), 0.0f, 0.0f, juce::Colour (0x37c8b9a6), 0.0f, hf, false);
            gradient.addColour (0.32, juce::Colour (0x7ec8b9a6));
            gradient.addColour (0.5, waveColour.interpolatedWith (frameColour, 0.45f).withAlpha ((juce::uint8) 150));
            gradient.addColour (0.68, juce::Colour (0x7ec8b9a6));
            ig.setGradientFill (gradient);
            ig.fillRectList (bars);

            // A faint centre line spans the full width.
            ig.setColour (juce::Colour (0x10c8b9a6));
            ig.fillRect (juce::Rectangle<float> (0.0f, hf / 2.0f - s / 2.0f, wf, juce::jmax (s / 2.0f, 1.0f)));
        }

        g.setOpacity (1.0f);
        // stretchToFit maps the physical-size image back onto the logical target.
        g.drawImage (cache, target.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    //==============================================================================
    void drawEmptyWaveform (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& message, float s)
    {
        // Draws the empty-state picture in area at scale s: a faint grid and centre line, then an
        // icon and the message centred together as one group.
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto cy = y + h / 2.0f;

        g.setColour (juce::Colour (0x0ff3e7d8));
        // Seven vertical lines split the area into eighths.
        for (int i = 1; i <= 7; ++i)
            g.fillRect (juce::Rectangle<float> (x + (float) i * w / 8.0f, y + 6.0f * s, juce::jmax (s / 2.0f, 1.0f), h - 12.0f * s));

        g.setColour (juce::Colour (0x14f3e7d8));
        g.fillRect (juce::Rectangle<float> (x + 6.0f * s, cy, w - 12.0f * s, juce::jmax (0.75f * s, 1.0f)));

        const auto font = tq::makeFont (tq::bodyTypeface(), 13.0f * s);
        const auto o = 18.0f * s, t = 8.0f * s;
        // The message width is capped so that icon, gap and text fit in the area; longer text is
        // shortened by drawText.
        const auto tw = juce::jmin (font.getStringWidthFloat (message), w - o - 3.0f * t);
        // left centres a group of width t + o + tw, made of the gap, the icon allowance and the
        // text.
        const auto left = x + w / 2.0f - (t + o + tw) / 2.0f;
        const juce::Rectangle<float> icon (left, cy - o / 2.0f, 0.8f * o, o);

        // Masks keep the grid from showing through the icon and the text.
        g.setColour (plotBackground);
        g.fillRect (juce::Rectangle<float> (left - t / 2.0f, cy - o / 2.0f - 2.0f * s,
                                            juce::jmax (t + 0.8f * o, 0.0f), juce::jmax (4.0f * s + o, 0.0f)));
        // The masks are filled in the plot's background colour, so they hide the grid only over a
        // matching backdrop.
        g.fillRect (juce::Rectangle<float> (left + 0.8f * o + t / 2.0f, cy - 9.0f * s, tw + t, o));

        const auto stroke = juce::jmax (s, 1.0f);
        g.setColour (juce::Colour (0xbfe1c7a8));
        g.drawRoundedRectangle (icon, 2.0f * s, stroke);
        juce::Path sine;
        // Nine points trace one sine period across 18%..82% of the icon's width, with an amplitude
        // of 16% of its height.
        for (int j = 0; j <= 8; ++j)
        {
            const juce::Point<float> point (left + (0.18f + 0.64f * (float) j / 8.0f) * 0.8f * o,
                                            cy + std::sin (6.28f * (float) j / 8.0f) * 0.16f * o);
            if (j == 0)
                sine.startNewSubPath (point);
            else
                sine.lineTo (point);
        }
        g.strokePath (sine, juce::PathStrokeType (stroke));

        g.setColour (juce::Colour (0xffdfccb4));
        g.setFont (font);
        g.drawText (message, juce::Rectangle<float> (left + 0.8f * o + t, cy - 10.0f * s, tw + 2.0f, 20.0f * s),
                    juce::Justification::centredLeft, true);
    }
}
