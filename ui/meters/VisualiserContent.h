#pragma once

// VisualiserUi::Content: the Visualiser's body, a control bar over the
// picture (Canvas). The controls choose the picture mode (by menu, by the
// previous and next buttons, or by auto-cycle), the source channel, the
// tempo source, whether the picture pulses on the tempo or on the heard
// beats, the beat intensity, full screen and the pin to the sidebar. Every
// choice goes into the Canvas at once and is stored through the host, so the
// next body starts with it. Used in the floating window and pinned into the
// right sidebar. Message thread only.

#include "ui/meters/VisualiserCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VisualiserUi
{
class Content : public juce::Component, public juce::Timer
{
public:
    explicit Content (Host host);
    ~Content() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    /** Set by the window: full screen on or off (also Esc while the controls are hidden). */
    std::function<void()> onToggleFullScreen;
    /** Set by the window: the source channel changed or the source list was rebuilt. */
    std::function<void()> onSourceChanged;
    /** Set by the owner: asks to pin (true) or unpin (false). */
    std::function<void (bool)> onPinChanged;

    Host host;
    Canvas canvas;
    juce::ComboBox modeMenu, sourceMenu, intervalMenu;
    juce::TextButton prevButton, nextButton, autoCycleButton;
    bool autoCycle = false;
    double lastCycleMs = 0.0;
    juce::TextButton followBpmButton, fullScreenButton, pinButton;
    juce::ComboBox tempoSourceMenu;
    juce::Label tempoReadout, intensityLabel;
    /** The frame rate the picture reached ("30 fps"; empty before a context and on the fallback). */
    juce::Label rateReadout;
    juce::Slider intensitySlider;
    std::vector<juce::Component::SafePointer<ChannelStrip>> sourceList;
    ChannelStrip* listedSource = nullptr;
    int listedCount = -1;
    bool controlsShown = true;

    /** The clock of the auto-cycle (the millisecond counter unless a test sets it). */
    std::function<double()> clock;

    void selectMode (int mode);
    void setAutoCycle (bool on);
    void rebuildSourceList();

    /** The stored intensity and mode as the body shows them (out of range, NaN: the default). */
    static float shownIntensity (float stored) noexcept;
    static int shownMode (int stored) noexcept;

private:
    double nowMs() const;
    void modeChosen();
    void sourceChosen();
    /** The tempo readout from the Canvas's tempo (and lock state with the source's tempo). */
    void showTempo();
    void showRate();
    void layOutWide (int width, int height);
    void layOutNarrow (int width, int height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
} // namespace VisualiserUi
