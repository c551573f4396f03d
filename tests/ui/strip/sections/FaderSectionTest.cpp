#include "ui/strip/sections/FaderSection.h"
#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/strip/StripGlobals.h"

#include <gtest/gtest.h>

// The fader section is laid out and placed here with no channel strip around it: a plain
// component stands in for the strip, another for the mixer the strip sits in.

namespace
{
struct Host
{
    explicit Host (int stripWidth)
    {
        mixer.setSize (600, 900);
        mixer.addAndMakeVisible (strip);
        strip.setBounds (30, 0, stripWidth, 800);
        section.addControlsTo (strip, false);
    }

    /** The bands of a strip of that width: pan, control row and a fader band of faderHeight. */
    FaderSection::Bands bands (int faderHeight) const
    {
        const auto w = strip.getWidth() - 8;
        FaderSection::Bands b;
        b.pan = { 4, 300, w, 65 };
        b.control = { 4, 368, w, 46 };
        b.fader = { 4, 417, w, faderHeight };
        b.stripWidth = strip.getWidth();
        b.channelType = 0;
        b.panSlider = false;
        return b;
    }

    juce::Component mixer, strip;
    FaderSection section;
};
} // namespace

TEST (FaderSection, theMeterOverlayLiesOverTheLaidOutMeterColumnInTheStripsParent)
{
    for (const int width : { 40, 49, 50, 61, 62, 83, 84, 120 })
        for (const int faderHeight : { 60, 330 })
        {
            Host h (width);
            const auto bands = h.bands (faderHeight);
            h.section.layout (bands);
            h.section.followStripParent (&h.mixer);
            h.section.placeMeterOverlay (h.strip, bands.fader);
            const auto where = "width " + std::to_string (width) + ", fader band " + std::to_string (faderHeight);
            EXPECT_FALSE (h.section.meterArea.isEmpty()) << where;
            EXPECT_EQ (FaderSection::meterColumn (bands.fader), h.section.meterArea) << where;
            EXPECT_EQ (h.section.meterOverlay.getBounds(), h.section.meterArea + h.strip.getPosition()) << where;
            EXPECT_EQ (h.section.meterOverlay.getParentComponent(), &h.mixer) << where;
            EXPECT_TRUE (h.section.meterOverlay.isVisible()) << where;
            EXPECT_EQ (h.section.peakArea.getY(), h.section.meterArea.getY()) << where;
            EXPECT_EQ (h.section.peakArea.getHeight(), 14) << where;
        }

    // A hidden strip hides its meter; a strip taken out of the mixer takes its meter along.
    Host h (100);
    const auto bands = h.bands (330);
    h.section.layout (bands);
    h.section.followStripParent (&h.mixer);
    h.strip.setVisible (false);
    h.section.placeMeterOverlay (h.strip, bands.fader);
    EXPECT_FALSE (h.section.meterOverlay.isVisible());
    h.section.followStripParent (nullptr);
    EXPECT_EQ (h.section.meterOverlay.getParentComponent(), nullptr);
    EXPECT_EQ (h.mixer.getIndexOfChildComponent (&h.section.meterOverlay), -1);
}

