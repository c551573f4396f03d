/*
 * Checks the two badges at three levels: the static functions that map a rate or state to text,
 * colour and symbol, the description that setRate keeps up to date, and the painting and clicks of
 * real badge objects. No window is needed, since paint draws into an image and meterstest::press
 * supplies the clicks. The tests build their own badges and share no state.
 */
#include "ui/meters/StatusBadges.h"
#include "tests/ui/meters/MousePress.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

TEST (SampleRateIndicator, rateTexts)
{
    struct Case
    {
        double rate;
        const char* text;
    };
    // The odd cases matter most: 22.05 rounds up to 22.1, 192 keeps its decimal where 48 and 96
    // drop theirs, and 48000.3 still reads as 48.
    for (const auto& c : { Case { 44100, "44.1 kHz" }, Case { 48000, "48 kHz" }, Case { 22050, "22.1 kHz" }, Case { 88200, "88.2 kHz" }, Case { 96000, "96 kHz" },
                           Case { 176400, "176.4 kHz" }, Case { 192000, "192.0 kHz" }, Case { 0, "--- kHz" }, Case { -1, "--- kHz" }, Case { 48000.3, "48 kHz" } })
        EXPECT_EQ (SampleRateIndicator::rateText (c.rate), c.text) << c.rate;
}

TEST (SampleRateIndicator, setRateIgnoresMovesWithinHalfAHertz)
{
    SampleRateIndicator badge;
    badge.setRate (48000.0);
    EXPECT_EQ (badge.getDescription(), "48.0 kilohertz. Click to change.");
    // A marker text: 48000.4 is within half a hertz of the stored rate, so setRate must leave both
    // the rate and this text alone.
    badge.setDescription ("kept");
    badge.setRate (48000.4);
    EXPECT_DOUBLE_EQ (badge.rate, 48000.0);
    EXPECT_EQ (badge.getDescription(), "kept");
    badge.setRate (0.0);
    EXPECT_EQ (badge.getDescription(), "No audio device");
    EXPECT_EQ (badge.getTitle(), "Sample rate");
}

TEST (SyncIndicator, statesHaveTheirTextsColoursAndSymbols)
{
    using S = SyncIndicator::Symbol;
    struct Case
    {
        int state;
        bool mtc;
        const char* text;
        juce::uint32 colour;
        S symbol;
    };
    // State 1 appears twice to show that mtc changes just the text; the colour and symbol
    // functions do not take it.
    for (const auto& c : { Case { 0, false, "Sync", textDim, S::dot }, Case { 1, false, "EXT", soloYellow, S::dot }, Case { 1, true, "MTC", soloYellow, S::dot },
                           Case { 2, false, "EXT", accentBlue, S::square }, Case { 3, true, "MTC", meterGreen, S::triangle } })
    {
        EXPECT_EQ (SyncIndicator::stateText (c.state, c.mtc), c.text) << c.state;
        EXPECT_EQ (SyncIndicator::stateColour (c.state), juce::Colour (c.colour)) << c.state;
        EXPECT_EQ (SyncIndicator::stateSymbol (c.state), c.symbol) << c.state;
    }

    // The painted symbol sits at (w - 14, h / 2) in the state's colour.
    SyncIndicator badge;
    badge.setSize (60, 24);
    badge.state = 3;
    juce::Image image (juce::Image::RGB, 60, 24, true);
    juce::Graphics g (image);
    badge.paint (g);
    // The centre is at x 60 - 14 = 46; x 45 is one pixel to its left, inside the triangle, so the
    // colour must match exactly.
    EXPECT_EQ (image.getPixelAt (60 - 15, 12), juce::Colour (meterGreen));
}

TEST (StatusBadges, anyButtonCallsOnClick)
{
    SyncIndicator sync;
    SampleRateIndicator rate;
    int clicks = 0;
    sync.onClick = rate.onClick = [&clicks]
    { ++clicks; };
    for (auto* c : { static_cast<juce::Component*> (&sync), static_cast<juce::Component*> (&rate) })
        for (const auto mods : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
            meterstest::press (*c, {}, juce::ModifierKeys (mods));
    // Two badges times three mouse buttons.
    EXPECT_EQ (clicks, 6);
    SyncIndicator bare;
    meterstest::press (bare, {}, {}); // no callback: nothing happens
}
