// Strip painting by pixel probes (no glyph shapes), captions, titles, badges
// and the texts of bubbles and marks.

#include "FakeStripHost.h"
#include "StripFixture.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

using Paint = StripFixture;

namespace
{
// The tests pass strip coordinates straight in as image coordinates, so this holds for pictures
// drawn one pixel per unit. juce::Image answers transparent black outside its bounds, so a
// misplaced probe raises no error and can even satisfy an EXPECT_NE.
juce::Colour px (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

TEST_F (Paint, selectionFramesAndTintsTheBackground)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    const auto plain = render (s);
    EXPECT_EQ (px (plain, 2, 400).getARGB(), stripAreaBg);
    s.setSelected (true);
    const auto selectedImage = render (s);
    // The frame is two pixels wide, columns 0 and 1. Column 2 is the first one of background,
    // which is why the tint is probed there both before and after selecting.
    EXPECT_EQ (px (selectedImage, 0, 400).getARGB(), ::selection);
    EXPECT_EQ (px (selectedImage, 1, 400).getARGB(), ::selection);
    EXPECT_EQ (px (selectedImage, 2, 400).getARGB(), juce::Colour (stripAreaBg).brighter (0.4f).getARGB());

    stripAreaBg = 0xff0c0c0e; // a very dark theme tints towards the selection colour instead
    // Assigning the global colour tells no component about it, so the strip has to be marked for
    // painting by hand before the next picture.
    s.repaint();
    const auto dark = render (s);
    EXPECT_EQ (px (dark, 2, 400).getARGB(), juce::Colour (stripAreaBg).interpolatedWith (juce::Colour (::selection), 0.45f).getARGB());
    // The separator is the last column of the 100 px strip, and it is looked for in the unselected
    // picture.
    EXPECT_EQ (px (plain, 99, 400).getARGB(), separator);
}

TEST_F (Paint, captionsFollowTheStripWidth)
{
    // The widths lie in pairs around the two thresholds: 57 to 58 turns PRE into PRESET, and 71 to
    // 72 switches the other captions to their long forms. A threshold moved by one pixel fails one
    // row.
    const struct
    {
        int width;
        const char *preset, *input, *filter, *insert, *sends, *output, *control;
    } cases[] = { { 57, "PRE", "IN", "FLT", "INS", "SND", "OUT", "M / S" },
                  { 58, "PRESET", "IN", "FLT", "INS", "SND", "OUT", "M / S" },
                  { 71, "PRESET", "IN", "FLT", "INS", "SND", "OUT", "M / S" },
                  { 72, "PRESET", "INPUT", "FILTER", "INSERT", "SENDS", "OUTPUT", "Control" } };
    for (auto language : { 0, 1 })
    {
        uiLanguage.store (language);
        for (const auto& c : cases)
        {
            auto& s = make (ChannelStrip::Audio, 1, c.width, 800);
            SCOPED_TRACE (c.width);
            // The section numbers do not follow the order of the table's columns: the preset is
            // section 1 and the input section 0.
            EXPECT_EQ (StripPaint::sectionCaption (s, 1), tr (c.preset));
            // This caption and the ones for sections 2, 3, 4 and 6 are compared with the plain
            // literals in both languages, so they must stay untranslated.
            EXPECT_EQ (StripPaint::sectionCaption (s, 0), c.input);
            EXPECT_EQ (StripPaint::sectionCaption (s, 2), c.filter);
            EXPECT_EQ (StripPaint::sectionCaption (s, 3), c.insert);
            EXPECT_EQ (StripPaint::sectionCaption (s, 4), c.sends);
            EXPECT_EQ (StripPaint::sectionCaption (s, 6), c.output);
            // Only the long form is translated here. Below 72 px the literal "M / S" is expected
            // in either language.
            EXPECT_EQ (StripPaint::sectionCaption (s, 10), c.width >= 72 ? tr (c.control) : juce::String (c.control));
        }
    }
    // The captions below are compared with literals, so the language goes back to 0 first.
    uiLanguage.store (0);
    // The first master carries no number, and the third shows its own.
    EXPECT_EQ (StripPaint::sectionCaption (make (ChannelStrip::Master, 1), 0), "MASTER");
    EXPECT_EQ (StripPaint::sectionCaption (make (ChannelStrip::Master, 3), 0), "MASTER 3");
    EXPECT_EQ (StripPaint::sectionCaption (make (ChannelStrip::Instrument, 1), 0), "MIDI IN");
    auto& folder = make();
    folder.channel().setLink (&ChannelModel::Links::vcaHead, true);
    folder.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    EXPECT_EQ (StripPaint::sectionCaption (folder, 9), "METER");
}

TEST_F (Paint, theInputCaptionBetweenItsKeysReadsWhole)
{
    // At 72 px "Input" had 14 px between the APP and INV keys and was drawn cut.
    for (const int width : { 72, 100 })
    {
        SCOPED_TRACE (width);
        auto& s = make (ChannelStrip::Audio, 1, width, 800);
        // The space left for the title between the heading's keys, against which the measured text
        // is held below.
        const auto room = StripInternals::of (s).bands.headingTitleRoom (0);
        ASSERT_FALSE (room.isEmpty());
        const auto shown = readableTitle (StripInternals::of (s).hosts.shownInputCaption());
        EXPECT_LE (ZantuLook::textWidth (juce::Font (juce::FontOptions (9.0f, juce::Font::bold)), shown), (float) room.getWidth()) << shown;
        // At 72 px sectionCaption already gives the long INPUT, yet the heading must show "In":
        // this choice goes by the room between the keys and not by the width threshold alone.
        EXPECT_EQ (shown, width >= 100 ? "Input" : "In");
    }
}

TEST (ReadableTitle, keepsAbbreviationsAndOddTokens)
{
    // Abbreviations such as MIDI, VSTI, HPF and SC keep their capitals, as do single letters. So
    // do words with a hyphen or an accented letter: HI-PASS and \xc3\x89TAPE stay while their
    // neighbours FILTER and ONE are recast. Double spaces survive, and text already in mixed case
    // comes back unchanged.
    const struct
    {
        const char *in, *out;
    } cases[] = { { "OUTPUT ROUTING", "Output Routing" }, { "MIDI LEARN", "MIDI Learn" }, { "SENDS", "Sends" }, { "EQ 2", "EQ 2" }, { "HI-PASS FILTER", "HI-PASS Filter" }, { "A B", "A B" }, { "Input", "Input" }, { "120", "120" }, { "", "" }, { "MASTER  BUS", "Master  Bus" }, { "VSTI HPF SC", "VSTI HPF SC" }, { "M / S", "M / S" }, { "\xc3\x89TAPE ONE", "\xc3\x89TAPE One" } };
    for (const auto& c : cases)
        EXPECT_EQ (readableTitle (juce::String::fromUTF8 (c.in)), juce::String::fromUTF8 (c.out)) << c.in;
}

TEST_F (Paint, badgesNameTheSourceAndTheRouting)
{
    auto& s = make();
    // A badge needs both a source and an amount: source 203 with amount 0.0 and source 0 with
    // amount 1.0 give an empty text, while a negative amount such as -0.3 still counts. The number
    // shown is not the source itself: 700 reads SC200 and 650 reads SC150.
    const struct
    {
        int src;
        double amount;
        const char* text;
    } sidechains[] = { { 203, 0.5, "SCA2" }, { 101, 1.0, "SCI0" }, { 1, -0.3, "SC0" }, { 700, 0.2, "SC200" }, { 203, 0.0, "" }, { 0, 1.0, "" }, { 650, 1.0, "SC150" } };
    for (const auto& c : sidechains)
    {
        {
            auto sc = s.channel().filterSc (1);
            sc.src = c.src;
            sc.amount = c.amount;
            // The edits above are made on a local value, and this call is what brings them to the
            // strip. It uses the same filter index, 1, that badgeText is asked about.
            s.setFilterScSettings (1, sc);
        }
        EXPECT_EQ (StripInternals::of (s).filterSection.badgeText (1), c.text) << c.src;
    }

    // A badge of 0 means that none is drawn. The id 0x50001234 appears twice because its badge
    // follows appMono: M when set, S when not.
    const struct
    {
        int id;
        bool appMono;
        char badge;
    } inputs[] = { { 0x58000003, false, 'S' }, { 0x58000010, false, 'S' }, { 0x50001234, true, 'M' }, { 0x50001234, false, 'S' }, { 0x61000002, false, 'S' }, { 9001, false, 'S' }, { 9002, false, 'S' }, { 3, false, 'M' }, { 11, false, 'S' }, { 14, false, 'S' }, { 5100, false, 'S' }, { 1010, false, 'M' }, { 2100, false, 'S' }, { 17, false, 0 }, { 0x60000001, false, 0 }, { 4000, false, 0 } };
    for (const auto& c : inputs)
    {
        StripControls::inputBox (s).addItem ("x", c.id);
        // The choice is written to the model directly, so the badge is tested without going
        // through the box's own selection handling.
        ChannelModelTestAccess::setInputChoice (s.channel().model(), c.id);
        s.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                                  { x.appMono = c.appMono; });
        EXPECT_EQ (StripInternals::of (s).inputSection.inputBadge(), c.badge) << juce::String::toHexString (c.id);
    }
    // The first strip is used again further down, so its reference must stay valid after this
    // second make.
    auto& master = make (ChannelStrip::Master, 1);
    StripControls::inputBox (master).addItem ("x", 3);
    StripControls::inputBox (master).setSelectedId (3, juce::dontSendNotification);
    // On the audio strip above the same id 3 gives M, but a master's input must show no badge.
    EXPECT_EQ (StripInternals::of (master).inputSection.inputBadge(), 0);