TEST (FaderSection, whichControlsShowFollowsTheBandsTheWidthAndAVcaFolder)
{
    struct Case
    {
        const char* what;
        int width;
        bool folder, noFader, noControl, noPan;
        bool fader, steps, arm, switches, pan;
    };
    const Case cases[] = {
        { "wide channel", 100, false, false, false, false, true, true, true, true, true },
        { "narrow channel", 60, false, false, false, false, true, false, false, true, true },
        { "VCA folder head", 100, true, false, false, false, false, false, false, true, true },
        { "fader section hidden", 100, false, true, false, false, false, false, true, true, true },
        { "control section hidden", 100, false, false, true, false, true, true, false, false, true },
        { "pan section hidden", 100, false, false, false, true, true, true, true, true, false },
    };
    for (const auto& c : cases)
    {
        Host h (c.width);
        auto bands = h.bands (330);
        bands.folder = c.folder;
        if (c.noFader)
            bands.fader = {};
        if (c.noControl)
            bands.control = {};
        if (c.noPan)
            bands.pan = {};
        auto& s = h.section;
        s.layout (bands);
        EXPECT_EQ (s.fader.isVisible(), c.fader) << c.what;
        EXPECT_EQ (s.faderValueBox.isVisible(), c.fader) << c.what;
        EXPECT_EQ (s.faderDownButton.isVisible(), c.steps) << c.what;
        EXPECT_EQ (s.faderUpButton.isVisible(), c.steps) << c.what;
        EXPECT_EQ (s.armButton.isVisible(), c.arm) << c.what;
        EXPECT_EQ (s.muteButton.isVisible(), c.switches) << c.what;
        EXPECT_EQ (s.soloButton.isVisible(), c.switches) << c.what;
        EXPECT_FALSE (s.safeButton.isVisible()) << c.what;
        EXPECT_EQ (s.panKnob.isVisible(), c.pan) << c.what;
        EXPECT_EQ (s.meterArea.isEmpty(), c.noFader) << c.what;
        if (c.switches)
        {
            EXPECT_TRUE (bands.control.contains (s.muteButton.getBounds())) << c.what;
            EXPECT_EQ (s.soloButton.getY(), s.muteButton.getY()) << c.what;
            EXPECT_GT (s.soloButton.getX(), s.muteButton.getRight()) << c.what;
        }
        if (c.fader)
        {
            EXPECT_TRUE (bands.fader.contains (s.fader.getBounds())) << c.what;
            EXPECT_LE (s.fader.getRight(), s.meterArea.getX()) << c.what;
        }
    }
}

namespace
{
/** The section's channel and a channel selected with it in a mixer model with no strip: the
    gestures' edits go to the model, which spreads them as it does a strip's. */
struct LinkedFaders final : FaderSection::Host
{
    LinkedFaders()
    {
        for (const auto& channel : { own, linked })
        {
            mixer.append (channel);
            mixer.selection().add (channel);
        }
    }

    MixerModel mixer;
    const std::shared_ptr<Channel> own = std::make_shared<Channel> (0, 1), linked = std::make_shared<Channel> (0, 2);
    ChannelModel& ownModel = own->model();
    ChannelModel& linkedModel = linked->model();
    int menus = 0;

    void applyEdit (const ChannelEdit& edit) override { mixer.apply (*own, edit); }
    void showFaderMenu() override { ++menus; }
    bool exclusiveToggle (FaderSection::RoundToggle FaderSection::*, const juce::MouseEvent&, const juce::String&) override { return false; }
    void applyToggleToStripsUnder (FaderSection::RoundToggle FaderSection::*, const juce::MouseEvent&, bool) override {}
};

/** The pan view the sections are built with until the end of a test, however it ends. */
struct PanView
{
    explicit PanView (bool slider) : before (panSlider2) { panSlider2 = slider; }
    ~PanView() { panSlider2 = before; }
    const bool before;
};

/** A section in the pan view asked for, its gestures wired to LinkedFaders. */
struct WiredToLinked
{
    explicit WiredToLinked (bool slider) : view (slider) { own.section.wireControls (host, host.ownModel); }

    PanView view;
    Host own { 100 };
    LinkedFaders host;
};
} // namespace

