#pragma once

// The type-in field of effect knobs and faders: shown in a glass popup over
// the control, it takes the focus with its text selected, and Return hands
// the typed number to the control's callback (at most once); Escape closes it
// unchanged. Units and other letters are ignored. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class ValueEntryBox : public juce::Component
{
public:
    static constexpr int width = 84;
    static constexpr int height = 28;

    ValueEntryBox (const juce::String& text, std::function<void (double)> commit);
    ~ValueEntryBox() override;

    /** The number the text stands for: only "+-0123456789.," are kept, "," reads as ".", and the
        number at the start is read ("12 dB" 12, "1,5" 1.5, "k20" 20, "1.2.3" 1.2, "5-3" 5). Text
        without a digit, or a number that is not finite, gives nothing. */
    static std::optional<double> readNumber (const juce::String& text);

    /** Commits (when asked and the text holds a number), then closes the enclosing popup. */
    void finish (bool commit);

    juce::TextEditor& getEditor() { return editor; }

    void parentHierarchyChanged() override;
    void resized() override;

private:
    juce::TextEditor editor;
    std::function<void (double)> onCommit;
};
