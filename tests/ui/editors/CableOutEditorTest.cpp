// The Output Router's editor against a fake device list and a fake routing:
// device menus (unavailable, empty and duplicate names), Refresh reopening a
// device that came back, the status lines, the timer following outside
// changes, and the width.

#include "ui/editors/CableOutEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"

#include "platform/OutputDeviceProvider.h"
#include "ui/controls/EffectSection.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
/** A status line's theme colour as it reads on the section box behind it. */
juce::Colour statusColour (juce::uint32 themeColour) { return EffectUi::readableOnSection (juce::Colour (themeColour), bodyTextContrast); }

/** The device system: whatever names the test lists. */
struct FakeDevices : platform::OutputDeviceProvider
{
    FakeDevices() : previous (platform::installOutputDeviceProvider (this)) {}
    ~FakeDevices() override { platform::installOutputDeviceProvider (previous); }
    juce::StringArray scanOutputDeviceNames() override
    {
        ++scans;
        return names;
    }
    std::unique_ptr<juce::AudioIODevice> createOutputDevice (const juce::String&) override { return nullptr; }

    juce::StringArray names;
    int scans = 0;
    platform::OutputDeviceProvider* previous;
};

/** Four outputs whose device is open while the device system lists it. */
struct FakeSink : CableOut::Sink
{
    explicit FakeSink (FakeDevices& devices) : devices (devices) {}
    juce::String getDeviceName (int k) const override { return chosen[(size_t) juce::jlimit (0, 3, k)]; }
    bool setDevice (int k, const juce::String& name) override
    {
        calls.push_back ({ k, name });
        k = juce::jlimit (0, 3, k);
        chosen[(size_t) k] = name;
        open[(size_t) k] = name.isNotEmpty() && devices.names.contains (name);
        return open[(size_t) k];
    }
    bool isDeviceOpen (int k) const override { return open[(size_t) juce::jlimit (0, 3, k)]; }
    CableOut::Output& output (int k) override { return outputs[(size_t) juce::jlimit (0, 3, k)]; }

    FakeDevices& devices;
    std::array<juce::String, 4> chosen;
    std::array<bool, 4> open {};
    std::array<CableOut::Output, 4> outputs;
    std::vector<std::pair<int, juce::String>> calls;
};

struct RouterFixture : ::testing::Test
{
    void SetUp() override
    {
        fx = makePrepared (31);
        ASSERT_NE (fx, nullptr);
        devices.names = { "A", "B" };
    }
    std::unique_ptr<CableOutEditor> open()
    {
        auto e = std::make_unique<CableOutEditor> (*fx, sink);
        e->stopTimer();
        return e;
    }

    FakeDevices devices;
    FakeSink sink { devices };
    std::unique_ptr<InsertEffect> fx;
};
} // namespace

TEST_F (RouterFixture, anUnavailableDeviceStaysSelectableAndRefreshReopensItOnceItIsBack)
{
    sink.chosen[1] = "C";
    auto e = open();
    EXPECT_EQ (e->deviceBoxes[0].getText(), "- Output 1: None (off) -");
    EXPECT_EQ (e->statusLabels[0].getText(), "No device chosen");
    EXPECT_EQ (e->statusLabels[0].findColour (juce::Label::textColourId), statusColour (textDim));
    EXPECT_EQ (e->deviceBoxes[1].getText(), "C  (not available)");
    EXPECT_EQ (e->deviceBoxes[1].getSelectedId(), 4);
    EXPECT_EQ (e->statusLabels[1].getText(), "Not available: C (unplugged or in use?). Press Refresh.");
    EXPECT_EQ (e->statusLabels[1].findColour (juce::Label::textColourId), statusColour (muteRed));
    EXPECT_TRUE (sink.calls.empty()); // opening the editor asks nothing of the routing

    devices.names = { "A", "B", "C" };
    e->refreshButton.onClick();
    ASSERT_EQ (sink.calls.size(), 1u);
    EXPECT_EQ (sink.calls[0], std::make_pair (1, juce::String ("C")));
    EXPECT_EQ (e->deviceBoxes[1].getText(), "C");
    EXPECT_EQ (e->statusLabels[1].getText(), "Sending to: C");
    EXPECT_EQ (e->statusLabels[1].findColour (juce::Label::textColourId), statusColour (meterGreen));

    // Open now: another Refresh leaves it alone.
    e->refreshButton.onClick();
    EXPECT_EQ (sink.calls.size(), 1u);
}

