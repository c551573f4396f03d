#pragma once

// The kit commands of a pad view's "More" menu: Load kit, Save kit, Import
// Folder and recording into a pad from a channel or bus, with the timer that
// writes a stopped take into its pad. The view owns one; its choosers and
// continuations end with it. Message thread.

#include "pads/PadRecording.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PadKitMenu : private juce::Timer
{
public:
    enum ItemIds
    {
        loadKitId = 1,
        saveKitId = 2,
        stopRecordingId = 3,
        importFolderId = 10,
        /** A record source: recordBaseId + its item id (record-source code + 1). */
        recordBaseId = 1000
    };

    /** takeFiles answers where and how takes are written; refresh runs after the kit changed
        (a load, an import or a finished take). */
    PadKitMenu (SamplePads& pads, juce::Component& view, std::function<PadRecording::TakeFiles()> takeFiles,
                std::function<void()> refresh);
    ~PadKitMenu() override;

    /** The menu as it stands now (the record sources as the kit lists them). */
    juce::PopupMenu build() const;
    /** Shows build() at target; the result goes to handleResult while this menu lives. */
    void show (juce::Component& target);
    void handleResult (int id);

    /** The pad a recording goes into: the first pad without a sample, else A1. */
    int recordTarget() const;

private:
    void timerCallback() override;

    SamplePads& pads;
    juce::Component& view;
    std::function<PadRecording::TakeFiles()> takeFiles;
    std::function<void()> refresh;
    std::unique_ptr<juce::FileChooser> kitChooser, importChooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static constexpr int pollHz = 15;
};
