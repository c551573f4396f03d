#pragma once

// The Recording setup window: one fixed page on which the user chooses how
// the Recorder records armed channels, the file format of retrospective saves
// and pad recordings, the longest Recorder take, the recording folder,
// whether Retrospective Record listens and where the Media player is heard.
// Everything passes through a RecordingSetupHost; because the same settings
// change elsewhere too (the Setup menu), the page reads the host again twice a
// second while it is showing. Closing only hides the window. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

/** The longest Recorder takes offered, in minutes; 0 = no limit. */
inline const std::vector<int> recorderMaxMinutesChoices { 0, 30, 60, 120, 240 };

struct RecordingSetupHost
{
    std::function<std::vector<std::pair<juce::String, int>>()> sourceItems;
    std::function<int()> getSource;
    std::function<void (int)> setSource;
    std::function<bool()> formatIsAif;
    std::function<void (bool)> setFormatAif;
    /** May be empty: counts as true. */
    std::function<bool()> get32BitFloat;
    /** May be empty: skipped. */
    std::function<void (bool)> set32BitFloat;
    std::vector<int> maxMinutesChoices;
    std::function<int()> getMaxMinutes;
    std::function<void (int)> setMaxMinutes;
    std::function<juce::File()> getFolder;
    std::function<void()> chooseFolder;
    std::function<bool()> getRetroRecord;
    std::function<void (bool)> setRetroRecord;
    std::function<juce::PopupMenu()> outputsMenu;
    std::function<void (int)> outputChosen;
    /** May be empty: counts as false. */
    std::function<bool()> getMultitrack;
    /** May be empty: "One file per channel" is disabled and both buttons do nothing. */
    std::function<void (bool)> setMultitrack;
    /** Shows a folder in the file manager (xdg-open with an argument vector). */
    std::function<void (const juce::File&)> revealFolder;
};

class RecordingSetupWindow : public juce::DocumentWindow
{
public:
    class Content : public juce::Component, private juce::Timer
    {
    public:
        static constexpr int width = 640, height = 408, refreshMs = 500;
        static constexpr int multitrackGroup = 4712, formatGroup = 4711;

        explicit Content (RecordingSetupHost host);
        ~Content() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        /** Brings every control in step with the host. */
        void refresh();

        /** The text of a maximum-time item. */
        static juce::String maxMinutesText (int minutes);

        RecordingSetupHost host;
        juce::Label armedHeading, formatHeading, maxTimeHeading, folderHeading, retroHeading, outputHeading, retroNote, folderLabel;
        juce::ComboBox sourceCombo, maxTimeCombo;
        juce::TextButton perChannelButton, stereoButton, wav32Button, wav24Button, aiffButton, chooseButton, showFolderButton, retroToggle,
            outputsButton;
        std::vector<int> sourceIds;
        juce::Rectangle<int> recorderPanel, retroPanel, playerPanel;
        bool refreshing = false;

    private:
        void timerCallback() override;
        void addHeading (juce::Label& label, const juce::String& text);
        void setRetroText (bool on);
        void showOutputsMenu();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    /** Titled "Recording", with only a close button; owns a new page. */
    explicit RecordingSetupWindow (RecordingSetupHost host);
    ~RecordingSetupWindow() override;

    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    Content* getSetupContent() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingSetupWindow)
};
