#pragma once

// The factory reset window: the user ticks what to put out of the way
// (settings, hardware, key commands, the plug-in list, presets, scenes, pad
// kits and, on its own, recordings); "Reset" asks once more and hands the
// mask to its owner, which writes "reset_request.txt" and quits. The shell
// moves what the mask names at the next start (FactoryReset). Closing only
// hides the window, so it comes back with its ticks. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ResetWindow : public juce::DocumentWindow
{
public:
    class Content : public juce::Component
    {
    public:
        Content (ResetWindow& window, std::function<void (int)> onReset);
        ~Content() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The mask of the ticked rows; "Reset All" ticked exactly when its seven are; "Reset"
            enabled while anything is ticked. */
        void refresh();
        /** Asks before resetting; on consent hides the window and calls onReset with the mask. */
        void confirm();

        /** The OR of the ticked rows' bits. */
        int mask() const;
        /** The titles of the ticked rows with a bit, in row order. */
        juce::StringArray tickedTitles() const;
        /** The confirmation's message for the ticked rows. */
        juce::String question() const;

        struct Row
        {
            juce::ToggleButton& box;
            std::unique_ptr<juce::Label> description;
            int bit = 0;
        };

        ResetWindow& owner;
        std::function<void (int)> onReset;
        juce::ToggleButton resetAllBox, recordingsBox;
        std::vector<std::unique_ptr<juce::ToggleButton>> resetAllBoxes;
        std::vector<Row> rows;
        juce::String note;
        juce::Rectangle<int> noteArea;
        juce::TextButton cancelButton, resetButton;

    private:
        void addRow (juce::ToggleButton& box, const juce::String& title, const juce::String& description, int bit, bool inResetAll);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    static constexpr int width = 520, rowHeight = 46;
    static constexpr int resetAllMask = 0x7f, recordingsBit = 128;
    static constexpr const char* requestFileName = "reset_request.txt";

    /** Titled "Reset", with only a close button; owns a new Content. */
    explicit ResetWindow (std::function<void (int)> onReset);
    ~ResetWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    Content* getResetContent() const;

    /** Writes the mask's decimal digits (no line end) as "reset_request.txt" in the folder,
        creating it; false when the file could not be written. */
    static bool writeRequest (const juce::File& folder, int mask);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResetWindow)
};
