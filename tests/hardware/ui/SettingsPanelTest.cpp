// The audio settings panel over a device manager with a test device: the
// rate, buffer and channel choices it offers and selects, what a choice
// applies, the default Master output's choices and the latency line.

#include "HardwareWindowFixtures.h"

#include "hardware/ui/SettingsPanel.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <gtest/gtest.h>

using HardwareUi::SettingsPanel;

namespace
{
// Opens a fake sound card of a chosen shape, puts a SettingsPanel on its device manager and checks
// both directions: what the boxes show for the device, and what a choice does to the manager's
// setup. A box's contents are flattened into id and text, or ids alone, so that a whole list
// compares in one step. The panel works on the fixture's manager and calls back into its label and
// save counter, so it has to go before the manager does. Changes made outside the panel are
// followed by an explicit refresh() before the boxes are read.
juce::StringArray items (const juce::ComboBox& box)
{
    juce::StringArray list;
    for (int i = 0; i < box.getNumItems(); ++i)
        list.add (juce::String (box.getItemId (i)) + " " + box.getItemText (i));
    return list;
}

std::vector<int> ids (const juce::ComboBox& box)
{
    std::vector<int> list;
    for (int i = 0; i < box.getNumItems(); ++i)
        list.push_back (box.getItemId (i));
    return list;
}

struct SettingsPanelTest : ::testing::Test
{
    // defaultMasterOut lives outside the fixture and outlasts a test, so a value such as 4012
    // would otherwise leak into the next one.
    void TearDown() override { defaultMasterOut = 10; }

    // Each call replaces the manager, so the panel of an earlier call must be gone by then; the
    // loop over channel counts keeps its panel local to one pass for this reason. The first
    // callback reads label when it is called, which lets a test change the label later and see it
    // after a refresh.
    std::unique_ptr<SettingsPanel> makePanel (const hwtest::CardShape& shape)
    {
        manager = hwtest::openSettingsDevice (shape);
        auto panel = std::make_unique<SettingsPanel> (
            *manager, [this]
            { return label; },
            [this]
            { ++masterSaves; });
        panel->setSize (700, 380);
        return panel;
    }

    std::unique_ptr<juce::AudioDeviceManager> manager;
    juce::String label;
    int masterSaves = 0;
};
} // namespace

TEST_F (SettingsPanelTest, rates_and_buffers_are_listed_in_device_order_and_the_nearest_rate_is_selected)
{
    hwtest::CardShape shape;
    // 44100.9 is listed as 44100 Hz, so the text cuts the fraction off; rounding would show 44101.
    // The reported rate is 0.3 Hz away from 48000, so an exact comparison would select nothing.
    shape.rates = { 44100.9, 48000.0 };
    shape.reportedRate = 47999.7;
    auto panel = makePanel (shape);
    EXPECT_EQ (items (panel->rateBox), juce::StringArray ("1 44100 Hz", "2 48000 Hz"));
    EXPECT_EQ (panel->rateBox.getSelectedId(), 2) << "47999.7 is within half a hertz of 48000";
    EXPECT_EQ (items (panel->bufferBox), juce::StringArray ("1 128 samples", "2 256 samples", "3 512 samples"));
    EXPECT_EQ (panel->bufferBox.getSelectedId(), 2);
    EXPECT_EQ (panel->getDeviceName(), "Test Card") << "an empty label gives the device's name";

    label = "Desk  +  Card";
    panel->refresh();
    EXPECT_EQ (panel->getDeviceName(), "Desk  +  Card");
}

TEST_F (SettingsPanelTest, channel_choices_offer_all_and_the_first_counts_below_the_total)
{
    // A "First" choice appears only when its count is below the total. With 3 channels First 2 is
    // offered, with 2 it would mean the same as All and is left out. All stays even for 0
    // channels, so the box is not empty while a device is open.
    const struct
    {
        int channels;
        std::vector<int> ids;
        const char* all;
    } cases[] = {
        { 18, { 1, 2, 3, 4, 5 }, "All  (18)" },
        { 2, { 1 }, "All  (2)" },
        { 3, { 1, 2 }, "All  (3)" },
        { 65, { 1, 2, 3, 4, 5, 6, 7, 8 }, "All  (65)" },
        { 0, { 1 }, "All  (0)" },
    };
    for (auto& c : cases)
    {
        hwtest::CardShape shape;
        shape.ins = c.channels;
        shape.outs = 2;
        auto panel = makePanel (shape);
        EXPECT_EQ (ids (panel->inputsBox), c.ids) << c.channels << " inputs";
        EXPECT_EQ (panel->inputsBox.getItemText (0), c.all);
        EXPECT_EQ (panel->inputsBox.getSelectedId(), 1) << "the default channels select All";
    }
}