TEST_F (RouterFixture, menuItemIdsMapToTheNamesOfTheirOwnRow)
{
    devices.names = { "A", "", "B", "A" };
    sink.chosen[2] = "Gone";
    auto e = open();
    // The empty name has no item, but ids keep the positions of the scan.
    EXPECT_EQ (e->deviceBoxes[0].getNumItems(), 4);
    EXPECT_EQ (e->deviceBoxes[0].getItemId (1), 2);
    EXPECT_EQ (e->deviceBoxes[0].getItemId (2), 4);
    EXPECT_EQ (e->deviceBoxes[2].getItemId (4), 6);

    struct Case
    {
        int row, id;
        const char* expected;
    };
    for (const auto& c : { Case { 0, 4, "B" }, Case { 0, 5, "A" }, Case { 2, 4, "B" }, Case { 2, 6, "Gone" }, Case { 0, 1, "" }, Case { 3, 2, "A" } })
    {
        e->deviceBoxes[(size_t) c.row].setSelectedId (c.id, juce::sendNotificationSync);
        ASSERT_FALSE (sink.calls.empty());
        EXPECT_EQ (sink.calls.back(), std::make_pair (c.row, juce::String (c.expected))) << c.row << " " << c.id;
    }
    // Two outputs on one device each keep their own list.
    EXPECT_EQ (sink.chosen[3], "A");
    EXPECT_EQ (e->rowDeviceNames[2].size(), 5);
    EXPECT_EQ (e->rowDeviceNames[0].size(), 4);
}

TEST_F (RouterFixture, anOutsideGainOrDelayChangeShowsWithinOneTick)
{
    auto e = open();
    fx->setParamClamped (5, -12.5f);
    fx->setParamClamped (8, 250.3f);
    fx->setParamClamped (1, 1.0f);
    e->timerCallback();
    EXPECT_NEAR (e->gainFaders[2].getValue(), -12.5, 1e-6);
    EXPECT_TRUE (e->valueLabels[2].getText().contains ("-12.5"));
    EXPECT_NEAR (e->delaySliders[3].getValue(), 250.3, 1e-4);
    EXPECT_EQ (e->modeButton.getButtonText(), "MODE: SEND ONLY");
    EXPECT_EQ (fx->getParam (5), -12.5f); // nothing written back

    // The user's moves write their own output's parameter, clamped.
    e->gainFaders[1].setValue (6.0, juce::sendNotificationSync);
    EXPECT_EQ (fx->getParam (2), 6.0f);
    e->delaySliders[0].setValue (12.3, juce::sendNotificationSync);
    EXPECT_NEAR (fx->getParam (3), 12.3f, 1e-4f);
    e->modeButton.onClick();
    EXPECT_EQ (fx->getParam (1), 0.0f);
    EXPECT_EQ (e->modeButton.getButtonText(), "MODE: PASS THROUGH");
    EXPECT_EQ (devices.scans, 1); // the timer never scans
}

TEST_F (RouterFixture, theWidthMakesRoomForTheNameAndTheTooltipNamesNoProduct)
{
    auto e = open();
    const int texts = (int) std::ceil (juce::Font (14.0f).withTypefaceStyle ("Bold").getStringWidthFloat ("Output Router"))
                      + (int) std::ceil (juce::Font (11.0f).getStringWidthFloat ("Utility"));
    const int W = std::max (600, texts + 495);
    EXPECT_EQ (e->getWidth(), W);
    EXPECT_EQ (e->getHeight(), 265);
    EXPECT_EQ (e->rightPanel, juce::Rectangle<int> (W - 252, 4, 248, 257));
    EXPECT_EQ (e->leftPanel.getRight(), W - 255);
    EXPECT_EQ (e->gainFaders[3].getBounds(), juce::Rectangle<int> (W - 252 + 180 + 14, 39, 40, 200));
    EXPECT_FALSE (e->deviceBoxes[0].getTooltip().contains ("("));

    // The gain fader puts 0 dB at mid-travel.
    EXPECT_NEAR (e->gainFaders[0].valueToProportionOfLength (0.0), 0.5, 1e-6);

    ReservedEffect placeholder (31, "Output Router", 9);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createCableOutEditor (placeholder).get()), nullptr);
}
