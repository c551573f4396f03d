// The Meter Suite's editor: the height for the folded parts, fold clicks
// and their announcements, the loudness click (reset, fold spot, popup),
// the menus by place, the balance text, the spectrogram colours and its
// restart, the stereo copy where the write count crosses 2^31 and 2^32, and
// the loudness graph's scale numbers readable on its dark panel.

#include "ui/editors/MeterSuiteEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// Each test gets a prepared effect and an editor whose own timer is stopped, so the editor
// refreshes only when a test calls timerCallback() or sends it an event. Changes are made on the
// effect and read back from the editor, or the other way round. Menus are recorded instead of
// opened.
struct SuiteFixture : ::testing::Test
{
    void SetUp() override
    {
        fx = makePrepared (115);
        // A fatal assertion in SetUp makes gtest skip the test body, so the tests can use the
        // pointers without checking them again.
        ASSERT_NE (fx, nullptr);
        suite = dynamic_cast<MeterSuiteEffect*> (fx.get());
        ASSERT_NE (suite, nullptr);
        editor = std::make_unique<MeterSuiteEditor> (*suite);
        editor->stopTimer();
        editor->showMenu = [this] (MeterSuiteEditor::Menu m)
        { menus.push_back (m); };
    }
    /** A press and release of the editor at a point of its own. */
    void click (juce::Point<int> at, juce::ModifierKeys mods = leftButton)
    {
        // Only mouseDown is sent, so whatever a test sees through this helper happens on the
        // press.
        editor->mouseDown (mouse (*editor, at.toFloat(), mods));
    }
    // Parameter 6 holds the folded parts as bits, a set bit meaning folded: 1 is the loudness
    // part, 4 the spectrum, 8 the stereo part.
    int mask() const { return (int) fx->getParam (6); }

    // Declared before the editor, which works on this effect: members are destroyed in reverse
    // order, so the editor goes first.
    std::unique_ptr<InsertEffect> fx;
    // A second, non-owning view of the object fx owns.
    MeterSuiteEffect* suite = nullptr;
    std::unique_ptr<MeterSuiteEditor> editor;
    std::vector<MeterSuiteEditor::Menu> menus;
};
} // namespace

TEST_F (SuiteFixture, theHeightFollowsTheFoldedParts)
{
    struct Case
    {
        int mask, height;
    };
    // The heights don't simply add up. With the stereo part folded the spectrum part is 294 high,
    // so folding it as well to an 18-pixel band takes off 276 instead of the usual 172: 632 - 276
    // = 356 for mask 12.
    for (const auto& c : { Case { 0, 744 }, Case { 15, 144 }, Case { 8, 632 }, Case { 1, 644 }, Case { 12, 356 } })
    {
        EXPECT_EQ (MeterSuiteEditor::heightFor (c.mask), c.height) << c.mask;
        fx->setParamClamped (6, (float) c.mask);
        // The parameter was set behind the editor's back; the tick is what makes it pick up the
        // new mask and resize.
        editor->timerCallback();
        EXPECT_EQ (editor->getHeight(), c.height) << c.mask;
    }
    // All folded: four 18-pixel bands under the control row.
    fx->setParamClamped (6, 15.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->foldBands[0], juce::Rectangle<int> (8, 40, 424, 18));
    // Bands repeat every 26 pixels, 18 high with a gap of 8: 40 + 3 * 26 = 118. The last one ends
    // at 136, and 8 more give the 144 expected for mask 15.
    EXPECT_EQ (editor->foldBands[3], juce::Rectangle<int> (8, 118, 424, 18));
    // The stereo part folded: the spectrum part grows to 294.
    fx->setParamClamped (6, 8.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->spectrumPart.getHeight(), 294);
    EXPECT_FALSE (editor->stereoPart.isVisible());
}

TEST_F (SuiteFixture, foldClicksToggleTheirBitAndAnnounce)
{
    Announcements said;
    editor->timerCallback();
    const auto spot = editor->hideSpots[2].getCentre();
    click (spot);
    EXPECT_EQ (mask(), 4);
    EXPECT_EQ (said.sink.entries.back().text, "Spectrum hidden");
    // The test sends no tick between the click and this check, so the click itself must resize the
    // editor.
    EXPECT_EQ (editor->getHeight(), 744 - 172);
    // A folded part is opened again through its band, whose position is read only now, after the
    // fold has laid the editor out anew.
    click (editor->foldBands[2].getCentre());
    EXPECT_EQ (mask(), 0);
    EXPECT_EQ (said.sink.entries.back().text, "Spectrum shown");
    EXPECT_EQ (editor->getHeight(), 744);

    // A press outside every band and spot changes nothing.
    click ({ 200, 300 });
    EXPECT_EQ (mask(), 0);
}

