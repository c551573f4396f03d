// The round toggles and the send buttons, by the colours they paint.

#include "StripFixture.h"

#include "ui/look/DialogUtil.h"

namespace
{
juce::Colour centre (juce::Component& c)
{
    return StripFixture::render (c).getPixelAt (c.getWidth() / 2, 3);
}

juce::Colour divided (juce::uint32 argb, float f)
{
    const juce::Colour c (argb);
    return juce::Colour ((juce::uint8) (c.getRed() / f), (juce::uint8) (c.getGreen() / f), (juce::uint8) (c.getBlue() / f));
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

using Buttons = StripFixture;

TEST_F (Buttons, roundTogglesLightInTheirOwnColour)
{
    auto& s = make();
    auto& mute = s.muteButton;
    mute.setSize (26, 26);
    EXPECT_EQ (centre (mute), divided (buttonBg, 1.15f)); // off: buttonBg darkened
    mute.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centre (mute).getARGB(), muteRed);
    s.armButton.setSize (26, 26);
    s.armButton.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centre (s.armButton).getARGB(), 0xffe5352bu);

    // A safe channel's mute button carries a blue ring.
    mute.getProperties().set ("safeMark", true);
    const auto ringed = StripFixture::render (mute);
    EXPECT_TRUE (near (ringed.getPixelAt (13, 1), juce::Colour (safeBlue), 40));
}

TEST_F (Buttons, sendButtonsShowMuteAndPrePost)
{
    auto& s = make();
    auto& mute = s.sendMuteButtons[0];
    mute.setSize (18, 18);
    mute.setToggleState (true, juce::dontSendNotification);
    // Top of the gradient: muteRed / 1.2, lightened by 1.06.
    EXPECT_TRUE (near (StripFixture::render (mute).getPixelAt (3, 3), divided (muteRed, 1.2f), 12));
    auto& prePost = s.sendPrePostButtons[0];
    prePost.setSize (30, 18);
    EXPECT_TRUE (near (StripFixture::render (prePost).getPixelAt (3, 3), juce::Colour (buttonBg), 12));
}

TEST_F (Buttons, aPlainClickAnnouncesTheNewState)
{
    auto& s = make();
    s.muteButton.setToggleState (false, juce::dontSendNotification);
    s.muteButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_FALSE (announced().empty());
    EXPECT_EQ (announced().back(), "Mute on");
}

TEST_F (Buttons, sectionMenusOpenAtTheKeyboardPointWhileTheMouseStaysPut)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    keyboardMenuPoint = { { 300.0f, 200.0f }, mouse, true };
    EXPECT_EQ (ChannelStrip::elementMenuPoint(), juce::Point<int> (300, 200));
    keyboardMenuPoint.mousePosition = mouse + juce::Point<float> (3.0f, 0.0f);
    EXPECT_EQ (ChannelStrip::elementMenuPoint(), mouse.roundToInt());
    keyboardMenuPoint = {};
}
