// Texts in the strip's choosers fit the room their label gives them: the
// font's width of each shown text against the label's text area (its bounds
// less its border), in English and Indonesian, for the input box's defaults,
// the sends box's "none" text and the MIDI In row, on a strip of the default width. Measured,
// not compared with pictures. The layout is in component units, so the same
// holds at every UI zoom.

#include "RoutingFixture.h"
#include "tests/support/StripControls.h"

#include "mixer/RouteNames.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

namespace
{
/** The label a combo box draws its text in. */
juce::Label* labelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** How much wider the text, squeezed by a fifth (the most that still reads as the same text),
    is than the label's text area: 0 or less, it is drawn in full. */
float overflow (juce::ComboBox& box)
{
    auto* label = labelOf (box);
    if (label == nullptr)
        return 1.0e6f;
    box.getLookAndFeel().positionComboBoxText (box, *label);
    const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
    const auto font = box.getLookAndFeel().getLabelFont (*label);
    return font.getStringWidthFloat (label->getText()) * 0.8f - (float) area.getWidth();
}

struct TextFitTest : RoutingFixture
{
    void SetUp() override
    {
        RoutingFixture::SetUp();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    void TearDown() override
    {
        RoutingFixture::TearDown();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    ZantuMixLookAndFeel look;
};
} // namespace

TEST_F (TextFitTest, inputAndSendTextsFitAtTheDefaultWidth)
{
    struct Case
    {
        int language;
        juce::StringArray hardware;
        int inputId;
        const char* shown;
    };
    const Case cases[] = {
        { 0, {}, RouteIds::noInput, "None" },
        { 1, {}, RouteIds::noInput, "Tidak ada" },
        { 0, {}, RouteIds::inPairId (1), "In 1-2" },
        { 1, {}, RouteIds::inPairId (1), "In 1-2" },
        { 0, { "Mic", "Mic" }, RouteIds::inPairId (1), "Mic" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        uiLanguage.store (c.language);
        hardwareInputNames = c.hardware;
        deviceInputCount = 2;
        auto& strip = make (ChannelStrip::Audio, (int) strips.size() + 1, stripWidth, 800);
        strip.refreshRoutingChoices (c.inputId, 1, false);
        strip.resized();
        ASSERT_EQ (StripControls::inputBox (strip).getText(), c.shown);
        EXPECT_LE (overflow (StripControls::inputBox (strip)), 0.0f) << "box " << StripControls::inputBox (strip).getWidth();
        EXPECT_LE (overflow (StripControls::sendBox (strip, 0)), 0.0f) << StripControls::sendBox (strip, 0).getText();
    }
}

TEST_F (TextFitTest, theInputBoxTakesTheBadgeRoomOnlyWhileNoBadgeShows)
{
    deviceInputCount = 2;
    auto& strip = make();
    strip.refreshRoutingChoices (RouteIds::inPairId (1), 1, false);
    strip.resized();
    const auto badged = StripControls::inputBox (strip).getWidth();
    EXPECT_FALSE (StripInternals::of (strip).bands.monoStereoArea.isEmpty());
    EXPECT_LE (strip.getLocalArea (&StripControls::inputBox (strip), StripControls::inputBox (strip).getLocalBounds()).getRight(), StripInternals::of (strip).bands.monoStereoArea.getX());

    strip.refreshRoutingChoices (RouteIds::noInput, 1, false);
    EXPECT_TRUE (StripInternals::of (strip).bands.monoStereoArea.isEmpty());
    EXPECT_GT (StripControls::inputBox (strip).getWidth(), badged);
    EXPECT_LE (StripControls::inputBox (strip).getRight(), StripControls::gainKnob (strip).getX());

    strip.refreshRoutingChoices (RouteIds::inPairId (1), 1, false);
    EXPECT_EQ (StripControls::inputBox (strip).getWidth(), badged);
}

TEST_F (TextFitTest, aChooserTextTooLongForItsBoxIsCutAtAWordEnd)
{
    juce::ComboBox box;
    box.addItem ("Bus for the drum room", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (60, 20);
    auto* label = labelOf (box);
    ASSERT_NE (label, nullptr);
    look.positionComboBoxText (box, *label);
    const auto font = look.getLabelFont (*label);
    const auto width = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
    const auto cut = ZantuLook::fitAtWordEnd (label->getText(), font, width);
    EXPECT_TRUE (cut.endsWith ("...")) << cut;
    EXPECT_TRUE (juce::String ("Bus for the drum room").startsWith (cut.dropLastCharacters (3))) << cut;
    EXPECT_LE (font.getStringWidthFloat (cut) * 0.7f, width);

    // The box draws the cut text: the same pixels as a box that holds it.
    juce::ComboBox holding;
    holding.addItem (cut, 1);
    holding.setSelectedId (1, juce::dontSendNotification);
    holding.setSize (60, 20);
    const auto drawn = render (box), expected = render (holding);
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

// A chooser's text too long for its box shows a form that still reads: the short form the
// table gives, an empty choice's word without its dashes, a missing input's mark kept after
// its port numbers, a hardware output its pair; never "..." alone. (On 72 px strips in Indonesian the send chooser showed
// "...", the input chooser "Tidak..." and the restored strip's input "In 1-2..." without its
// mark.)
TEST_F (TextFitTest, aChooserTextTooLongForItsBoxShowsAFormThatReads)
{
    const auto font = ZantuLook::font (10.0f, "Semibold");
    const auto roomFor = [&font] (const juce::String& t)
    { return font.getStringWidthFloat (t) * 0.7f + 0.5f; };
    const struct
    {
        const char* text;
        const char* room; // the width that holds this text, and not the whole one
        const char* shown;
    } cases[] = {
        { "- Kosong -", "Kosong", "Kosong" },
        { "Tidak ada", "Nihil", "Nihil" },
        { "In 1-2 (n/a)", "1-2 (n/a)", "1-2 (n/a)" },
        { "Audio In 3-4 (n/a)", "Audio... (n/a)", "3-4 (n/a)" },
        // A send to a hardware pair kept its words and lost the pair ("Keluaran HW..."); the
        // pads as an input read "Sample...".
        { "Keluaran HW 1-2", "HW 1-2", "HW 1-2" },
        { "HW Out 11-12", "HW 11-12", "HW 11-12" },
        { "Sample Pads", "Pads", "Pads" },
    };
    for (const auto& c : cases)
    {
        ASSERT_GT (font.getStringWidthFloat (c.text) * 0.7f, roomFor (c.room)) << c.text;
        EXPECT_EQ (ZantuLook::fitAtWordEnd (c.text, font, roomFor (c.room)), c.shown) << c.text;
    }
    // Too narrow even for the word: the framework's own cut of the text, not "..." alone.
    const auto narrow = ZantuLook::fitAtWordEnd ("- Kosong -", font, roomFor ("Ko"));
    EXPECT_TRUE (narrow.removeCharacters (" -.").isNotEmpty()) << narrow;
}

TEST_F (TextFitTest, theMidiInRowReadsInBothLanguagesAtTheDefaultWidth)
{
    // What each box draws: its text, or the text cut at a word end, squeezed no
    // further than the framework squeezes a line. Never a cut inside a word.
    const auto drawn = [] (juce::ComboBox& box)
    {
        auto* label = labelOf (box);
        box.getLookAndFeel().positionComboBoxText (box, *label);
        const auto area = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
        const auto font = box.getLookAndFeel().getLabelFont (*label);
        const auto text = ZantuLook::fitAtWordEnd (label->getText(), font, area);
        EXPECT_LE (font.getStringWidthFloat (text) * 0.7f, area) << text;
        return text;
    };
    struct Case
    {
        int language;
        const char* port;
        const char* channel;
    };
    const Case cases[] = {
        { 0, "None", "All" },
        { 1, "Tidak ada", "Semua" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        uiLanguage.store (c.language);
        auto& strip = make (ChannelStrip::Instrument, (int) strips.size() + 1, stripWidth, 800);
        strip.resized();
        EXPECT_EQ (drawn (StripControls::midiPortBox (strip)), c.port);
        EXPECT_EQ (drawn (StripControls::midiChannelBox (strip)), c.channel);
        EXPECT_LT (StripControls::midiPortBox (strip).getRight(), StripControls::midiChannelBox (strip).getX());
        EXPECT_LE (strip.getLocalArea (&StripControls::midiChannelBox (strip), StripControls::midiChannelBox (strip).getLocalBounds()).getRight(), strip.getWidth() - 4);
    }
}

TEST_F (TextFitTest, aJackPairBesideItsBadgeKeepsItsChannelNumbers)
{
    // "capture_1-2" beside the stereo badge read "captu...": which pair it was did not show.
    hardwareInputNames = { "capture_1", "capture_2" };
    deviceInputCount = 2;
    auto& strip = make (ChannelStrip::Audio, (int) strips.size() + 1, stripWidth, 800);
    strip.refreshRoutingChoices (RouteIds::inPairId (1), 1, false);
    strip.resized();
    ASSERT_EQ (StripControls::inputBox (strip).getText(), "capture_1-2");
    ASSERT_FALSE (StripInternals::of (strip).bands.monoStereoArea.isEmpty());
    auto* label = labelOf (StripControls::inputBox (strip));
    ASSERT_NE (label, nullptr);
    look.positionComboBoxText (StripControls::inputBox (strip), *label);
    const auto font = look.getLabelFont (*label);
    const auto width = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
    const auto shown = ZantuLook::fitAtWordEnd (label->getText(), font, width);
    EXPECT_TRUE (shown.startsWith ("ca") && shown.endsWith ("...1-2")) << shown;
    EXPECT_LE (font.getStringWidthFloat (shown) * 0.7f, width) << shown;
}

TEST_F (TextFitTest, theNarrowStripsChoosersSetATooWideTextASizeSmallerRatherThanCutIt)
{
    // At 52 and 72 px and beside the input badge, these read "Def...", "Mas...", "In 1..."
    // or were squeezed past the look's least scale at the choosers' own 11 px.
    deviceInputCount = 2;
    deviceOutputCount = 2;
    struct Case
    {
        int width, language, input, output;
        const char* box;
        const char* shown;
    };
    const Case cases[] = {
        { 52, 0, RouteIds::inPairId (1), RouteIds::outPairId (1), "preset", "Default" },
        { 52, 1, RouteIds::inPairId (1), RouteIds::outPairId (1), "input", "In 1-2" },
        { 72, 0, RouteIds::noInput, RouteIds::outPairId (1), "input", "None" },
        { 52, 1, RouteIds::noInput, RouteIds::masterId (1), "output", "Master" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " " + c.box + " " + c.shown);
        uiLanguage.store (c.language);
        auto& strip = make (ChannelStrip::Audio, (int) strips.size() + 1, c.width, 800);
        strip.refreshRoutingChoices (c.input, c.output, false);
        strip.resized();
        auto& box = juce::String (c.box) == "preset"  ? (juce::ComboBox&) StripInternals::of (strip).presetBox
                    : juce::String (c.box) == "input" ? (juce::ComboBox&) StripControls::inputBox (strip)
                                                      : (juce::ComboBox&) StripControls::outputBox (strip);
        ASSERT_EQ (box.getText(), c.shown);
        EXPECT_LE (overflow (box), 0.0f) << "box " << box.getWidth();
    }
    uiLanguage.store (0);
}

TEST_F (TextFitTest, aChooserTooNarrowForItsTextNamesItInItsTooltipAndASliverDrawsNoText)
{
    juce::ComboBox box;
    box.getProperties().set ("compact", true);
    box.addItem ("Reverb bus", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setTooltip ("Where this send goes.");
    auto* label = labelOf (box);
    ASSERT_NE (label, nullptr);

    box.setSize (200, 20);
    EXPECT_EQ (label->getTooltip(), "Where this send goes.");
    box.setSize (40, 20);
    EXPECT_EQ (label->getTooltip(), "Reverb bus\nWhere this send goes.");
    EXPECT_EQ (box.getTooltip(), "Reverb bus\nWhere this send goes.");

    // A new look makes a new label from the old one's tooltip; the whole text is not kept
    // once it fits, nor named twice where the box's own tooltip already starts with it.
    box.sendLookAndFeelChange();
    label = labelOf (box);
    box.setSize (200, 20);
    EXPECT_EQ (label->getTooltip(), "Where this send goes.");
    box.setTooltip ("Reverb bus\nWhere this send goes.");
    box.setSize (40, 20);
    EXPECT_EQ (label->getTooltip(), "Reverb bus\nWhere this send goes.");

    // A 16 px box has no room for a letter and "...": it draws its arrow alone.
    juce::ComboBox empty;
    empty.getProperties().set ("compact", true);
    for (auto* b : { &box, &empty })
        b->setSize (16, 18);
    const auto drawn = render (box), bare = render (empty);
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += drawn.getPixelAt (x, y) != bare.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
