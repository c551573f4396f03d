// A preset row's name must stand out from the menu it is drawn on, dark or light.

#include "ui/controls/PresetMenuItem.h"

#include <gtest/gtest.h>

namespace
{
/** The largest brightness difference between the menu's background and any pixel of the row's name area. */
float nameContrast (juce::Colour menuBackground, juce::Colour menuText)
{
    juce::LookAndFeel_V4 look;
    look.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    look.setColour (juce::PopupMenu::textColourId, menuText);
    PresetMenuItem row ("Warm Bass", false, true, {}, {});
    row.setLookAndFeel (&look);
    row.setSize (200, PresetMenuItem::rowHeight);

    juce::Image image (juce::Image::ARGB, 200, PresetMenuItem::rowHeight, true);
    {
        juce::Graphics g (image);
        g.fillAll (menuBackground);
        row.paintEntireComponent (g, false);
    }
    row.setLookAndFeel (nullptr);
    float most = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 40; x < 160; ++x)
            most = std::max (most, std::abs (image.getPixelAt (x, y).getPerceivedBrightness() - menuBackground.getPerceivedBrightness()));
    return most;
}
} // namespace

TEST (PresetMenuItemLook, aPlainRowsNameStandsOutOnDarkAndLightMenus)
{
    EXPECT_GT (nameContrast (juce::Colour (0xFF2A2A2E), juce::Colour (0xFFE0E0E0)), 0.5f) << "dark menu";
    EXPECT_GT (nameContrast (juce::Colour (0xFFD0D0D4), juce::Colour (0xFF202024)), 0.5f) << "light menu";
}