    const struct
    {
        int id;
        char badge;
    } outputs[] = { { 26, 0 }, { 7, 'M' }, { 3100, 'M' }, { 1, 'S' }, { 10, 'S' }, { 9400, 'S' } };
    for (const auto& c : outputs)
    {
        StripControls::outputBox (s).addItem ("x", c.id);
        // The selection is made silently, so no change callback runs and the badge has to come
        // from the box as it stands.
        StripControls::outputBox (s).setSelectedId (c.id, juce::dontSendNotification);
        EXPECT_EQ (StripInternals::of (s).outputSection.outputBadge(), c.badge) << c.id;
    }
}

TEST_F (Paint, bubbleTextsAndVcaMarks)
{
    auto& s = make();
    // The switch to "-inf" lies between -95.6 and -95.4. The plus sign is expected at 12.0 but not
    // at 6.0, unlike in the gain bubble below, which writes "+6.0 dB" for the same level.
    const struct
    {
        float level;
        const char* text;
    } sends[] = { { -96.0f, "-inf" }, { -95.6f, "-inf" }, { -95.4f, "-95.4 dB" }, { 12.0f, "+12.0 dB" }, { 6.0f, "6.0 dB" }, { 0.0f, "0.0 dB" } };
    for (const auto& c : sends)
    {
        StripControls::sendKnob (s, 0).setLevel (c.level);
        EXPECT_EQ (SendsSection::sendBubbleText (StripControls::sendKnob (s, 0)), c.text) << c.level;
    }
    StripControls::gainKnob (s).setLevel (6.0f);
    EXPECT_EQ (StripPaint::gainBubbleText (StripControls::gainKnob (s)), "+6.0 dB");
    StripControls::gainKnob (s).setLevel (0.0f);
    EXPECT_EQ (StripPaint::gainBubbleText (StripControls::gainKnob (s)), "0.0 dB");
    EXPECT_EQ (StripPaint::vcaMemberText (1), "1 channel");
    EXPECT_EQ (StripPaint::vcaMemberText (2), "2 channels");
    // Shown in the language of the moment (it was built in English in every language).
    uiLanguage.store (1);
    EXPECT_EQ (StripPaint::vcaMemberText (1), "1 kanal");
    // In this language the noun is the same for one and for two, so a plural must not be formed by
    // adding an ending to the singular.
    EXPECT_EQ (StripPaint::vcaMemberText (2), "2 kanal");
    // The language is shared by the whole program, so it is set back here. A failed EXPECT does
    // not leave the test, and this line is still reached.
    uiLanguage.store (0);
}

