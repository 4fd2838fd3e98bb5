// quonda-gallery OUTDIR: paints the editor kit's and the instrument editor's pieces into
// PNG files, at scale 1 and 2, so that a person can look at them without a host.
#include "Sheets.h"
#include "tools/common/Arguments.h"
#include "tools/common/ToolRun.h"

#include <iostream>

namespace
{
    // Collects every registered sheet and writes each one twice into outDir, at scale 1 and scale
    // 2, printing each written path. Any failure is thrown as a failed juce::Result.
    int paintSheets (const juce::File& outDir)
    {
        if (! outDir.createDirectory())
            throw juce::Result::fail ("cannot create " + outDir.getFullPathName());

        std::vector<gallery::Sheet> sheets;
        gallery::addBrandingSheets (sheets);
        gallery::addLayoutSheets (sheets);
        gallery::addKnobSheets (sheets);
        gallery::addControlSheets (sheets);
        gallery::addIconAndHelpSheets (sheets);
        gallery::addBoundControlSheets (sheets);
        gallery::addEditorSheets (sheets);
        gallery::addTopBarSheets (sheets);

        for (const auto& sheet : sheets)
        {
            for (int scale : { 1, 2 })
            {
                // The image is in device pixels and starts transparent: a 1010 by 350 sheet at
                // scale 2 becomes 2020 by 700.
                juce::Image image (juce::Image::ARGB, sheet.width * scale, sheet.height * scale, true);
                {
                    juce::Graphics g (image);
                    // The scale transform lets each paint function keep drawing in logical
                    // coordinates.
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    sheet.paint (g);
                }

                auto file = outDir.getChildFile (sheet.name + "@" + juce::String (scale) + "x.png");
                // The old file is removed first, because a juce::FileOutputStream on an existing
                // file writes from its end.
                file.deleteFile();
                juce::FileOutputStream out (file);
                if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
                    throw juce::Result::fail ("cannot write " + file.getFullPathName());
                std::cout << file.getFullPathName() << "\n";
            }
        }
        return (int) quondatools::exitSuccess;
    }
}

int main (int argc, char** argv)
{
    const auto args = quondatools::argumentsOf (argc, argv);
    return quondatools::runTool ("quonda-gallery", "usage: quonda-gallery OUTDIR\n", args, [&]
    {
        // The rules allow no options and exactly one plain argument, the output folder.
        const quondatools::Arguments parsed (args, { {}, {}, {}, 1, 1, "OUTDIR is" });
        juce::ScopedJuceInitialiser_GUI juce;
        return paintSheets (quondatools::Arguments::fileFrom (parsed.plain()[0]));
    });
}
