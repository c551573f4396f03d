/*
 * Wraps a hosted plug-in's editor in a component that keeps the two sizes in step.
 * makeHostedPluginEditor picks the editor and hands it to the holder, which owns it. Size changes
 * travel both ways: resized lays out the editor, and componentMovedOrResized adapts the holder,
 * with inResized stopping one from setting off the other.
 */
#include "plugins/PluginEditorHolder.h"

#include "plugins/HostedPluginEffect.h"

namespace
{
constexpr int minWidth = 120;
constexpr int minHeight = 60;

class PluginEditorHolder : public juce::Component, private juce::ComponentListener
{
public:
    explicit PluginEditorHolder (std::unique_ptr<juce::AudioProcessorEditor> editorToShow)
        : editor (std::move (editorToShow))
    {
        editor->setVisible (true);
        addAndMakeVisible (*editor);
        // The size is recorded before setSize, because resized centres a fixed-size editor from
        // these fields. A 100 x 40 editor gets a 120 x 60 holder and sits at (10, 10).
        editorWidth = editor->getWidth();
        editorHeight = editor->getHeight();
        editor->addComponentListener (this);
        setSize (juce::jmax (editorWidth, minWidth), juce::jmax (editorHeight, minHeight));
    }

    ~PluginEditorHolder() override
    {
        // The holder stops listening first, so destroying the editor cannot call back into it.
        editor->removeComponentListener (this);
        editor.reset();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void resized() override
    {
        inResized = true;
        if (editor->isResizable())
            editor->setBounds (0, 0, getWidth(), getHeight());
        else
            editor->setBounds (getWidth() / 2 - editorWidth / 2, getHeight() / 2 - editorHeight / 2, editorWidth, editorHeight);
        inResized = false;
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (! wasResized || inResized)
            return;
        editorWidth = editor->getWidth();
        editorHeight = editor->getHeight();
        const auto width = juce::jmax (editorWidth, minWidth);
        const auto height = juce::jmax (editorHeight, minHeight);
        // setSize calls resized only when the size changes. An editor growing from 100 x 40 to 110
        // x 50 leaves the holder at 120 x 60, so it must be centred again directly.
        if (width != getWidth() || height != getHeight())
            setSize (width, height);
        else
            resized();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    int editorWidth = minWidth;
    int editorHeight = minHeight;
    bool inResized = false;
};
} // namespace

std::unique_ptr<juce::Component> makeHostedPluginEditor (HostedPluginEffect& effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& instance = *effect.instance;
    // createEditorIfNeeded hands back an already active editor instead of a new one, and a second
    // owner would delete it twice.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // An editor that is already open belongs to its own window; this one gets the generic editor.
    if (instance.hasEditor() && instance.getActiveEditor() == nullptr)
        editor.reset (instance.createEditorIfNeeded());
    if (editor == nullptr)
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (instance);
    return std::make_unique<PluginEditorHolder> (std::move (editor));
}