TEST_F (Paint, aSendBubbleIsDrawnOverItsRowOnly)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    // The send box's bounds are relative to the scrolled content, so they are converted to the
    // strip's coordinates before any pixel is probed.
    const auto row = s.getLocalArea (&StripControls::sendContent (s), StripControls::sendBox (s, 0).getBounds());
    const juce::Point<int> probe (row.getCentreX() - 30, row.getCentreY());
    const auto before = render (s);
    // The host is created after the first picture and is not handed to the strip: painting has to
    // find it by itself while it is in scope. Creating it earlier would blur what the "before"
    // picture stands for.
    FakeStripHost host;
    host.bubbleKnobs = { &StripControls::sendKnob (s, 0) };
    s.repaint();
    const auto after = render (s);
    EXPECT_EQ (px (after, probe.x, probe.y).getARGB(), buttonBg);
    // Shows that the probed pixel had another colour without the bubble, so the match above cannot
    // come from the row's own background.
    EXPECT_NE (px (before, probe.x, probe.y).getARGB(), buttonBg);
}

TEST_F (Paint, nestedStacksPastTheThirdLevelShareDepthTwelve)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    // Five levels, of which the last two must fall on the same line. The lines step by 4 px:
    // depths 0, 4, 8, 12 and again 12 give y 5, 9, 13 and 17.
    for (int i = 0; i < 5; ++i)
        s.place.stackLevels.push_back ({ 40 + i, false, false });
    const auto image = render (s);
    const auto grey = juce::Colour (0xff7a7a80);
    for (auto y : { 5, 9, 13, 17 })
        EXPECT_EQ (px (image, 12, y), grey) << y;
    // A fifth step of its own would lie at 5 + 16 = 21.
    EXPECT_NE (px (image, 12, 21), grey);
    // The lines at the height of the top section's caption pass it by rather than run
    // through its letters; the outermost one lies above it.
    EXPECT_EQ (px (image, 50, 5), grey);
    for (auto y : { 9, 13 })
        EXPECT_NE (px (image, 50, y), grey) << y;
    // Along the bottom a line of depth d lies at yb - d - 1, so depth 12 gives yb - 13, and the
    // depth 16 that must not occur would give yb - 17.
    const auto yb = StripControls::muteButton (s).getBottom() + 4;
    EXPECT_EQ (px (image, 50, yb - 12 - 1), grey);
    EXPECT_NE (px (image, 50, yb - 16 - 1), grey);
}

