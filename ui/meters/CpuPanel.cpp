#include "ui/meters/CpuPanel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr int rowHeight = 20, margin = 10, buttonWidth = 80;

juce::String percent (float fraction)
{
    return juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, std::isfinite (fraction) ? fraction : 0.0f) * 100.0f)) + " %";
}
} // namespace

CpuPanel::CpuPanel (CpuMeter& m) : meter (&m)
{
    resetButton.setButtonText (tr ("Reset"));
    resetButton.setTooltip (tr ("Sets the XR count, overruns and skipped blocks, back to zero"));
    resetButton.onClick = [this]
    {
        if (meter != nullptr && meter->onResetXruns != nullptr)
            meter->onResetXruns();
        refresh();
    };
    addAndMakeVisible (resetButton);

    detailsButton.setButtonText (tr ("Details"));
    detailsButton.setToggleState (m.detailsShown, juce::dontSendNotification);
    detailsButton.onClick = [this]
    {
        if (meter == nullptr)
            return;
        meter->detailsShown = detailsButton.getToggleState();
        if (meter->onDetailsChanged != nullptr)
            meter->onDetailsChanged (meter->detailsShown);
        repaint();
    };
    addAndMakeVisible (detailsButton);

    setSize (360, 240);
    refresh();
    startTimer (refreshMs);
}

CpuPanel::~CpuPanel() = default;

std::vector<float> CpuPanel::helperLoads (const CpuMeter::Snapshot& before, const CpuMeter::Snapshot& now)
{
    std::vector<float> result;
    const int helpers = juce::jlimit (0, 255, now.helpers);
    const double elapsed = now.stamp > before.stamp ? (double) (now.stamp - before.stamp) : 0.0;
    for (int k = 1; k <= helpers; ++k)
    {
        const double busy = (double) (now.busyTicks[(size_t) k] - before.busyTicks[(size_t) k]);
        result.push_back (elapsed > 0.0 && busy > 0.0 ? (float) juce::jmin (1.0, busy / elapsed) : 0.0f);
    }
    return result;
}

void CpuPanel::refresh()
{
    if (meter == nullptr || meter->snapshotSource == nullptr)
        return;
    previous = latest;
    latest = meter->snapshotSource();
    loads = helperLoads (previous, latest);
    repaint();
}

void CpuPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    g.setColour (juce::Colour (textNormal));
    g.setFont (ZantuLook::font (13.0f, "Regular"));

    auto r = getLocalBounds().reduced (margin).withTrimmedTop (rowHeight + 6);
    const auto row = [&r, &g] (const juce::String& label, const juce::String& value)
    {
        auto line = r.removeFromTop (rowHeight);
        g.drawText (label, line.removeFromLeft (150), juce::Justification::centredLeft);
        g.drawText (value, line, juce::Justification::centredLeft);
    };
    row (tr ("Audio thread"), percent (latest.load));
    row (tr ("XR count"), juce::String (latest.xruns) + tr (" (worst block ") + percent (latest.worstBlock) + ")");
    row (tr ("Block"), juce::String (latest.avgBlockMs, 2) + " / " + juce::String (latest.blockMs, 2) + " ms");
    if (! detailsButton.getToggleState())
        return;
    row (tr ("Helper pool"), juce::String (latest.avgPoolMs, 2) + " ms");
    for (size_t k = 0; k < loads.size() && r.getHeight() >= rowHeight; ++k)
        row (tr ("Helper ") + juce::String ((int) k + 1), percent (loads[k]));
    if (latest.serialText.isNotEmpty())
        g.drawFittedText (latest.serialText, r, juce::Justification::topLeft, 3);
}

void CpuPanel::resized()
{
    auto top = getLocalBounds().reduced (margin).removeFromTop (rowHeight);
    resetButton.setBounds (top.removeFromRight (buttonWidth));
    detailsButton.setBounds (top.removeFromLeft (buttonWidth + 20));
}

CpuWindow::CpuWindow (CpuMeter& meter) : juce::DocumentWindow (tr ("CPU"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new CpuPanel (meter), true);
    setResizable (false, false);
}

void CpuWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