TEST_F (SettingsPanelTest, choosing_first_eight_applies_channels_one_to_eight_and_stays_selected)
{
    hwtest::CardShape shape;
    shape.ins = 18;
    auto panel = makePanel (shape);
    ASSERT_EQ (panel->inputsBox.getItemText (3), "First 8");
    panel->inputsBox.setSelectedId (4, juce::sendNotificationSync);

    const auto setup = manager->getAudioDeviceSetup();
    EXPECT_FALSE (setup.useDefaultInputChannels);
    EXPECT_EQ (setup.inputChannels.countNumberOfSetBits(), 8);
    // Eight bits set with 7 as the highest can only be bits 0 to 7, so the two checks together fix
    // the exact channels.
    EXPECT_EQ (setup.inputChannels.getHighestBit(), 7);
    EXPECT_EQ (panel->inputsBox.getSelectedId(), 4) << "the refresh selects what the device took";
    // The count in brackets is the card's total and does not shrink to the 8 channels now open.
    EXPECT_EQ (panel->inputsBox.getItemText (0), "All  (18)");

    panel->inputsBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (manager->getAudioDeviceSetup().useDefaultInputChannels) << "All goes back to the default channels";
}

TEST_F (SettingsPanelTest, choosing_a_rate_or_buffer_applies_it_and_a_refresh_alone_applies_nothing)
{
    hwtest::CardShape shape;
    auto panel = makePanel (shape);
    panel->bufferBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ (panel->bufferBox.getSelectedId(), 3);
    panel->rateBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (manager->getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);

    // A refresh fills the boxes and selects entries again. If that counted as a user's choice, it
    // would apply a setup or save the Master output, so both are checked.
    const auto before = manager->getAudioDeviceSetup();
    panel->refresh();
    EXPECT_EQ (manager->getAudioDeviceSetup(), before);
    EXPECT_EQ (masterSaves, 0);
}

TEST_F (SettingsPanelTest, master_choices_are_the_output_pairs_in_use_and_the_stored_choice)
{
    hwtest::CardShape shape;
    shape.outs = 12;
    auto panel = makePanel (shape);
    // Twelve outputs make six pairs, each with its own id: four from 10 to 13, then 4005 and 4006.
    EXPECT_EQ (ids (panel->masterBox), (std::vector<int> { 10, 11, 12, 13, 4005, 4006 }));
    EXPECT_EQ (panel->masterBox.getSelectedId(), 10);

    defaultMasterOut = 4012;
    panel->refresh();
    EXPECT_EQ (ids (panel->masterBox), (std::vector<int> { 10, 11, 12, 13, 4005, 4006, 4012 })) << "the stored pair is appended";
    EXPECT_EQ (panel->masterBox.getSelectedId(), 4012);
    EXPECT_EQ (masterSaves, 0) << "a refresh saves nothing";

    panel->outputsBox.setSelectedId (2, juce::sendNotificationSync); // First 2
    // Two outputs leave one pair, id 10. The stored 4012 is still listed though no open output
    // matches it, so narrowing the outputs does not lose the stored choice.
    EXPECT_EQ (ids (panel->masterBox), (std::vector<int> { 10, 4012 }));

    panel->masterBox.setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (defaultMasterOut, 10);
    // Exactly one save in the whole test: neither the refresh nor the change of outputs added one.
    EXPECT_EQ (masterSaves, 1);
}

TEST_F (SettingsPanelTest, the_latency_line_counts_two_buffers_and_the_device_latency)
{
    hwtest::CardShape shape;
    shape.inputLatency = 100;
    shape.outputLatency = 150;
    auto panel = makePanel (shape);
    // With a buffer of 256 samples the sum is 2 * 256 + 100 + 150 = 762 samples, which at 48000 Hz
    // is 15.875 ms, shown as 15.9.
    EXPECT_EQ (panel->getStatus(), "Round trip about 15.9 ms  (2 x buffer + device latency of 250 samples)");
}

TEST_F (SettingsPanelTest, without_a_device_the_boxes_are_empty_and_the_heading_says_so)
{
    hwtest::CardShape shape;
    auto panel = makePanel (shape);
    // The device is closed through the manager, not the panel, and refresh() then has to cope with
    // a null current device.
    manager->closeAudioDevice();
    panel->refresh();
    EXPECT_EQ (panel->getDeviceName(), "No audio device");
    EXPECT_EQ (panel->getStatus(), "");
    EXPECT_EQ (panel->rateBox.getNumItems(), 0);
    EXPECT_EQ (panel->inputsBox.getNumItems(), 0);
    panel->bufferBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (manager->getCurrentAudioDevice(), nullptr) << "a choice without a device does nothing";
}