TEST_F (Paint, aCollapsedVcaMasterShowsItsCountBadge)
{
    // The shared strip width is set to the same 100 px that the strip is made with.
    stripWidth = 100;
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    s.channel().setLink (&ChannelModel::Links::vcaHead, true);
    s.place.vcaGroupRole = 1;
    s.place.vcaMemberCount = 2;
    s.channel().setIdentityField (&ChannelModel::Identity::colour, 0xff4080c0);
    // The group's role and member count are plain fields written after the strip was made, so the
    // layout is run again by hand to take them in.
    s.resized();
    const auto open = render (s);
    s.channel().setLink (&ChannelModel::Links::vcaCollapsed, true);
    s.repaint();
    const auto collapsed = render (s);
    // The badge's colour is the channel's with each part scaled by 0.625 and cut to a whole
    // number: 0x40, 0x80 and 0xc0 (64, 128, 192) become 40, 80 and 120.
    const auto dark = juce::Colour ((juce::uint8) (0x40 * 0.625f), (juce::uint8) (0x80 * 0.625f), (juce::uint8) (0xc0 * 0.625f));
    // The badge sits at the strip's top right, as wide as its count needs.
    EXPECT_EQ (px (collapsed, 100 - 16, 15), dark);
    EXPECT_NE (px (open, 100 - 16, 15), dark);
    EXPECT_TRUE (StripInternals::of (s).bands.presetArea.isEmpty());
    EXPECT_FALSE (StripInternals::of (s).bands.latencyArea.isEmpty()); // the row that holds the member count
}

