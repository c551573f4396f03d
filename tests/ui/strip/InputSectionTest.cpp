// The input band as a view of its own inside the strip: presses on its painted surface reach the
// strip's own press handling and presses on its controls the controls, and focus and the screen
// reader meet its controls as children of the strip, in the strip's reading order (top to
// bottom, then left to right), with the band itself never a stop.

#include "StripFixture.h"

#include <tuple>

namespace
{
struct InputSectionTest : StripFixture
{
    static juce::Point<int> centreOf (ChannelStrip& s, juce::Component& c)
    {
        return s.getLocalArea (&c, c.getLocalBounds()).getCentre();
    }
};
} // namespace

TEST_F (InputSectionTest, pressesOnThePaintedBandReachTheStripAndPressesOnControlsTheControls)
{
    struct Case
    {
        ChannelStrip::ChannelType type;
        int width;
    };
    for (const auto& c : { Case { ChannelStrip::Audio, 100 }, Case { ChannelStrip::Audio, 58 }, Case { ChannelStrip::Instrument, 100 },
                           Case { ChannelStrip::Group, 100 }, Case { ChannelStrip::Master, 100 } })
    {
        SCOPED_TRACE (juce::String (c.type) + " at " + juce::String (c.width));
        stripWidth = c.width;
        auto& s = make (c.type, 1, c.width, 800);
        s.setVisible (true);
        auto& band = s.inputSection;
        ASSERT_FALSE (s.inputArea.isEmpty());
        EXPECT_EQ (band.band() + band.getPosition(), s.inputArea);

        // The caption's line and the band's margin are the strip's (the split handle over the
        // band's foot is a child of the strip above the band), and so is the Group's bus badge.
        EXPECT_EQ (s.getComponentAt (s.inputArea.getX() + 1, s.inputArea.getY() + 7), &s);
        EXPECT_EQ (s.getComponentAt (s.inputArea.getX() + 1, s.inputArea.getCentreY()), &s);
        if (c.type == ChannelStrip::Group)
        {
            EXPECT_EQ (s.getComponentAt (s.inputArea.getCentre()), &s);
        }
        if (! s.monoStereoArea.isEmpty())
        {
            EXPECT_EQ (s.getComponentAt (s.monoStereoArea.getCentre()), &s);
        }

        for (juce::Component* control : { (juce::Component*) &band.inputBox, (juce::Component*) &band.gainKnob,
                                          (juce::Component*) &band.midiPortBox, (juce::Component*) &band.midiChannelBox,
                                          (juce::Component*) &band.monoButton })
        {
            if (! control->isVisible())
                continue;
            auto* hit = s.getComponentAt (centreOf (s, *control));
            EXPECT_TRUE (hit == control || control->isParentOf (hit)) << control->getTitle();
        }
    }
}

TEST_F (InputSectionTest, focusAndTheScreenReaderMeetTheBandsControlsInReadingOrder)
{
    for (const auto type : { ChannelStrip::Audio, ChannelStrip::Instrument, ChannelStrip::Master })
    {
        SCOPED_TRACE (type);
        auto& s = make (type, 1, 100, 800);
        // The icon's and name's proxies and the band's mono/stereo proxy are stops too.
        s.addToDesktop (0);
        s.setVisible (true);
        auto* handler = s.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);

        std::vector<juce::Component*> inBand;
        for (auto* child : handler->getChildren())
        {
            auto& component = child->getComponent();
            EXPECT_NE (&component, &s.inputSection) << "the band is no stop of its own";
            if (s.inputSection.isParentOf (&component))
                inBand.push_back (&component);
        }
        ASSERT_FALSE (inBand.empty());
        const auto place = [&s] (juce::Component* c)
        {
            const auto r = s.getLocalArea (c, c->getLocalBounds());
            return std::make_tuple (r.getY(), r.getX());
        };
        for (size_t i = 1; i < inBand.size(); ++i)
            EXPECT_LE (place (inBand[i - 1]), place (inBand[i])) << inBand[i - 1]->getTitle() << " before " << inBand[i]->getTitle();

        // The keyboard walks the same way: from the band's first stop to its second.
        if (inBand.size() >= 2 && inBand[0]->getWantsKeyboardFocus() && inBand[1]->getWantsKeyboardFocus())
        {
            auto traverser = s.createKeyboardFocusTraverser();
            EXPECT_EQ (traverser->getNextComponent (inBand[0]), inBand[1]);
        }
        s.removeFromDesktop();
    }
}
