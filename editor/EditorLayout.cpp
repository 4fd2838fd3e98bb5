/*
 * Describes the instrument window as a layout spec of sections, rows and source and workspace
 * items, then solves it and adjusts a few cells and captions by hand. buildInstrumentLayout chains
 * the steps: instrumentSpec supplies the description, the solver turns it into positioned
 * sections, cells and captions, and applyFixedMoves shifts those afterwards. The ids set here
 * ("pplay", "copyall", "wave", "pads" and so on) are the names the views later pass to place, so
 * renaming one here needs the same change there.
 */
#include "editor/EditorLayout.h"

namespace lorvex
{
    namespace L = tq::layout;
    namespace C = tq::layout::ControlKind;

    std::vector<L::SourceItem> instrumentSourceItems()
    {
        return {
            { "load", "Load", C::textButton, 64.0f, 60, {}, -1 },
            { "file", "Drop an audio file", C::valueArea, 0.0f, 200, {}, -1 },
            { "clear", "close", C::iconButton, 24.0f, 60, {}, -1 },
            { "trim", "Trim", C::toggle, 56.0f, 60, {}, -1 },
        };
    }

    L::Spec instrumentSpec()
    {
        auto global = L::section ("global", "Global", {
            { L::RowKind::large, {
                { "pitch", 1, C::knob, {}, false },
                { "fine", 1, C::knob, {}, false },
                { "mode", 1, C::choiceButtons, "Mode", true },
                { "sync", 1, C::toggle, {}, true },
            }, L::WidthKind::wide },
        });

        auto tempo = L::section ("tempo", "Tempo", {
            { L::RowKind::controls, {
                { "bpm", 2, C::valueArea, "Sample BPM", false },
                { "effective", 2, C::valueArea, "Effective BPM", false },
            }, L::WidthKind::narrow },
            { L::RowKind::controls, {
                { "detect", 1, C::textButton, {}, false },
                { "tap", 1, C::textButton, {}, false },
                { "x2", 1, C::textButton, {}, false },
                { "half", 1, C::textButton, {}, false },
                { "hostbpm", 1, C::valueArea, {}, false },
            }, L::WidthKind::narrow },
            { L::RowKind::controls, {
                { "bars", 1, C::comboBox, "Bars", false },
            }, L::WidthKind::narrow },
        });

        auto pad = L::section ("pad", "Pad A01", {
            { L::RowKind::medium, {
                { "ppitch", 1, C::knob, {}, false },
                { "pfine", 1, C::knob, {}, false },
                { "pgain", 1, C::knob, {}, false },
                { "ppan", 1, C::knob, {}, false },
                { "patt", 1, C::knob, {}, false },
                { "prel", 1, C::knob, {}, false },
                { "ptone", 1, C::knob, {}, false },
            }, L::WidthKind::narrow },
            { L::RowKind::controls, {
                { "pplay", 2, C::choiceButtons, {}, false },
                { "pchoke", 3, C::choiceButtons, "Choke group", false },
                { "prev", 2, C::toggle, {}, false },
            }, L::WidthKind::narrow },
        });
        // The header chip's id "copyall" is the cell PadEditor places its Copy to all button in.
        pad.headerChips.push_back ({ "copyall", "Copy to all", false, 16 });

        auto chop = L::section ("chop", "Chop", {
            { L::RowKind::medium, { { "chop-view", 3, C::fullCellView, {}, false } }, L::WidthKind::medium },
        });
        chop.headerChoice = L::HeaderChoice { "grid", { "8", "16", "32" } };

        auto output = L::section ("output", "Output", {
            { L::RowKind::medium, { { "gain", 1, C::knob, {}, false } }, L::WidthKind::medium },
        });

        L::Spec spec;
        spec.title = "Lorvex";
        spec.wideLeft = false;
        spec.wideRight = false;
        spec.sourceWidth = 0;   // the solver sizes the strip from its items
        spec.workspaceHeight = 240;
        spec.sourceItems = instrumentSourceItems();
        // The editor places the waveform view in "wave" and the pad grid in "pads".
        spec.workspaceItems = { { "wave", 0.0f, false, 0 }, { "pads", 0.0f, true, 0 } };
        // One band: a left column of global over pad, and a right column of tempo over a nested
        // row of chop and output.
        spec.bands = { L::row ({ L::column ({ global, pad }),
                                 L::column ({ tempo, L::row ({ chop, output }) }) }) };
        return spec;
    }

    namespace
    {
        // Works on the solved result, so the positions it sets replace the solver's. If no section
        // is named "tempo", c stays 0 and the two tempo fields are pushed to the window's left
        // edge.
        void applyFixedMoves (L::Result& r)
        {
            float c = 0.0f;
            for (const auto& s : r.sections)
                if (s.name == "tempo")
                {
                    // Example: a tempo section at x 400 with width 300 gives c = 550, so bpm spans
                    // 422 to 530 and effective spans 538 to 678. That is 128 on each side of the
                    // centre, with an 8 px gap between the two fields.
                    c = s.x + s.w / 2.0f;
                    break;
                }

            for (auto& cell : r.cells)
            {
                // Cells are matched by id but captions by their displayed text, so editing "Sample
                // BPM" or "Effective BPM" in the spec silently stops the caption from following
                // its field.
                if (cell.id == "bpm")            { cell.x = c - 128.0f; cell.w = 108.0f; }
                else if (cell.id == "effective") { cell.x = c - 12.0f;  cell.w = 140.0f; }
                else if (cell.id == "pplay" || cell.id == "prev") cell.y += 8.0f;
            }
            for (auto& caption : r.captions)
            {
                if (caption.text == "Sample BPM")         { caption.x = c - 128.0f; caption.w = 108.0f; }
                else if (caption.text == "Effective BPM") { caption.x = c - 12.0f;  caption.w = 140.0f; }
                else if (caption.text == "Choke group")   caption.y -= 2.0f;
            }
        }
    }

    // The moves must come after solve, which computes the positions they overwrite.
    L::Result buildInstrumentLayout()
    {
        auto r = L::solve (instrumentSpec());
        applyFixedMoves (r);
        return r;
    }
}
