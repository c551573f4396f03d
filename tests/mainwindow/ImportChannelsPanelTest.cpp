// The channel import dialog's summary must be readable on the dialog in every theme.

#include "mainwindow/ImportChannelsPanel.h"
#include "ui/look/Themes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Relative luminance from 0 for black to 1 for white. Each channel is made linear before it is
// weighted; alpha plays no part.
double luminance (juce::Colour c)
{
    const auto linear = [] (float v)
    { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
} // namespace

TEST (ImportChannelsPanelLook, theSummaryStandsOutOnTheDialogInEveryTheme)
{
    // The summary was a fixed white, all but invisible on the Light theme.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto* name : { "", "Light", "Plovi" })
    {
        // The look values are global, so each pass starts from the defaults and takes nothing over
        // from the theme before it.
        themeDefaults.restore();
        for (const auto& theme : themes)
            if (theme.name == name)
                applyThemeLook (theme.values);

        ImportChannelsPanel panel ({ { "Vocal (Audio)", -1 } }, [] (const juce::Array<int>&)
                                   { return juce::String ("1 channel selected"); });
        const auto background = juce::Colour (bodyBg);
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (background);
            panel.paintEntireComponent (g, false);
        }
        const auto area = panel.summaryLabel.getBounds().withHeight (20);
        // The text's soft edges blend into the background, so only the strongest pixel tells how
        // well the text stands out.
        double most = 1.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getX() + 120; ++x)
                most = std::max (most, contrastRatio (image.getPixelAt (x, y), background));
        EXPECT_GT (most, 4.5) << "theme \"" << name << "\"";
    }
    themeDefaults.restore();
}
