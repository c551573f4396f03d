// The meter law and the meter overlay: its column, when it shows, how it
// follows the strip, and the colour of the held peak.

#include "StripFixture.h"
#include "mixer/MeterLaw.h"
#include "tests/support/StripControls.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/Themes.h"
#include "ui/strip/StripInternals.h"

#include <cmath>
#include <limits>

using Meter = StripFixture;

TEST (MeterLaw, mapsLevelsOntoTheFaderBreakpointsScaledToZeroDecibels)
{
    const struct
    {
        double db, position;
    } cases[] = { { -120.0, 0.0 }, { -96.0, 0.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { -40.0, 0.125 }, { -30.0, 0.25 }, { -12.0, 0.575 }, { -6.0, 0.75 }, { 0.0, 1.0 }, { 6.0, 1.0 }, { std::numeric_limits<double>::infinity(), 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (dbToMeterPosition (c.db), c.position, 1e-9) << c.db;
    for (double db = -96.0; db <= 6.0; db += 0.5)
        EXPECT_NEAR (faderPositionToDb (faderDbToPosition (db)), db, 1e-9);
}

TEST_F (Meter, theFaderScaleFollowsTheFaderLaw)
{
    auto& s = make();
    EXPECT_NEAR (StripControls::fader (s).valueToProportionOfLength (-40.0), 0.1, 1e-9);
    EXPECT_NEAR (StripControls::fader (s).valueToProportionOfLength (0.0), 0.8, 1e-9);
    EXPECT_NEAR (StripControls::fader (s).proportionOfLengthToValue (0.35), -17.5, 1e-9);
    EXPECT_LT (StripControls::fader (s).getPositionOfValue (0.0), StripControls::fader (s).getPositionOfValue (-40.0)); // higher on screen
}

TEST_F (Meter, theOverlayColumnFollowsTheFaderAreaWidth)
{
    juce::Component parent;
    parent.setSize (400, 900);
    const struct
    {
        int faderWidth, column;
    } cases[] = { { 49, 14 }, { 50, 16 }, { 61, 16 }, { 62, 20 }, { 83, 20 }, { 84, 26 } };
    for (const auto& c : cases)
    {
        auto& s = make (ChannelStrip::Audio, 1, c.faderWidth + 8, 800);
        parent.addAndMakeVisible (s);
        ASSERT_EQ (StripInternals::of (s).bands.faderArea.getWidth(), c.faderWidth);
        EXPECT_EQ (StripInternals::of (s).faderSection.meterOverlay.getWidth(), c.column) << c.faderWidth;
        EXPECT_EQ (StripInternals::of (s).faderSection.meterOverlay.getRight(), s.getX() + StripInternals::of (s).bands.faderArea.getRight() - 4);
        EXPECT_EQ (StripInternals::of (s).faderSection.meterArea.getWidth(), c.column);
        parent.removeChildComponent (&s);
    }
}

TEST_F (Meter, theOverlayShowsOnlyForAVisibleStripWithAFaderInAParent)
{
    auto& s = make();
    EXPECT_FALSE (StripInternals::of (s).faderSection.meterOverlay.isVisible()); // no parent
    juce::Component parent;
    parent.setSize (400, 900);
    parent.addAndMakeVisible (s);
    EXPECT_EQ (StripInternals::of (s).faderSection.meterOverlay.getParentComponent(), &parent);
    EXPECT_TRUE (StripInternals::of (s).faderSection.meterOverlay.isVisible());
    const auto before = StripInternals::of (s).faderSection.meterOverlay.getPosition();
    s.setTopLeftPosition (120, 10);
    EXPECT_EQ (StripInternals::of (s).faderSection.meterOverlay.getPosition(), before + juce::Point<int> (120, 10));
    EXPECT_EQ (parent.getIndexOfChildComponent (&StripInternals::of (s).faderSection.meterOverlay), parent.getNumChildComponents() - 1);
    s.setVisible (false);
    EXPECT_FALSE (StripInternals::of (s).faderSection.meterOverlay.isVisible());
    s.setVisible (true);
    StripView::setSectionShown (9, false);
    EXPECT_FALSE (StripInternals::of (s).faderSection.meterOverlay.isVisible());
    StripView::setSectionShown (9, true);
    EXPECT_TRUE (StripInternals::of (s).faderSection.meterOverlay.isVisible());
    bool self = true, children = true;
    StripInternals::of (s).faderSection.meterOverlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    juce::Component other;
    other.addAndMakeVisible (s);
    EXPECT_EQ (StripInternals::of (s).faderSection.meterOverlay.getParentComponent(), &other);
    EXPECT_EQ (parent.getIndexOfChildComponent (&StripInternals::of (s).faderSection.meterOverlay), -1);
}

TEST_F (Meter, aHoldAtZeroDecibelsIsRedAndJustBelowItIsWhite)
{
    auto& s = make();
    StripInternals::of (s).faderSection.meterOverlay.setSize (26, 180);
    auto countColour = [] (const juce::Image& image, auto&& matches)
    {
        int n = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (matches (image.getPixelAt (x, y)))
                    ++n;
        return n;
    };
    // The clip red, lightened where it must read on the panel: red well above green and blue.
    auto red = [] (juce::Colour c)
    { return c.getAlpha() > 200 && c.getRed() > 200 && c.getRed() - c.getGreen() > 80 && c.getRed() - c.getBlue() > 80; };
    auto white = [] (juce::Colour c)
    { return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    const struct
    {
        float hold;
        const char* text;
        bool isRed;
    } cases[] = { { 0.0f, "0.0", true }, { -0.1f, "-0.1", false }, { 3.0f, "3.0", true } };
    for (const auto& c : cases)
    {
        StripInternals::of (s).faderSection.peakHold = c.hold;
        StripControls::peakLabel (s).setText (c.text, juce::dontSendNotification);
        const auto image = render (StripInternals::of (s).faderSection.meterOverlay);
        EXPECT_EQ (countColour (image, red) > 0, c.isRed) << c.hold;
        EXPECT_EQ (countColour (image, white) > 0, ! c.isRed) << c.hold;
    }
}

TEST_F (Meter, barsFillTheirShareOfTheColumn)
{
    auto& s = make();
    StripInternals::of (s).faderSection.meterOverlay.setSize (26, 114); // peak 14, bars from 18 to 110: mh = 92
    StripInternals::of (s).faderSection.meterLevelL = 0.0f;
    StripInternals::of (s).faderSection.meterLevelR = -15.0f;
    const auto image = render (StripInternals::of (s).faderSection.meterOverlay);
    auto lit = [&] (int x, int y)
    { return image.getPixelAt (x, y).getAlpha() > 0; };
    EXPECT_TRUE (lit (4, 19)); // left full
    EXPECT_TRUE (lit (4, 109));
    EXPECT_FALSE (lit (16, 109 - 46 - 1)); // right half: 46 px
    EXPECT_TRUE (lit (16, 109 - 45));
    EXPECT_FALSE (lit (13, 60)); // the 2-px gap between the bars
}

// The held peak sits near the top of the fader section's glass panel: its clip red stood at
// 1.5-2.4:1 there in Titanium, Light, Plovi and Studio Teal, and the scale's top numbers in the
// dim text at 4.4:1 on Titanium's lightest band.
TEST_F (Meter, theHeldPeakAndTheScaleReadOnTheFaderPanelInEveryTheme)
{
    auto& s = make();
    const auto column = FaderSection::meterColumn (StripInternals::of (s).bands.faderArea);
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        const auto drawn = [&] (const juce::String& peak)
        {
            StripInternals::of (s).faderSection.peakHold = 0.0f;
            StripControls::peakLabel (s).setText (peak, juce::dontSendNotification);
            StripInternals::of (s).faderSection.meterOverlay.setBounds (column);
            juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
            juce::Graphics g (image);
            s.paintEntireComponent (g, false);
            g.setOrigin (column.getPosition());
            StripInternals::of (s).faderSection.meterOverlay.paintEntireComponent (g, false);
            return image.getClippedImage (column.withHeight (14));
        };
        // Small bold figures: they read as small text, on a plate where the clip red would not
        // read on the glass.
        EXPECT_GE (LookFixture::weakestUnderText (drawn ("0.0"), drawn ({})), 4.5) << theme.name << ", the held peak";

        // The scale's "6" and "3", with and without the dim text they are drawn in, three times
        // larger (as a zoomed display shows them), so their strokes cover whole pixels.
        const auto scale = [&]
        {
            constexpr int zoom = 3;
            juce::Image image (juce::Image::ARGB, s.getWidth() * zoom, s.getHeight() * zoom, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) zoom));
            s.paintEntireComponent (g, false);
            const auto top = StripControls::fader (s).getY() + (int) StripControls::fader (s).getPositionOfValue (6.0) - 5, bottom = StripControls::fader (s).getY() + (int) StripControls::fader (s).getPositionOfValue (3.0) + 5;
            return image.getClippedImage (juce::Rectangle<int> (StripInternals::of (s).bands.faderArea.getX() + 4, top, 21, bottom - top) * zoom);
        };
        const auto withScale = scale();
        const auto dim = textDim;
        textDim &= 0x00FFFFFFu;
        const auto without = scale();
        textDim = dim;
        // Judged on every pixel under the numbers: Titanium's brushed streaks shade single rows a
        // little past the shading the colour is chosen for, and leave white itself at 4.57:1.
        EXPECT_GE (LookFixture::weakestUnderText (withScale, without), std::min (4.5, LookFixture::bestPossibleUnderText (withScale, without)) - 0.1)
            << theme.name << ", the scale";
    }
    themeDefaults.restore();
}