TEST_F (Paint, aLiftedSectionShowsItsPlaceTheDropLineAndTheImageKeptInside)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    const juce::Colour orange (0xffe8963a);
    // No mouse events are sent. The state of a drag is written straight into the press data, and
    // painting alone is tested.
    StripInternals::of (s).presses.sectionLifted = true;
    StripInternals::of (s).presses.pressedSection = 3;
    // With -1 the drop line lies just above the name area; with -2, further down, none is drawn.
    StripInternals::of (s).presses.dropBeforeSection = -1;
    auto image = render (s);
    const auto lineY = StripInternals::of (s).bands.nameArea.getY() - 4;
    EXPECT_EQ (px (image, 50, lineY), orange);
    EXPECT_EQ (px (image, 50, lineY + 2), orange);
    // The line's last row is lineY + 2, so this is the first pixel below it.
    EXPECT_NE (px (image, 50, lineY + 3), orange);

    StripInternals::of (s).presses.dropBeforeSection = -2;
    s.repaint();
    image = render (s);
    EXPECT_NE (px (image, 50, lineY), orange);

    // The snapshot follows the pointer but stays inside the strip: above it, at the top.
    StripInternals::of (s).presses.liftImage = juce::Image (juce::Image::ARGB, 92, 40, true);
    StripInternals::of (s).presses.liftImage.clear (StripInternals::of (s).presses.liftImage.getBounds(), juce::Colours::white);
    // Far above the strip, so without the limit the image would lie wholly outside the picture. It
    // is filled with white so that brightness alone tells where it was drawn.
    StripInternals::of (s).presses.liftMouseY = -300;
    StripInternals::of (s).presses.liftGrabOffset = 10;
    s.repaint();
    image = render (s);
    const auto outline = px (image, 40, 1); // its orange outline, 1 px in from the top of the image
    EXPECT_GT (outline.getRed(), 200);
    EXPECT_LT (outline.getBlue(), 160);
    EXPECT_GT (px (image, 40, 20).getBrightness(), 0.7f);
    StripInternals::of (s).presses.liftMouseY = 5000;
    s.repaint();
    image = render (s);
    // The image is 40 px high, so held at the bottom it covers rows 760 to 799, and this probe is
    // at its middle.
    EXPECT_GT (px (image, 40, 800 - 20).getBrightness(), 0.7f);

    // Taken at a display's scale (2 here), it is drawn at its section's size, not its pixels'.
    StripInternals::of (s).presses.liftImage = juce::Image (juce::Image::ARGB, 184, 80, true);
    StripInternals::of (s).presses.liftImage.clear (StripInternals::of (s).presses.liftImage.getBounds(), juce::Colours::white);
    // The image of 184 by 80 pixels at scale 2 must cover 92 by 40 on the strip.
    StripInternals::of (s).presses.liftScale = 2.0f;
    StripInternals::of (s).presses.liftMouseY = -300;
    s.repaint();
    image = render (s);
    EXPECT_GT (px (image, 40, 20).getBrightness(), 0.7f);
    // Row 70 would still lie within the image if it were drawn 80 px high, so it has to look
    // different from row 20.
    EXPECT_NE (px (image, 40, 70), px (image, 40, 20));
}

