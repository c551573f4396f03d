/*
 * Checks the drawing of faders and rotary knobs by painting them into transparent images and
 * examining the pixels. Tests give the part under study a colour of its own, usually pure green,
 * and turn its neighbours black or transparent, so that counting one colour measures one part.
 * Where a dot's place matters, the test works out the arc's geometry itself and samples the pixel
 * there. Slider properties such as the handle height, the live value and the arc's direction are
 * set on the slider before it is drawn.
 */
#include "ui/look/RotaryKnob.h"

#include "tests/ui/look/LookFixture.h"

#include <cmath>
#include <limits>

namespace
{
struct Sliders : LookFixture
{
    void SetUp() override
    {
        LookFixture::SetUp();
        lf = std::make_unique<ZantuMixLookAndFeel>();
    }
    void TearDown() override
    {
        lf.reset();
        LookFixture::TearDown();
    }

    // The position is a pixel coordinate inside the image, not a slider value; both range
    // positions are passed as 0.
    juce::Image linear (juce::Slider& s, int w, int h, float pos)
    {
        return paint (w, h, [&] (juce::Graphics& g)
                      { lf->drawLinearSlider (g, 0, 0, w, h, pos, 0.0f, 0.0f, s.getSliderStyle(), s); });
    }

    // The angles are three quarters of pi to either side of twelve o'clock, so a proportion of 0.5
    // points straight up, 0 to the lower left and 1 to the lower right.
    juce::Image rotary (juce::Slider& s, int size, float proportion)
    {
        s.setSize (size, size);
        return paint (size, size, [&] (juce::Graphics& g)
                      { lf->drawRotarySlider (g, 0, 0, size, size, proportion, -2.35619f, 2.35619f, s); });
    }

    std::unique_ptr<ZantuMixLookAndFeel> lf;
};

bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Counts pixels within the tolerance on each of the three channels. The alpha limit leaves out
// faint edge pixels, whose colour says little after blending.
int countColour (const juce::Image& image, juce::uint32 argb, int tolerance = 24)
{
    const juce::Colour c (argb);
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 128 && std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance && std::abs (p.getBlue() - c.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}

// Runs of a colour down one pixel column: the grooves a fader handle shows there.
int runsDownColumn (const juce::Image& image, int x, juce::uint32 argb)
{
    const juce::Colour c (argb);
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto p = image.getPixelAt (x, y);
        // The limits are fixed for bright green, so this works for a green argument; a colour
        // whose own green is 150 or less gives no runs.
        const bool match = p.getGreen() > 150 && p.getRed() < 100 && p.getBlue() < 100 && c.getGreen() > 150;
        if (match && ! inside)
            ++runs;
        // Remembering the last row makes a groove several pixels tall count once: no, yes, yes,
        // no, yes gives 2 runs.
        inside = match;
    }
    return runs;
}
} // namespace

TEST_F (Sliders, fadersDrawNothingForBadPositionsOrTooLittleHeight)
{
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    for (auto* s : { &vertical, &horizontal })
    {
        EXPECT_TRUE (isEmpty (linear (*s, 60, 200, std::numeric_limits<float>::quiet_NaN())));
        EXPECT_TRUE (isEmpty (linear (*s, 60, 200, std::numeric_limits<float>::infinity())));
        EXPECT_FALSE (isEmpty (linear (*s, 60, 200, 30.0f)));
    }
    // The height limit lies between these two lines: 12 pixels draw nothing, 13 draw a handle.
    EXPECT_TRUE (isEmpty (linear (vertical, 60, 12, 6.0f)));
    EXPECT_FALSE (isEmpty (linear (vertical, 60, 13, 6.0f)));
}

TEST_F (Sliders, thumbRadiusAndGroovesFollowTheHandleSize)
{
    // Cap, line and edge are black, so any green in the handle comes from a groove.
    faderGroove = 0xFF00FF00u;
    faderCap = 0xFF000000u;
    faderLine = 0xFF000000u;
    faderEdge = 0xFF000000u;

    struct Case
    {
        juce::var handleH;
        int radius;
        int grooves;
    };
    // An empty handle height leaves the property unset and gives the default radius of 23.
    // Otherwise the radius is half the height, rounded down: 39 gives 19. The groove count changes
    // from 4 to 6 between heights 39 and 40.
    for (const auto& c : { Case { {}, 23, 6 }, Case { 38.0, 19, 4 }, Case { 39.0, 19, 4 }, Case { 40.0, 20, 6 } })
    {
        juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        if (! c.handleH.isVoid())
            fader.getProperties().set ("faderHandleH", c.handleH);
        EXPECT_EQ (lf->getSliderThumbRadius (fader), c.radius);
        // A column a few pixels into the handle crosses each groove once (the centre line is black here).
        const auto image = linear (fader, 60, 200, 100.0f);
        EXPECT_EQ (runsDownColumn (image, 30, faderGroove), c.grooves) << c.radius;
    }

    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    EXPECT_EQ (lf->getSliderThumbRadius (horizontal), 11);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // Half of 18 is 9. At 60 pixels half would be 30, but the radius stops at 12.
    knob.setSize (18, 40);
    EXPECT_EQ (lf->getSliderThumbRadius (knob), 9);
    knob.setSize (60, 60);
    EXPECT_EQ (lf->getSliderThumbRadius (knob), 12);
}

