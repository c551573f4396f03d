// The input, filter and output bands as views of their own inside the strip: presses on their painted
// surface reach the strip's own press handling and presses on their controls the controls, and
// focus and the screen reader meet their controls as children of the strip, in the strip's
// reading order (top to bottom, then left to right), with a band itself never a stop.

#include "StripFixture.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <tuple>

namespace
{
struct SectionViewsTest : StripFixture
{
    static juce::Point<int> centreOf (ChannelStrip& s, juce::Component& c) { return s.getLocalArea (&c, c.getLocalBounds()).getCentre(); }

    /** A band view of the strip, the band's area and its controls that take presses. */
    struct Band
    {
        const char* name;
        juce::Component& view;
        juce::Rectangle<int> area, inView;
        std::vector<juce::Component*> controls;
    };

    static std::vector<Band> bandsOf (ChannelStrip& s)
    {
        auto& in = StripInternals::of (s).inputSection;
        auto& filter = StripInternals::of (s).filterSection;
        auto& output = StripInternals::of (s).outputSection;
        return { { "input", in, StripInternals::of (s).bands.inputArea, in.band(), { &in.inputBox, &in.gainKnob, &in.midiPortBox, &in.midiChannelBox, &in.monoButton, &in.appButton, &in.invButton } },
                 { "filter", filter, StripInternals::of (s).bands.filterArea, filter.band(), { &filter.hpfKnob, &filter.lpfKnob, &filter.hpfScChip, &filter.lpfScChip } },
                 { "output", output, StripInternals::of (s).bands.outputArea, output.band(), { &output.outputBox } } };
    }
};
} // namespace

TEST_F (SectionViewsTest, pressesOnThePaintedBandsReachTheStripAndPressesOnControlsTheControls)
{
    struct Case
    {
        ChannelStrip::ChannelType type;
        int width;
    };
    for (const auto& c : { Case { ChannelStrip::Audio, 100 }, Case { ChannelStrip::Audio, 58 }, Case { ChannelStrip::Instrument, 100 },
                           Case { ChannelStrip::Group, 100 }, Case { ChannelStrip::Master, 100 } })
    {
        stripWidth = c.width;
        auto& s = make (c.type, 1, c.width, 800);
        s.setVisible (true);
        for (auto& band : bandsOf (s))
        {
            SCOPED_TRACE (juce::String (band.name) + " of " + juce::String (c.type) + " at " + juce::String (c.width));
            ASSERT_FALSE (band.area.isEmpty());
            EXPECT_EQ (band.inView + band.view.getPosition(), band.area);

            // The caption's line and the band's margin are the strip's (the split handle over the
            // band's foot is a child of the strip above the band), and so is the Group's bus badge.
            EXPECT_EQ (s.getComponentAt (band.area.getX() + 1, band.area.getY() + 7), &s);
            EXPECT_EQ (s.getComponentAt (band.area.getX() + 1, band.area.getCentreY()), &s);
            if (c.type == ChannelStrip::Group && band.area == StripInternals::of (s).bands.inputArea)
            {
                EXPECT_EQ (s.getComponentAt (band.area.getCentre()), &s);
            }
            if (band.area == StripInternals::of (s).bands.inputArea && ! StripInternals::of (s).bands.monoStereoArea.isEmpty())
            {
                EXPECT_EQ (s.getComponentAt (StripInternals::of (s).bands.monoStereoArea.getCentre()), &s);
            }

            for (auto* control : band.controls)
            {
                if (! control->isVisible())
                    continue;
                auto* hit = s.getComponentAt (centreOf (s, *control));
                EXPECT_TRUE (hit == control || control->isParentOf (hit)) << control->getTitle();
            }
        }
    }
}

TEST_F (SectionViewsTest, focusAndTheScreenReaderMeetTheBandsControlsInReadingOrder)
{
    for (const auto type : { ChannelStrip::Audio, ChannelStrip::Instrument, ChannelStrip::Master })
    {
        auto& s = make (type, 1, 100, 800);
        // The icon's and name's proxies and the band's mono/stereo proxy are stops too.
        s.addToDesktop (0);
        s.setVisible (true);
        auto* handler = s.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);

        for (auto& band : bandsOf (s))
        {
            SCOPED_TRACE (juce::String (band.name) + " of " + juce::String (type));
            std::vector<juce::Component*> inBand;
            for (auto* child : handler->getChildren())
            {
                auto& component = child->getComponent();
                EXPECT_NE (&component, &band.view) << "the band is no stop of its own";
                if (band.view.isParentOf (&component))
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
        }
        s.removeFromDesktop();
    }
}