TEST_F (SuiteFixture, aLeftClickOnTheLoudnessNumbersResetsAndARightClickOpensThePartsMenu)
{
    Announcements said;
    editor->timerCallback();
    // Two different values well above -100, so the reset of each channel's held maximum can be
    // seen.
    editor->ballistics.max = { -2.0f, -3.0f };
    const auto onNumbers = editor->loudnessPart.getBounds().getCentre();
    // onClick() carries no position, so the editor asks mousePosition, which answers in screen
    // coordinates. Replacing it places the mouse without moving the real one.
    editor->mousePosition = [this, onNumbers]
    { return editor->localPointToGlobal (onNumbers); };
    editor->loudnessPart.onClick();
    // One click does two things: it leaves a request in the effect and sets the editor's own held
    // maxima to -100 at once, without a tick.
    EXPECT_EQ (suite->resetRequest.load(), 1);
    EXPECT_EQ (editor->ballistics.max[0], -100.0f);
    EXPECT_EQ (editor->ballistics.max[1], -100.0f);
    EXPECT_EQ (said.sink.entries.back().text, "Loudness and true peak reset");
    EXPECT_EQ (mask(), 0);

    // The release only clicks when it is not a popup click.
    suite->resetRequest.store (0);
    auto& area = editor->loudnessPart;
    area.mouseUp (mouse (area, { 50.0f, 50.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (suite->resetRequest.load(), 0);

    // A right press there: the parts menu; on the spectrum the spectrum menu, on the levels the level menu.
    click (onNumbers, juce::ModifierKeys::rightButtonModifier);
    click (editor->spectrumPart.getBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
    click (editor->levelPart.getBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
    // A point in the control row, above the first part, falls back to the parts menu.
    click ({ 300, 20 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menus, (std::vector<MeterSuiteEditor::Menu> { MeterSuiteEditor::partsMenu, MeterSuiteEditor::spectrumMenu,
                                                             MeterSuiteEditor::levelMenu, MeterSuiteEditor::partsMenu }));
    // The right presses must not have reset anything on their way to the menus.
    EXPECT_EQ (suite->resetRequest.load(), 0);

    // A screen reader presses the loudness numbers as a button; the other parts are images.
    const auto handler = editor->loudnessPart.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    // invoke() returns whether the handler has such an action, so the same call on an image part
    // below must return false.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (suite->resetRequest.load(), 1);
    suite->resetRequest.store (0);
    const auto image = editor->levelPart.createAccessibilityHandler();
    EXPECT_EQ (image->getRole(), juce::AccessibilityRole::image);
    EXPECT_FALSE (image->getActions().invoke (juce::AccessibilityActionType::press));

    // The loudness click on its fold spot folds the part instead.
    editor->mousePosition = [this]
    { return editor->localPointToGlobal (editor->hideSpots[0].getCentre()); };
    // The same callback as before, with only the mouse position changed: the fold spot wins over
    // the reset, bit 0 is set and no request is left.
    editor->loudnessPart.onClick();
    EXPECT_EQ (mask(), 1);
    EXPECT_EQ (suite->resetRequest.load(), 0);
}

TEST_F (SuiteFixture, theAccessibleDescriptionsAreRebuiltTwiceASecond)
{
    suite->shortTermLufs.store (-14.04f);
    suite->integratedLufs.store (-100.0f);
    // -1.25 is exact in binary and must read -1.2, while -14.04 above reads -14.0 and the -100 in
    // the integrated value reads -inf.
    suite->truePeakDb.store (-1.25f);
    suite->correlation.store (0.5f);
    suite->rmsDb[0].store (-10.0f);
    suite->rmsDb[1].store (-4.0f);
    // Fourteen ticks leave the descriptions empty and the fifteenth writes them, so a screen
    // reader isn't given new text on every tick.
    for (int tick = 0; tick < 14; ++tick)
        editor->timerCallback();
    EXPECT_TRUE (editor->loudnessPart.getDescription().isEmpty());
    editor->timerCallback();
    EXPECT_EQ (editor->loudnessPart.getDescription(), "-14.0 LUFS short term, -inf LUFS integrated, true peak -1.2 dBTP");
    // The right channel at -4 dB is 6 dB above the left at -10 dB.
    EXPECT_EQ (editor->stereoPart.getDescription(), "Correlation 0.50, Balance R 6.0 dB");
    EXPECT_TRUE (editor->levelPart.getDescription().startsWith ("L -"));
    EXPECT_EQ (editor->stereoPart.createAccessibilityHandler()->getDescription(), editor->stereoPart.getDescription());
}

TEST_F (SuiteFixture, balanceText)
{
    struct Case
    {
        float l, r;
        const char* text;
    };
    // A difference of 0.3 dB still counts as centred. At -95 and -100 both sides are too quiet for
    // a balance and give a dash, but with the right at -60 the same -95 on the left is used: 35
    // dB.
    for (const auto& c : { Case { -3.0f, -3.3f, "C" }, Case { -10.0f, -4.0f, "R 6.0 dB" }, Case { -4.0f, -6.5f, "L 2.5 dB" },
                           Case { -95.0f, -100.0f, "-" }, Case { -95.0f, -60.0f, "R 35.0 dB" } })
    {
        suite->rmsDb[0].store (c.l);
        suite->rmsDb[1].store (c.r);
        EXPECT_EQ (editor->balanceText(), c.text) << c.l << " " << c.r;
    }
}

TEST_F (SuiteFixture, spectrogramColoursAndARestartWhenTheSpectrumPartChangesSize)
{
    EXPECT_EQ (MeterSuiteEditor::spectrogramColour (-20.0f), juce::Colour::fromHSV (0.0f, 0.85f, 1.0f, 1.0f));
    EXPECT_EQ (MeterSuiteEditor::spectrogramColour (-55.0f), juce::Colour::fromHSV (0.29f, 0.85f, 0.625f, 1.0f));
    EXPECT_EQ (MeterSuiteEditor::spectrogramColour (-89.0f), juce::Colour (0xFF050C0B));
    // NaN must end on the ground colour, like a level near the bottom of the range.
    EXPECT_EQ (MeterSuiteEditor::spectrogramColour (std::numeric_limits<float>::quiet_NaN()), juce::Colour (0xFF050C0B));

    // The picture is checked only after a paint; at 402 pixels wide its newest column is x = 401.
    render (*editor);
    ASSERT_TRUE (editor->spectrogram.isValid());
    EXPECT_EQ (editor->spectrogram.getWidth(), 402);
    EXPECT_EQ (editor->spectrogram.getHeight(), 46);
    feed (*fx, testkit::pinkNoise (48000, 3, 0.5f));
    for (int tick = 0; tick < 20; ++tick)
        editor->timerCallback();
    const auto lastColumn = editor->spectrogram.getPixelAt (401, 40);
    // Even silence draws the opaque ground colour, so a pixel value of 0 can only mean that
    // nothing was drawn there since the picture was cleared.
    EXPECT_NE (lastColumn.getARGB(), 0u);

    // Folding the stereo part changes the spectrum part's size: a blank picture.
    fx->setParamClamped (6, 8.0f);
    editor->timerCallback();
    render (*editor);
    EXPECT_EQ (editor->spectrogram.getPixelAt (401, 40).getARGB(), 0u);
}

TEST_F (SuiteFixture, aSpectrogramColumnScrollsLeftWithTheHighestBandOnTop)
{
    // A small cleared picture stands in for the real one, so columns and rows can be checked one
    // by one: 96 bands share 10 rows.
    editor->spectrogram = juce::Image (juce::Image::ARGB, 20, 10, true);
    editor->bands.assign (96, -100.0f);
    editor->bands[95] = -20.0f;
    editor->bands[0] = -55.0f;
    editor->advanceSpectrogram();
    EXPECT_EQ (editor->spectrogram.getPixelAt (19, 0), MeterSuiteEditor::spectrogramColour (-20.0f));
    EXPECT_EQ (editor->spectrogram.getPixelAt (19, 9), MeterSuiteEditor::spectrogramColour (-55.0f));
    EXPECT_EQ (editor->spectrogram.getPixelAt (19, 5), juce::Colour (0xFF050C0B));
    editor->bands.assign (96, -100.0f);
    editor->advanceSpectrogram();
    // The second call moves the first column from x = 19 to 18 and draws silence at 19. Column 17
    // was never reached and stays transparent.
    EXPECT_EQ (editor->spectrogram.getPixelAt (18, 0), MeterSuiteEditor::spectrogramColour (-20.0f));
    EXPECT_EQ (editor->spectrogram.getPixelAt (19, 0), juce::Colour (0xFF050C0B));
    EXPECT_EQ (editor->spectrogram.getPixelAt (17, 0).getARGB(), 0u);
}

TEST_F (SuiteFixture, theStereoCopyReadsTheNewestSamplesAcrossTheCountsWrap)
{
    // Masking replaces a modulo only for a power-of-two length. Such a length also divides 2^32,
    // so the slots run on without a jump when the count wraps.
    const uint32_t mask = MeterSuiteEffect::stereoRingLength - 1;
    // The values repeat only after 2048 samples and are exact in float, so a copy shifted by one
    // sample fails. Channel 0 lies in 0 to 1 and channel 1 in -1 to 0, so swapped channels fail
    // too.
    const auto ramp = [] (uint32_t n, int c)
    { return (float) (n & 0x7FFu) / 2048.0f - (float) c; };
    // The newest 1024 samples straddle 2^31 for 0x80000100, as they begin at 0x7FFFFD00, and
    // straddle 2^32 for 0x100, as they begin at 0xFFFFFD00.
    for (uint32_t count : { 3000u, 0x7FFFFF00u, 0x80000100u, 0xFFFFFF00u, 0x100u })
    {
        // The loop must test with != because the start can lie above the end: for 0x100 it is
        // 0xFFFFF900, and < would write nothing.
        for (uint32_t n = count - 2048u; n != count; ++n)
            for (int c = 0; c < 2; ++c)
                suite->stereoRing[(size_t) c][n & mask] = ramp (n, c);
        // The counter is a signed int, so from 2^31 on it holds negative numbers; 0xFFFFFF00 is
        // stored as -256.
        suite->stereoWriteCount.store ((int) count);
        editor->timerCallback();
        ASSERT_EQ (editor->stereoCount, 1024);
        for (uint32_t i = 0; i < 1024; ++i)
        {
            // The copy runs from oldest to newest, so index 0 is the sample 1024 before the write
            // count.
            ASSERT_EQ (editor->stereoL[i], ramp (count - 1024u + i, 0)) << count << " " << i;
            ASSERT_EQ (editor->stereoR[i], ramp (count - 1024u + i, 1)) << count << " " << i;
        }
    }
}

TEST_F (SuiteFixture, controlsFollowTheParametersAndWriteThem)
{
    Announcements said;
    fx->setParamClamped (3, 0.0f);
    fx->setParamClamped (0, -14.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->vuButton.getToggleState());
    // The reference level can be chosen only while the VU meters are on; the LED setting below
    // disables the box.
    EXPECT_TRUE (editor->referenceBox.isEnabled());
    EXPECT_EQ (editor->referenceBox.getText(), "-14 dBFS");

    // The synchronous notification runs the box's handler before the next line reads the
    // parameter.
    editor->referenceBox.setSelectedId (76, juce::sendNotificationSync);
    EXPECT_EQ (fx->getParam (0), -24.0f);
    editor->ledButton.triggerClick();
    // triggerClick() only posts the click, so the message loop has to run before its effect can be
    // read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (fx->getParam (3), 1.0f);
    EXPECT_EQ (said.sink.entries.back().text, "LED meters");
    editor->timerCallback();
    EXPECT_FALSE (editor->referenceBox.isEnabled());

    editor->pinToggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (fx->getParam (2), 1.0f);
    EXPECT_EQ (said.sink.entries.back().text, "Pin to sidebar on");

    // A reference no item has leaves the box empty.
    fx->setParamClamped (0, -16.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->referenceBox.getSelectedId(), 0);

    // The code matches but the object is not a MeterSuiteEffect, so the factory must choose by
    // type and fall back to the generic editor.
    ReservedEffect placeholder (115, "Meter Suite", 7);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createMeterSuiteEditor (placeholder).get()), nullptr);
}

// The reference lines stay faint; their numbers once were drawn in the same faint green (1.1:1).
TEST_F (SuiteFixture, theLoudnessGraphsReferenceNumbersAreReadableOnItsPanel)
{
    editor->timerCallback();
    const auto image = render (*editor);
    const auto r = editor->loudnessPart.getBounds().toFloat();
    const auto plot = juce::Rectangle<float> (r.getX() + 8.0f, r.getY() + 58.0f, r.getWidth() - 16.0f, r.getHeight() - 62.0f).reduced (3.0f);
    struct Case
    {
        const char* text;
        float share; // of the plot's height, from its bottom
    };
    // Both shares fit a linear scale from -50 at the bottom to -5 at the top: 27 / 45 = 0.6 and 36
    // / 45 = 0.8.
    for (const auto& c : { Case { "-23", 0.6f }, Case { "-14", 0.8f } })
    {
        const int top = (int) (plot.getBottom() - c.share * plot.getHeight()) - 10;
        // Taken to the right of the 18 pixels searched below, so it shows the panel without the
        // number.
        const auto background = image.getPixelAt ((int) plot.getX() + 40, top + 5);
        // 1.0 is the contrast of two equal colours. The best pixel counts because the smoothed
        // edges of the digits are paler than their ink.
        double best = 1.0;
        for (int y = top; y < top + 10; ++y)
            for (int x = (int) plot.getX(); x < (int) plot.getX() + 18; ++x)
                best = std::max (best, colourContrast (image.getPixelAt (x, y), background));
        EXPECT_GE (best, bodyTextContrast) << c.text;
    }
}
