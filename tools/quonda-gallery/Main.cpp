// quonda-gallery OUTDIR: paints the editor kit's and the instrument editor's pieces into
// PNG files, at scale 1 and 2, so that a person can look at them without a host.
#include "Sheets.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quonda-gallery OUTDIR\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! outDir.createDirectory())
    {
        std::cerr << "cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }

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
            juce::Image image (juce::Image::ARGB, sheet.width * scale, sheet.height * scale, true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                sheet.paint (g);
            }

            auto file = outDir.getChildFile (sheet.name + "@" + juce::String (scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << "\n";
        }
    }
    return 0;
}