TEST (FaderSection, itsFaderAndPanGesturesMoveTheLinkedChannelsByTheSameAmountWithNoStrip)
{
    WiredToLinked wired (false);
    auto& own = wired.own;
    auto& host = wired.host;
    auto settings = host.linkedModel.settings();
    settings.fader = -20.0;
    settings.panValue = 90.0;
    settings.panWidth = 50.0;
    settings.panMode = 1;
    ChannelModelTestAccess::setSettings (host.linkedModel, settings);

    // The fader moves the linked channel by its own change, clamped to the fader's range, and
    // each change is the channel's own model's.
    const auto& fader = host.ownModel.settings().fader;
    own.section.fader.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (host.linkedModel.settings().fader, -26.0);
    EXPECT_DOUBLE_EQ (fader, -6.0);
    own.section.fader.setValue (6.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (host.linkedModel.settings().fader, -14.0);
    EXPECT_DOUBLE_EQ (fader, 6.0);
    own.section.fader.setValue (0.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (host.linkedModel.settings().fader, -20.0);
    EXPECT_DOUBLE_EQ (fader, 0.0);

    // The pan steps in whole steps within its range (a Shift + up key: 10 to the right), and the
    // width within its own (a drag up of 26 pixels in Stereo Pan: 21 narrower).
    auto& knob = own.section.panKnob;
    knob.setBounds (0, 0, 60, 76);
    knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (host.ownModel.settings().panValue, 10.0);
    EXPECT_EQ (host.linkedModel.settings().panValue, 100.0);
    knob.handleMenuResult (2);
    ASSERT_EQ (host.ownModel.settings().panMode, 1);
    const auto mouse = [&knob] (float y, int clicks = 1)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, y }, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, juce::Time(), { 30.0f, 30.0f }, juce::Time(), clicks, false);
    };
    knob.mouseDown (mouse (30.0f));
    knob.mouseDrag (mouse (4.0f));
    knob.mouseUp (mouse (4.0f));
    EXPECT_EQ (host.ownModel.settings().panWidth, 79.0);
    EXPECT_EQ (host.linkedModel.settings().panWidth, 29.0);
    EXPECT_EQ (knob.width, 79.0f) << "the knob shows its model";

    // Option-click sets this fader and the linked one to 0 dB; the menu is the host's.
    ChannelModelTestAccess::setFader (host.linkedModel, -20.0);
    ChannelModelTestAccess::setFader (host.ownModel, -6.0);
    own.section.fader.onOptionClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &own.strip,
                                                       &own.strip, juce::Time(), {}, juce::Time(), 1, false));
    own.section.fader.onMenu();
    EXPECT_DOUBLE_EQ (fader, 0.0);
    EXPECT_DOUBLE_EQ (host.linkedModel.settings().fader, 0.0);
    EXPECT_EQ (host.menus, 1);
}

TEST (FaderSection, aStereoPanEdgeDragMovesTheLinkedWidthAndPanByTheStepsOfBoth)
{
    // The slider view's left edge dragged from -100 to -50: the width narrows by 25 and the pan
    // moves 25 to the right in one gesture; the linked channel takes both steps.
    WiredToLinked wired (true);
    auto& own = wired.own;
    auto& host = wired.host;
    auto settings = host.linkedModel.settings();
    settings.panMode = 1;
    settings.panWidth = 50.0;
    settings.panValue = -10.0;
    ChannelModelTestAccess::setSettings (host.linkedModel, settings);
    auto& knob = own.section.panKnob;
    knob.setBounds (0, 0, 96, 40); // track 7 .. 89, control band 24 px
    knob.handleMenuResult (2);
    ASSERT_EQ (host.ownModel.settings().panWidth, 100.0);
    const auto mouse = [&knob] (float x)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 4.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, juce::Time(), { 7.0f, 4.0f }, juce::Time(), 1, false);
    };
    knob.mouseDown (mouse (7.0f));
    knob.mouseDrag (mouse (27.5f));
    knob.mouseUp (mouse (27.5f));
    EXPECT_EQ (host.ownModel.settings().panWidth, 75.0);
    EXPECT_EQ (host.ownModel.settings().panValue, 25.0);
    EXPECT_EQ (host.linkedModel.settings().panWidth, 25.0);
    EXPECT_EQ (host.linkedModel.settings().panValue, 15.0);
    EXPECT_EQ (knob.pan, 25.0f) << "the knob shows its model";
    EXPECT_EQ (knob.width, 75.0f);
}
