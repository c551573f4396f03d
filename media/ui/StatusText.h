#pragma once

// The Media window's status label. A message too long for one line at the window's width
// (an import's summary naming the files it could not read, what to do when nothing is armed)
// goes on over further lines, broken at words and each line whole, rather than being cut;
// the window gives the label the height linesFor asks. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace RecorderUi
{
class StatusText : public juce::Label
{
public:
    static constexpr int maxLines = 3;

    /** The lines the label's text takes at a label width, 1 to maxLines. */
    int linesFor (int width) const;
    /** The height one more line adds. */
    int lineStep() const { return juce::roundToInt (std::ceil (getFont().getHeight())); }

    void paint (juce::Graphics& g) override;

private:
    juce::TextLayout layoutFor (float textWidth) const;
};
} // namespace RecorderUi
