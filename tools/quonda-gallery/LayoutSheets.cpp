#include "Sheets.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "editor/EditorLayout.h"

namespace gallery
{
    namespace
    {
        // The instrument window's solved layout: section wells, titles and captions as the
        // layout paints them, with every control cell outlined faintly and named.
        void paintInstrumentLayout (juce::Graphics& g)
        {
            static const auto layout = lorvex::buildInstrumentLayout();
            g.fillAll (tq::colours::background);
            layout.paint (g, 1.0f, {});

            g.setFont (tq::bodyFont (8.0f));
            for (const auto& c : layout.cells)
            {
                const juce::Rectangle<float> r (c.x, c.y, c.w, c.h);
                g.setColour (tq::colours::dim.withAlpha (0.6f));
                g.drawRect (r, 0.5f);
                if (! c.id.startsWith ("$"))
                    g.drawText (c.id, r.reduced (2.0f), juce::Justification::topLeft, true);
            }
        }
    }

    void addLayoutSheets (std::vector<Sheet>& sheets)
    {
        const auto layout = lorvex::buildInstrumentLayout();
        sheets.push_back ({ "layout-instrument", layout.width, layout.height, paintInstrumentLayout });
    }
}