TEST_F (Paint, marksOverTheFaderSectionAndTheFilterKnobs)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    const juce::Point<int> vcaProbe (StripInternals::of (s).bands.faderArea.getX() + 6, StripInternals::of (s).bands.faderArea.getBottom() - 30);
    s.channel().setLink (&ChannelModel::Links::vcaOf, 2);
    s.place.vcaLevelDb = 999.0; // no level: no mark
    auto image = render (s);
    EXPECT_NE (px (image, vcaProbe.x, vcaProbe.y), juce::Colour (0xff1a1a1e));
    s.place.vcaLevelDb = -3.5;
    s.repaint();
    image = render (s);
    EXPECT_EQ (px (image, vcaProbe.x, vcaProbe.y), juce::Colour (0xff1a1a1e));
    // Its text ends before the meter column, which the meter bars are drawn over (the tag's
    // "-3.5" lay under them).
    const auto meter = StripInternals::of (s).faderSection.meterOverlay.getBounds(); // the strip lies at its parent's origin
    ASSERT_GT (meter.getWidth(), 0);
    // The tag's text is recognised by its yellowish colour: strong red and green with little blue.
    // Counting all of it as well as the part under the meter keeps the second check from passing
    // merely because no text was drawn.
    int tagInk = 0, inkUnderMeter = 0;
    for (int y = StripInternals::of (s).bands.faderArea.getBottom() - 34; y < StripInternals::of (s).bands.faderArea.getBottom() - 21; ++y)
        for (int x = StripInternals::of (s).bands.faderArea.getX(); x < StripInternals::of (s).bands.faderArea.getRight(); ++x)
            if (const auto c = px (image, x, y); c.getRed() > 180 && c.getGreen() > 140 && c.getBlue() < 110)
            {
                ++tagInk;
                inkUnderMeter += x >= meter.getX() ? 1 : 0;
            }
    EXPECT_GT (tagInk, 10);
    EXPECT_EQ (inkUnderMeter, 0);

    // A sidechain source with the chip hidden marks the knob's top right corner.
    {
        auto sc = s.channel().filterSc (0);
        sc.src = 203;
        s.setFilterScSettings (0, sc);
    }
    StripControls::hpfScChip (s).setVisible (false);
    s.repaint();
    image = render (s);
    // The knob's bounds are converted to strip coordinates, since the picture is of the whole
    // strip.
    const auto k = s.getLocalArea (&StripControls::hpfKnob (s), StripControls::hpfKnob (s).getLocalBounds());
    EXPECT_EQ (px (image, k.getRight() - 3, k.getY() + 3), juce::Colour (0xffe8963a));
}

TEST_F (Paint, iconsOutsideTheSetDrawNothing)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    const auto area = s.iconArea;
    // Counts bright pixels, leaving out 4 px on each side so that the edge of the icon's area does
    // not count as ink.
    auto inkIn = [&] (const juce::Image& image)
    {
        int n = 0;
        for (int y = area.getY() + 4; y < area.getBottom() - 4; ++y)
            for (int x = area.getX() + 4; x < area.getRight() - 4; ++x)
                if (px (image, x, y).getBrightness() > 0.5f)
                    ++n;
        return n;
    };
    s.channel().setIdentityField (&ChannelModel::Identity::icon, 12);
    // Proves that the counter sees a real icon; without this the zeros below would say nothing.
    EXPECT_GT (inkIn (render (s)), 0);
    s.channel().setIdentityField (&ChannelModel::Identity::icon, 235);
    s.repaint();
    EXPECT_EQ (inkIn (render (s)), 0);
    // A valid icon is put back first, so that the zero below can only be due to the preview.
    s.channel().setIdentityField (&ChannelModel::Identity::icon, 12);
    s.iconPreviewId = 0; // the picker hovering "no icon" hides the current one
    s.repaint();
    EXPECT_EQ (inkIn (render (s)), 0);
}

