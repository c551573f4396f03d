// The strip-wide view settings: the order text, moves, visibility,
// size extras and their limits, the split, faders as knobs and the menus.

#include "FakeStripHost.h"
#include "MenuDump.h"
#include "StripFixture.h"
#include "tests/support/StripControls.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripPaint.h"

using View = StripFixture;

// A text is taken when it names each of the twelve ids, 0 to 10 and 100, exactly once; spaces are
// dropped. Too few or too many entries, a repeated id, letters, an empty text or a number too
// large for an int give the default order, not the order in force before.
TEST_F (View, orderTextsAreTakenOnlyWhenTheyArePermutations)
{
    const juce::String defaultText = "1,0,2,3,4,8,6,10,7,9,100,5";
    const struct
    {
        const char* text;
        const char* result;
    } cases[] = {
        { "5,0,1,2,3,4,6,7,8,9,10,100", "5,0,1,2,3,4,6,7,8,9,10,100" },
        { " 5, 0,1,2,3,4,6,7,8,9,10,100 ", "5,0,1,2,3,4,6,7,8,9,10,100" },
        { "1,0,2", nullptr },
        { "1,0,2,3,4,8,6,10,7,9,100,100", nullptr },
        { "a,b", nullptr },
        { "", nullptr },
        { "1,0,2,3,4,8,10,7,9,6,100,5", nullptr }, // the earlier default loads as the current one
        { "1,0,2,3,4,8,6,10,7,9,100,5,5", nullptr },
        { "99999999999,0,2,3,4,8,6,10,7,9,100,5", nullptr },
    };
    for (const auto& c : cases)
    {
        // This start order differs from the default and from both accepted texts, so a call that
        // left the order alone would fail in every case.
        StripView::sectionOrder() = { 5, 0, 1, 2, 3, 4, 6, 7, 8, 10, 9, 100 };
        const auto revision = StripView::sectionOrderRevision;
        StripView::setSectionOrder (c.text);
        EXPECT_EQ (StripView::sectionOrderText(), c.result != nullptr ? juce::String (c.result) : defaultText) << c.text;
        // The revision goes up by one for a refused text too, since the order is then replaced by
        // the default.
        EXPECT_EQ (StripView::sectionOrderRevision, revision + 1);
    }
    EXPECT_TRUE (announced().empty());
}

TEST_F (View, panMovedDownSwapsWithTheFaderAndThenOffersToMoveBack)
{
    auto& s = make();
    FakeStripHost host;
    // A reference, not a copy, so each later check reads the host's current count.
    const int& changed = host.orderChanges;
    const auto panTopBefore = StripInternals::of (s).bands.panArea.getY();
    // The second argument is the direction: 1 is down, -1 up, 0 resets the whole order and 2
    // carries the section across the fader. Here 7 (Pan) and 9 (Fader) change places: "10,7,9"
    // becomes "10,9,7".
    StripView::moveSection (7, 1);
    EXPECT_EQ (StripView::sectionOrderText(), "1,0,2,3,4,8,6,10,9,7,100,5");
    EXPECT_EQ (changed, 1);
    EXPECT_GT (StripInternals::of (s).bands.panArea.getY(), StripInternals::of (s).bands.faderArea.getY()); // re-laid out: Pan now below the fader
    EXPECT_GT (StripInternals::of (s).bands.panArea.getY(), panTopBefore);
    EXPECT_EQ (announced().back(), "Section moved");

    juce::PopupMenu menu;
    // The base is the id of Move Up, so 55 gives 56 for Move Down and 57 for the move across the
    // fader, whose wording depends on which side of the fader the section is.
    StripView::fillSectionPositionMenu (menu, 7, 55);
    EXPECT_TRUE (dumpMenu (menu).contains ("  57|Move Above the Fader|on|"));

    // The last section moved down, a move of the fader, an unknown id: nothing, silently.
    sink.entries.clear();
    StripView::moveSection (5, 1);
    StripView::moveSection (9, -1);
    StripView::moveSection (42, 1);
    // Section 1 is first in the order at this point, so it has no place above it to go to.
    StripView::moveSection (1, -1);
    EXPECT_EQ (changed, 1);
    EXPECT_TRUE (announced().empty());

    StripView::moveSection (7, 0);
    EXPECT_EQ (StripView::sectionOrderText(), "1,0,2,3,4,8,6,10,7,9,100,5");
    EXPECT_EQ (announced().back(), "Section order reset");

    StripView::moveSection (6, 2); // Output, above the fader, goes directly below it
    EXPECT_EQ (StripView::sectionOrderText(), "1,0,2,3,4,8,10,7,9,6,100,5");
    // With 1 the section lands ahead of section 1, at the front; with -1 it goes to the very end,
    // past 100 and 5. The other sections keep their order among themselves.
    StripView::placeSection (6, 1);
    EXPECT_EQ (StripView::sectionOrderText(), "6,1,0,2,3,4,8,10,7,9,100,5");
    StripView::placeSection (6, -1);
    EXPECT_EQ (StripView::sectionOrderText(), "1,0,2,3,4,8,10,7,9,100,5,6");
}