TEST_F (Sliders, liveDotShowsOnlyWithItsPropertyAndStaysOnTheArc)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    EXPECT_EQ (countColour (rotary (knob, 60, 0.5f), 0xFFFF9F1Cu), 0);

    struct Case
    {
        double live;
        float angle;
    };
    // On a range of 0 to 1, 0.5 sits at the top, while 1.7 and -0.2 are held at the ends of the
    // arc instead of running past them.
    for (const auto& c : { Case { 0.5, 0.0f }, Case { 1.7, 2.35619f }, Case { -0.2, -2.35619f } })
    {
        knob.getProperties().set ("liveProp", c.live);
        const auto image = rotary (knob, 60, 0.5f);
        EXPECT_GT (countColour (image, 0xFFFF9F1Cu), 4) << c.live;
        // The dot's centre: on the arc radius at the live value's angle.
        const auto r = 29.0f;
        // The arc is max (0.12 x 29, 2) = 3.48 wide, so its middle lies 29 - 0.5 - 1.74 = 26.76
        // from the centre. At angle 0 that is pixel (30, 3). The cosine is subtracted because y
        // grows downwards.
        const auto d = r - 0.5f - std::max (0.12f * r, 2.0f) / 2.0f;
        const auto px = (int) std::lround (30.0f + d * std::sin (c.angle));
        const auto py = (int) std::lround (30.0f - d * std::cos (c.angle));
        const auto p = image.getPixelAt (px, py);
        EXPECT_GT (p.getRed(), 200) << c.live;
        EXPECT_LT (p.getBlue(), 90) << c.live;
    }

    knob.getProperties().set ("liveProp", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (countColour (rotary (knob, 60, 0.5f), 0xFFFF9F1Cu), 0);
}

TEST_F (Sliders, valueArcRunsFromTheAnchor)
{
    knobArc = 0xFF00FF00u;
    const auto arcPixels = [this] (double minimum, double maximum, double value, bool fromEnd)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (minimum, maximum);
        knob.setValue (value, juce::dontSendNotification);
        if (fromEnd)
            knob.getProperties().set ("arcFromEnd", true);
        const auto image = rotary (knob, 80, (float) knob.valueToProportionOfLength (value));
        // Green arc pixels left and right of twelve o'clock, beyond the reach of a rounded arc end there.
        int left = 0, right = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getGreen() > 180 && p.getRed() < 80 && std::abs (x - 40) > 6)
                    (x < 40 ? left : right)++;
            }
        return std::pair { left, right };
    };

    // On -12 to 12 the value 6 has the proportion 0.75, so the arc spans 0.5 to 0.75.
    const auto [bipolarLeft, bipolarRight] = arcPixels (-12.0, 12.0, 6.0, false); // from 0 (top) to the right
    EXPECT_EQ (bipolarLeft, 0);
    EXPECT_GT (bipolarRight, 20);
    const auto [anchoredLeft, anchoredRight] = arcPixels (-12.0, 12.0, 0.0, false); // at its anchor: no arc
    EXPECT_EQ (anchoredLeft + anchoredRight, 0);
    const auto [startLeft, startRight] = arcPixels (0.0, 1.0, 0.25, false); // from the start: left side only
    EXPECT_GT (startLeft, 20);
    EXPECT_EQ (startRight, 0);
    const auto [endLeft, endRight] = arcPixels (0.0, 1.0, 0.75, true); // from the value to the end: right only
    EXPECT_EQ (endLeft, 0);
    EXPECT_GT (endRight, 20);
}

TEST_F (Sliders, disabledKnobsFadeAndSmallKnobsLoseTheirEndDots)
{
    knobTrack = 0x00000000u; // no track, so the end dots are the only white at the arc's ends
    knobFlat = 0x00000000u;
    knobIndicator = 0x00000000u;
    buttonBorder = 0x00000000u;
    const auto dotAlpha = [this] (bool enabled, float radius)
    {
        const auto size = (int) (radius * 2.0f) + 2;
        auto image = paint (size, size, [&] (juce::Graphics& g)
                            { drawRotaryKnob (g, juce::Colours::transparentBlack, enabled, false, false, { size / 2.0f, size / 2.0f }, radius, -2.35619f, 2.35619f, 0.5f, -1.0f); });
        const auto aw = std::max (0.12f * radius, 2.0f);
        const auto ar = radius - 0.5f - aw / 2.0f;
        // Rounding down picks the pixel that contains the dot's centre. For radius 30 the image is
        // 62 wide, the arc's middle lies at 27.7 and the centre at 31 + 19.6 = 50.6, so pixel 50
        // is read on both axes.
        const auto x = (int) std::floor (size / 2.0f + ar * std::sin (2.35619f));
        const auto y = (int) std::floor (size / 2.0f - ar * std::cos (2.35619f));
        return image.getPixelAt (x, y).getAlpha();
    };
    EXPECT_GT (dotAlpha (true, 30.0f), 200);
    EXPECT_NEAR (dotAlpha (false, 30.0f), 92, 12); // white at round (255 x 0.9 x 0.4)
    // The end dots appear between radius 13 and 14.
    EXPECT_EQ (dotAlpha (true, 13.0f), 0);
    EXPECT_GT (dotAlpha (true, 14.0f), 100);
    EXPECT_EQ (scaledAlpha (juce::Colour (0xFFFFFFFFu), 0.4f).getAlpha(), 102);
}

TEST_F (Sliders, otherStylesAndTheTextBoxFont)
{
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setSize (100, 20);
    EXPECT_FALSE (isEmpty (linear (bar, 100, 20, 50.0f))); // drawn the framework's way

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    // The caller owns the label that is returned, hence the unique_ptr.
    std::unique_ptr<juce::Label> box (lf->createSliderTextBox (knob));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 10.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
}