namespace
{
/** Whether a text's last letter reaches above the middle of the text's ink in an area filled
    with one colour: a text cut with "..." ends in dots on its baseline. */
bool endsInLetter (const juce::Image& image, juce::Rectangle<int> area, juce::Colour fill)
{
    // Compares the difference in brightness whichever way it goes, so light text on a dark fill
    // and dark text on a light one both count.
    const auto inked = [&] (int x, int y)
    { return std::abs (image.getPixelAt (x, y).getPerceivedBrightness() - fill.getPerceivedBrightness()) > 0.2f; };
    // The starting values are reversed so that the first inked pixel replaces them. With no ink
    // right stays -1, the loop below does not run, and the answer is false.
    int right = -1, top = area.getBottom(), bottom = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (inked (x, y))
            {
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    // Looks at the last two inked columns, above the middle of the ink. With ink in rows 10 to 20
    // it checks rows 10 to 14: a letter reaches into them, while the dots of a cut text lie near
    // row 20.
    for (int x = right - 1; right >= 0 && x <= right; ++x)
        for (int y = top; y < (top + bottom) / 2; ++y)
            if (inked (x, y))
                return true;
    return false;
}
} // namespace

TEST_F (Paint, theGroupBadgeAndTheFolderCountReadWholeOnANarrowStrip)
{
    // At 72 px the badge's and the count's own sizes do not fit; they are set a size smaller.
    for (const int width : { 72, 100 })
    {
        SCOPED_TRACE (width);
        auto& group = make (ChannelStrip::Group, 1, width, 800);
        const auto image = render (group);
        const auto a = StripInternals::of (group).bands.inputArea;
        // Repeats the layout's arithmetic, so the two must change together. For an input area 48
        // px high the offset is 16 + (44 - 34) / 2 = 21 px below its top.
        const juce::Rectangle<int> badge (a.getX() + 8, a.getY() + 16 + (std::max (14, a.getHeight() - 4) - 34) / 2, a.getWidth() - 16, 20);
        EXPECT_TRUE (endsInLetter (image, badge.reduced (2), juce::Colour (topbarBg)));

        auto& folder = make (ChannelStrip::Aux, 2, width, 800);
        folder.channel().setLink (&ChannelModel::Links::vcaHead, true);
        folder.channel().setLink (&ChannelModel::Links::vcaNum, 1);
        folder.place.vcaGroupRole = 1;
        folder.place.vcaMemberCount = 1;
        folder.resized();
        folder.repaint();
        const auto shown = render (folder);
        const auto count = StripInternals::of (folder).bands.vcaMemberTextArea();
        // The fill is read from a corner of the count's own area rather than from a theme colour,
        // so that corner must be free of letters.
        EXPECT_TRUE (endsInLetter (shown, count, shown.getPixelAt (count.getRight() - 1, count.getY() + 1)));
    }
}

TEST_F (Paint, aStackHeadsCaptionsReadAsSmallTextThroughItsLightVeilInEveryTheme)
{
    // The head's veil lightens the strip; its captions (small bold text, aimed at the glass as
    // painted) stood at 4.1-4.5:1 under it.
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    s.channel().setLink (&ChannelModel::Links::stackHead, true);
    s.channel().setLink (&ChannelModel::Links::stackOf, 7);
    // The head's entry carries the same number, 7, that the channel's stackOf link names.
    s.place.stackLevels = { { 7, true, false } };
    // Draws straight into a fresh image, so a changed colour shows at once with no repaint in
    // between.
    const auto picture = [&s]
    {
        juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
        juce::Graphics g (image);
        s.paintEntireComponent (g, false);
        return image;
    };
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        const auto with = picture();
        const auto dim = textDim;
        // Clears the alpha byte and keeps the rest: 0xffaabbcc becomes 0x00aabbcc. Everything else
        // is painted as before, so the two pictures differ only where this colour is used.
        textDim &= 0x00FFFFFFu; // the captions' colour, made clear: the picture without them
        const auto without = picture();
        textDim = dim;
        for (const int section : { 1, 3, 4, 9, 10 })
        {
            const auto box = s.captionBoxOf (section);
            ASSERT_FALSE (box.isEmpty()) << section;
            // Both pictures are cut to the same box, so that their pixels correspond one to one.
            const auto a = with.getClippedImage (box), b = without.getClippedImage (box);
            // Judged on every pixel under the letters: the brushed texture's streaks shade single
            // rows a little past the shading the colour is chosen for, and leave white itself
            // short of 4.5:1 on some.
            EXPECT_GE (LookFixture::weakestUnderText (a, b), std::min (bodyTextContrast, LookFixture::bestPossibleUnderText (a, b)) - 0.1)
                << theme.name << ", section " << section;
        }
    }
    // Applying a theme changes shared colours, which are put back for the tests that follow.
    themeDefaults.restore();
}