TEST_F (View, visibilityChangesAnnounceTheSectionAndSkipUnchangedValues)
{
    auto& s = make();
    FakeStripHost host;
    const int& changed = host.visibilityChanges;
    StripView::setSectionShown (7, false);
    EXPECT_EQ (announced().back(), "Pan hidden");
    EXPECT_TRUE (StripInternals::of (s).bands.panArea.isEmpty());
    EXPECT_FALSE (StripControls::panKnob (s).isVisible());
    // Neither call may count: section 7 is already hidden, and 11 is past the last section id, 10.
    StripView::setSectionShown (7, false);
    StripView::setSectionShown (11, false);
    EXPECT_EQ (changed, 1);
    StripView::setSectionShown (10, false);
    EXPECT_EQ (announced().back(), "Control hidden");
    // Hiding all is a single change to the host, however many sections it hides: one for Pan, one
    // for Control and one for this make the 3 checked below. The second call finds nothing shown
    // and stays silent.
    StripView::hideAllSections();
    EXPECT_EQ (announced().back(), "All strip sections hidden");
    const auto count = sink.entries.size();
    StripView::hideAllSections();
    EXPECT_EQ (sink.entries.size(), count);
    EXPECT_EQ (changed, 3);
    StripView::showAllSections();
    EXPECT_EQ (announced().back(), "All strip sections shown");
    // The settings key of section 10 is not built from its spoken name, "Control". A stored choice
    // is found again only while this spelling stays the same.
    EXPECT_EQ (StripView::sectionSettingKey (10), "stripShowM / S / Safe");
    EXPECT_EQ (StripView::sectionSettingKey (7), "stripShowPan");
}

TEST_F (View, sizeExtrasAreClampedAndKeepTheSlotRowsUsable)
{
    FakeStripHost host;
    const auto& reported = host.sizeChanges;
    StripView::setSectionSize (0, -20);
    EXPECT_EQ (StripView::sectionSizes[0], 0); // slider: nothing below the base
    // The request was cut back to the value already in force, and a size that does not change is
    // not reported.
    EXPECT_TRUE (reported.empty());
    panSlider2 = false;
    StripView::setSectionSize (0, -20);
    // With panSlider2 off the lower limit is -9 instead of 0, so the same request for -20 now has
    // an effect.
    EXPECT_EQ (StripView::sectionSizes[0], -9);
    StripView::setSectionSize (0, 0);

    // Split 10: the sends area is the first to reach 40 px; the extra shrinks pixel by pixel until it fits.
    StripView::setSectionSize (2, 4000);
    EXPECT_EQ (StripView::sectionSizes[2], 113);
    ASSERT_FALSE (reported.empty());
    EXPECT_EQ (reported.back(), std::make_pair (2, 113));
    // 114 is cut back to 113, which is already set, so nothing is reported.
    StripView::setSectionSize (2, 114);
    EXPECT_EQ (StripView::sectionSizes[2], 113);
    StripView::setSectionSize (6, 10);
    // The three reports are -9 and 0 for size 0 and 113 for size 2. The repeated 113 and the call
    // with index 6 add none.
    EXPECT_EQ (reported.size(), 3u);

    StripView::setSectionSize (3, -500);
    EXPECT_EQ (StripView::sectionSizes[3], -30);
    StripView::resetAllSectionSizes();
    for (auto e : StripView::sectionSizes)
        EXPECT_EQ (e, 0);
    EXPECT_EQ (StripView::insertSendsSplit, 0); // reset to 0, not to the start value 10
}

