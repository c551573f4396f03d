#pragma once

// The new-scene wizard's port name fields: one text field per device input
// and output, in a mono view (one per port) and a stereo view (one per pair).
// The wizard shows it in a scrolling view and reads the fields' texts when
// the scene is created. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class IoRows : public juce::Component
{
public:
    using Rows = std::vector<std::unique_ptr<juce::TextEditor>>;

    static constexpr int rowPitch = 30;
    static constexpr int rowHeight = 26;
    static constexpr int columnGap = 12;

    IoRows();
    ~IoRows() override;

    /** Appends one hidden field per label; field i starts with names[i] (empty past the end),
        set without notification. Return in a field calls onReturn, each text change onChange. */
    void addRows (Rows& rows, const juce::StringArray& labels, const juce::StringArray& names, std::function<void()> onReturn,
                  std::function<void()> onChange);

    /** Shows the mono or the stereo fields and sizes the component to the longer shown list. */
    void setStereo (bool stereo);
    bool isStereo() const noexcept { return stereo; }

    void resized() override;

    Rows monoInRows, monoOutRows, stereoInRows, stereoOutRows;

private:
    bool stereo = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IoRows)
};
