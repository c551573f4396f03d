#pragma once

// The content of the scene import dialog: the list of incoming scenes as tick
// boxes (ten rows show before it scrolls) and the picker of where they go in
// the scene list. The dialog shows both without owning them; its result
// handler holds them. Message thread.

#include "document/SceneHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ImportScenesList : public juce::Component
{
public:
    static constexpr int width = 420, rowHeight = 26, visibleRows = 10;

    explicit ImportScenesList (const juce::StringArray& labels);
    ~ImportScenesList() override;

    std::vector<bool> ticked() const;
    juce::OwnedArray<juce::ToggleButton> boxes;
    juce::Component content;
    juce::Viewport viewport;

    void resized() override;
};

class ImportPositionPicker : public juce::Component
{
public:
    static constexpr int width = 420, height = 50;

    explicit ImportPositionPicker (const SceneImportRequest& request);
    ~ImportPositionPicker() override;

    juce::Label label;
    juce::ComboBox positions;

    void resized() override;
};