TEST_F (View, theSplitIsLimitedByTheFirstStripsSpareHeight)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    FakeStripHost host;
    const auto& reported = host.splitChanges;
    // A larger split gives height to the inserts and takes it from the sends, so the upper limit
    // is reached when the sends area is down to 40 px. The lower limit is the mirror case, with
    // the insert area at 40 px.
    StripView::setInsertSendsSplit (1000);
    EXPECT_EQ (StripView::insertSendsSplit, StripInternals::of (s).bands.spareHeight / 2 + 66);
    EXPECT_EQ (StripInternals::of (s).bands.sendsArea.getHeight(), 40);
    StripView::setInsertSendsSplit (-1000);
    EXPECT_EQ (StripInternals::of (s).bands.insertArea.getHeight(), 40);
    EXPECT_EQ (reported.size(), 2u);
    // Setting the split to its present value must not reach the host, so the count stays at the
    // two real changes.
    StripView::setInsertSendsSplit (StripView::insertSendsSplit);
    EXPECT_EQ (reported.size(), 2u);
}

TEST_F (View, fadersAsKnobsRestyleEveryStrip)
{
    // Both references are used after later calls of make(), so making a strip must not move the
    // ones already made.
    auto& a = make();
    auto& b = make();
    FakeStripHost host;
    StripView::setFadersAsKnobs (true);
    for (auto* s : { &a, &b })
    {
        EXPECT_TRUE (StripControls::fader (*s).knobMode);
        EXPECT_EQ (StripControls::fader (*s).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    }
    // One report for the whole change, not one per strip, though two strips were restyled.
    EXPECT_EQ (host.knobModes, (std::vector<bool> { true }));
    EXPECT_EQ (announced().back(), "Faders shown as knobs");
    const auto count = sink.entries.size();
    StripView::setFadersAsKnobs (true);
    EXPECT_EQ (sink.entries.size(), count);
    // A strip made after the switch must pick the style up from the static flag, as no restyle
    // call follows its making.
    auto& c = make();
    EXPECT_EQ (StripControls::fader (c).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

TEST_F (View, menusCarryTheirIdsAtEachBase)
{
    for (auto base : { 700, 900 })
    {
        // Written directly, without a command or an announcement, so that one entry of the menu
        // has no tick.
        StripView::sectionShown[5] = false;
        juce::PopupMenu menu;
        StripView::fillViewMenu (menu, base);
        const auto b = juce::String (base);
        auto id = [base] (int k)
        { return juce::String (base + k); };
        juce::StringArray expected { "> Channel Strip View",
                                     "  " + id (11) + "|Show All|on|",
                                     "  " + id (12) + "|Hide All|on|",
                                     "  -" };
        // The names stand in the order of their section ids, so the item for section k has the id
        // base + k: Sends is 704 at base 700. Show All and Hide All take the two ids after the
        // last section, 11 and 12.
        const char* names[] = { "Input", "Preset", "Filter", "Insert", "Sends", "Latency", "Output", "Pan", "Icon", "Fader", "Control" };
        for (int k = 0; k < 11; ++k)
            expected.add ("  " + id (k) + "|" + names[k] + "|on|" + (k == 5 ? "" : "ticked"));
        EXPECT_EQ (dumpMenu (menu).joinIntoString ("\n"), expected.joinIntoString ("\n")) << base;
    }

    StripView::sectionSizes[2] = 20;
    juce::PopupMenu fader;
    // Size extras have their own index: extra 2, just set to 20, is what makes the reset available
    // for section 9. The fader has no position submenu, in keeping with moveSection, which refuses
    // to move it.
    StripView::addSectionItems (fader, 9, 50);
    EXPECT_EQ (dumpMenu (fader).joinIntoString ("\n"), (juce::StringArray { "50|Hide Fader|on|", "51|Reset Section Size|on|", "54|Reset All Section Sizes|on|", "-",
                                                                            "52|Show Fader as Slider|on|ticked", "53|Show Fader as Knob|on|" })
                                                           .joinIntoString ("\n"));

    StripView::sectionSizes[2] = 0;
    // The split is zeroed along with the extra because it starts at 10, and this menu is to show
    // both size resets switched off.
    StripView::insertSendsSplit = 0;
    StripView::sectionShown[7] = false;
    juce::PopupMenu pan;
    StripView::addSectionItems (pan, 7, 50);
    EXPECT_EQ (dumpMenu (pan).joinIntoString ("\n"), (juce::StringArray { "50|Show Pan|on|", "51|Reset Section Size|off|", "54|Reset All Section Sizes|off|", "-",
                                                                          "> Section Position", "  55|Move Up|on|", "  56|Move Down|on|",
                                                                          "  57|Move Below the Fader|on|", "  -", "  58|Reset Section Order|off|" })
                                                         .joinIntoString ("\n"));

    // The ids run the commands they name.
    EXPECT_TRUE (StripView::performViewCommand (50, 7, 50));
    EXPECT_TRUE (StripView::sectionShown[7]);
    // 56 is the base plus 6, Move Down, and gives the same order as moveSection (7, 1).
    EXPECT_TRUE (StripView::performViewCommand (56, 7, 50));
    EXPECT_EQ (StripView::sectionOrderText(), "1,0,2,3,4,8,6,10,9,7,100,5");
    EXPECT_TRUE (StripView::performViewCommand (53, 9, 50));
    EXPECT_TRUE (StripView::fadersAsKnobs);
    // False tells the caller that the id was not handled: 49 lies below the base, and in the next
    // line there is no section 11.
    EXPECT_FALSE (StripView::performViewCommand (49, 7, 50));
    EXPECT_FALSE (StripView::performViewCommand (52, 11, 50));

    auto& s = make();
    // buildElementMenu takes StripView's section ids, where 2 is Filter; for buildSectionMenu 2 is
    // the Output menu.
    const auto element = dumpMenu (s.buildElementMenu (2));
    EXPECT_EQ (element[0], "# Filter");
    EXPECT_TRUE (element.contains ("9906|Reset Channel|on|"));
}

TEST_F (View, inIndonesianTheMenusNameSectionsAndChannelItemsAsTheStripShowsThem)
{
    // The View menu's sections stayed English ("Control" under a strip captioned "Kontrol"), and
    // so did the strip menu's "Reset Channel".
    uiLanguage.store (1);
    // Made after the language is set, so the strip's caption and the menus are read in the same
    // language.
    auto& s = make (ChannelStrip::Audio, 1, 100);
    juce::PopupMenu menu;
    StripView::fillViewMenu (menu, 700);
    const auto items = dumpMenu (menu);
    EXPECT_EQ (StripPaint::sectionCaption (s, 10), "Kontrol");
    EXPECT_TRUE (items.contains ("  710|Kontrol|on|ticked")) << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains ("  700|Input|on|ticked")) << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains ("  708|Ikon|on|ticked")) << items.joinIntoString ("\n");

    juce::PopupMenu section;
    StripView::addSectionItems (section, 10, 50);
    EXPECT_EQ (dumpMenu (section)[0], "50|Sembunyikan Kontrol|on|");
    const auto element = dumpMenu (s.buildElementMenu (2));
    EXPECT_TRUE (element.contains ("9906|Setel Ulang Channel|on|")) << element.joinIntoString ("\n");
    // The language is shared by the whole program, not held by the strip, so it is set back to
    // English at the end.
    uiLanguage.store (0);
}