// The input gain knob beside the S key shows its whole ring and value arc at every strip width
// and at 100 and 125 %, a gain set: its ink reaches as far right of its centre as left of it
// (a ring cut flat on its right was reported).
TEST_F (Paint, theInputGainKnobIsDrawnWholeBesideTheInputKey)
{
    const auto savedWidth = stripWidth;
    for (const int width : { 100, 140, 92, 72, 71, 60, 52 })
        for (const float scale : { 1.0f, 1.25f })
        {
            // The shared width and the strip's own are kept equal, as the loop runs through both.
            stripWidth = width;
            auto& s = make (ChannelStrip::Audio, 1, width, 800);
            StripControls::inputBox (s).addItem ("In 1 + 2", 9);
            StripControls::inputBox (s).setSelectedId (9, juce::dontSendNotification);
            ChannelModelTestAccess::setInputChoice (s.channel().model(), 9);
            auto& knob = StripInternals::of (s).inputSection.gainKnob;
            StripInternals::of (s).inputSection.setInputGain (6.0f);
            s.resized();
            const auto draw = [&]
            {
                // The image grows with the scale and is rounded to whole pixels: 71 px at 1.25 is
                // 88.75, so 89.
                juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) s.getWidth() * scale), juce::roundToInt ((float) s.getHeight() * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                s.paintEntireComponent (g, true);
                return image;
            };
            const auto with = draw();
            // Hiding the knob for a second picture isolates its ink: whatever differs between the
            // two was drawn by it.
            knob.setVisible (false);
            const auto without = draw();
            knob.setVisible (true);
            const auto bounds = s.getLocalArea (knob.getParentComponent(), knob.getBounds()).toFloat() * scale;
            const auto where = std::to_string (width) + " px at " + std::to_string (scale) + ", knob " + bounds.toString().toStdString();
            // Reversed starting values again: if nothing differs, left stays above right and the
            // ASSERT_GE stops the test.
            int left = with.getWidth(), right = -1;
            // The rows are the knob's own, but the columns run over the whole strip, so ink beside
            // the knob's bounds is measured too.
            for (int y = (int) bounds.getY(); y < (int) bounds.getBottom(); ++y)
                for (int x = 0; x < with.getWidth(); ++x)
                    if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                    {
                        left = std::min (left, x);
                        right = std::max (right, x);
                    }
            ASSERT_GE (right, left) << where;
            const auto centre = bounds.getCentreX();
            // The 1 added to right gives the outer edge of the last pixel. Ink from column 10 to
            // 29 around a centre of 20 reaches 10 px to either side; up to 1.5 px of difference is
            // allowed.
            EXPECT_NEAR (centre - (float) left, (float) right + 1.0f - centre, 1.5f) << where;
        }
    stripWidth = savedWidth;
}
