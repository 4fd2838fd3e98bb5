#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quondahost
{
    // A top-level window holding a plug-in's editor (which it does not own), always the
    // editor's size, at the top-left of the screen. Opening it attaches the plug-in's own
    // view: the hosted editor embeds the plug-in's window once it is shown on the desktop.
    class EditorWindow final : public juce::Component
    {
    public:
        explicit EditorWindow (juce::AudioProcessorEditor& editorIn) : editor (editorIn)
        {
            setOpaque (true);
            addAndMakeVisible (editor);
            fitEditor();
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
        }

        ~EditorWindow() override
        {
            removeChildComponent (&editor);
        }

        // The X window the window system shows this as.
        unsigned long nativeWindow() const
        {
            auto* peer = getPeer();
            return peer != nullptr ? (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::black);
        }

        void childBoundsChanged (juce::Component* child) override
        {
            if (child == &editor)
                fitEditor();
        }

    private:
        void fitEditor()
        {
            editor.setTopLeftPosition (0, 0);
            setBounds (0, 0, editor.getWidth(), editor.getHeight());
        }

        juce::AudioProcessorEditor& editor;
    };
}
