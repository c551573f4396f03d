// The panel's building blocks: row geometry, text heights, card sizes, avatar
// colours, painting probes, and the shared link texts and quality keys.

#include "tests/online/rooms/PanelTestFakes.h"

#include "tests/support/MessagePump.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace roomstest;
using OrvixLinkUi::Card;
using OrvixLinkUi::Words;

namespace
{
// Keeps test components alive while a card lays them out through raw pointers. In the tests it is
// declared after the card, so the parts are deleted first; a deleted JUCE component takes itself
// out of its parent.
struct Owned
{
    std::vector<std::unique_ptr<juce::Component>> parts;
    // Takes ownership of the pointer and hands the same one back, so a call can sit inside an
    // addRow list. The address stays valid when the vector grows, because only the unique_ptr
    // moves.
    juce::Component* add (juce::Component* c)
    {
        parts.emplace_back (c);
        return c;
    }
};
} // namespace

TEST (RoomsPanelBlocks, RowItemsShareTheWidthWithTheirSpacing)
{
    Card card ({}, {});
    Owned o;
    auto* a = o.add (new juce::Component());
    auto* b = o.add (new juce::Component());
    auto* fixed = o.add (new juce::Component());
    auto* flex = o.add (new juce::Component());
    auto* tall = o.add (new juce::TextButton ("x"));
    auto* full = o.add (new juce::TextButton ("y"));
    auto* autoA = o.add (new juce::Component());
    auto* autoB = o.add (new juce::Component());
    card.addRow ({ { a, 0 }, { b, 0 } }, 30);
    card.addRow ({ { fixed, 120 }, { flex, 0 } }, 30);
    card.addRow ({ { tall, 0 } }, 40);
    card.addRow ({ { full, 0 } }, 30);
    card.addRow ({ { autoA, 0 }, { autoB, 0 } }, -1); // automatic rows have no spacing
    // Setting the bounds is what lays the rows out. A margin of 8 on both sides leaves 284 - 16 =
    // 268 for the items.
    card.setBounds (0, 0, 284, 400);

    // Two flexible items have a gap of 2: (268 - 2) / 2 = 133 each, so the second starts at 8 +
    // 133 + 2 = 143.
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (8, 8, 133, 30));
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (143, 8, 133, 30));
    // A row with a fixed item has a gap of 6 instead: the flexible one starts at 8 + 120 + 6 = 134
    // and gets the remaining 142. Rows are also 6 apart, hence y = 8 + 30 + 6 = 44.
    EXPECT_EQ (fixed->getBounds(), juce::Rectangle<int> (8, 44, 120, 30));
    EXPECT_EQ (flex->getBounds(), juce::Rectangle<int> (134, 44, 268 - 126, 30));
    // The button stays 30 high in its 40 row and is centred, (40 - 30) / 2 = 5 below the row's top
    // at 80. The next row still counts the full 40: 80 + 40 + 6 = 126.
    EXPECT_EQ (tall->getBounds(), juce::Rectangle<int> (8, 80 + 5, 268, 30));
    EXPECT_EQ (full->getBounds(), juce::Rectangle<int> (8, 126, 268, 30));
    // A height of -1 comes out as 30 here, and the items touch: 268 / 2 = 134 each, the second at
    // 8 + 134 = 142.
    EXPECT_EQ (autoA->getBounds(), juce::Rectangle<int> (8, 162, 134, 30));
    EXPECT_EQ (autoB->getBounds(), juce::Rectangle<int> (142, 162, 134, 30));
}

TEST (RoomsPanelBlocks, RowsShrinkToTheSpaceLeftAndNeverGoNegative)
{
    Card card ("T", {});
    Owned o;
    auto* a = o.add (new juce::Component());
    auto* b = o.add (new juce::Component());
    card.addRow ({ { a, 200 }, { b, 0 } }, 30);
    card.addRow ({ { o.add (new juce::Component()), 0 } }, 30);
    card.setBounds (0, 0, 150, 50); // inner 134 wide, 34 high of which 26 header

    // The fixed 200 is cut to the 134 available, which leaves the flexible item nothing. The
    // height is cut from 30 to 34 - 26 = 8 in the same way.
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (8, 34, 134, 8));
    EXPECT_EQ (b->getWidth(), 0);
    // The two margins alone need 16, more than the card's 10, so unguarded subtraction would give
    // negative sizes.
    card.setBounds (0, 0, 10, 10);
    EXPECT_GE (a->getWidth(), 0);
    EXPECT_GE (a->getHeight(), 0);
}

TEST (RoomsPanelBlocks, WordsHeightIsEighteenForOneLineElseLayoutPlusTwo)
{
    Words one ("Short", juce::Colours::white);
    EXPECT_EQ (one.heightFor (268), 18);

    Words three ("one\ntwo\nthree", juce::Colours::white);
    const int h = three.heightFor (268);
    // The line height is read from the font rather than written as a number, so the expectation
    // follows the typeface in use. It must be the font and size that Words draws with.
    const float line = OrvixLinkUi::font (false, 14.0f).getHeight();
    EXPECT_EQ (h, (int) std::ceil (3 * line) + 2);

    // A long text wraps more lines in a narrower place; a tiny width counts as 20.
    Words longText ("Sign in to Zantu Mix on your other device with this account.", juce::Colours::white);
    EXPECT_GT (longText.heightFor (100), longText.heightFor (268));
    EXPECT_EQ (longText.heightFor (5), longText.heightFor (20));
    // The dot takes room from the text, so a width of 34 with a dot must already wrap like the
    // minimum width.
    longText.dot = juce::Colours::red;
    EXPECT_EQ (longText.heightFor (34), longText.heightFor (5));
}

namespace
{
// The ink a component paints inside a parent, once clipped to its bounds as usual and once
// free to paint past them: the two are equal when nothing of the text is cut off.
std::pair<double, double> inkClippedAndFree (juce::Component& c, int width, int height)
{
    const auto inkOf = [&] (bool unclipped)
    {
        juce::Component parent;
        parent.setSize (width + 20, height);
        // Clipping to the bounds is applied when a parent paints its child, which is why the
        // component is painted through a parent and not by calling its paint directly.
        c.setPaintingIsUnclipped (unclipped);
        parent.addAndMakeVisible (c);
        c.setBounds (10, 0, width, height);
        juce::Image image (juce::Image::ARGB, width + 20, height, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so all drawing has
            // reached the image.
            juce::Graphics g (image);
            parent.paintEntireComponent (g, true);
        }
        // The component outlives this local parent and is used again in the second run, so it is
        // detached first.
        parent.removeChildComponent (&c);
        // Summed alpha stands for the amount of ink: a glyph cut at the edge lowers the clipped
        // sum below the free one.
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width + 20; ++x)
                sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };
    const auto clipped = inkOf (false);
    return { clipped, inkOf (true) };
}
} // namespace

TEST (RoomsPanelBlocks, TextsKeepGlyphsThatReachPastTheirAdvance)
{
    // A line starting with J (its hook reaches left of the pen) at any width.
    for (const int width : { 120, 200, 296 })
    {
        Words words ("Joining leaves Friday Band Practice.", juce::Colours::white);
        const auto [clipped, free] = inkClippedAndFree (words, width, words.heightFor (width));
        EXPECT_NEAR (clipped, free, 0.01) << width;
    }
    // A status line ending in r (its arm reaches right of the advance) at every width near
    // the one where it just fits: either whole or shortened with "...", never cut.
    for (int width = 170; width <= 230; ++width)
    {
        OrvixLinkUi::Person person ("Podcast rehearsal", "Citra - Podcast - Standar", juce::Colours::blue);
        const auto [clipped, free] = inkClippedAndFree (person, width, 40);
        EXPECT_NEAR (clipped, free, 0.01) << width;
    }
}

TEST (RoomsPanelBlocks, CardsAreSizedToTheirRowsWithAHeaderOnlyWhenTitled)
{
    FakeActions actions;
    OrvixLinkUi::Panel panel (actions);
    // The timer is stopped and the panel's own cards are dropped, so the layout below covers only
    // the three cards added here and starts at y = 0.
    panel.stopTimer();
    panel.built.clear();
    panel.setSize (308, 400); // content width 300

    auto* titled = panel.addCard ("TITLE", "3");
    titled->addRow ({ { titled->own (new juce::Component()), 0 } }, 30);
    titled->addRow ({ { titled->own (new juce::Component()), 0 } }, 40);
    auto* bare = panel.addCard ({}, {});
    bare->addWords (new Words ("Short", juce::Colours::white), 12);
    bare->addDivider();
    auto* empty = panel.addCard ({}, {});
    panel.layoutCards();

    // 34 is the top margin of 8 plus the header of 26. With the rows, the gap between them and the
    // bottom margin, the card is 118 high.
    EXPECT_EQ (titled->getBounds(), juce::Rectangle<int> (0, 0, 300, 34 + 30 + 6 + 40 + 8));
    // Cards are 8 apart. Without a title no header height is taken, and the 12 passed to addWords
    // replaces the usual row gap of 6 before the divider.
    EXPECT_EQ (bare->getBounds(), juce::Rectangle<int> (0, 118 + 8, 300, 8 + 18 + 12 + 1 + 8));
    EXPECT_EQ (empty->getY(), bare->getBottom() + 8);
    // A card without rows keeps its two margins of 8 and still takes its place in the column.
    EXPECT_EQ (empty->getHeight(), 16);
    EXPECT_EQ (panel.content.getHeight(), empty->getBottom() + 8);
    ASSERT_EQ (bare->dividers.size(), 1u);
    // Dividers are kept in the card's own coordinates: y = 38, and 300 - 16 = 284 wide.
    EXPECT_EQ (bare->dividers[0], juce::Rectangle<float> (8, 8 + 18 + 12, 284, 1));

    // No layoutCards call follows, so the resize itself has to lay the cards out again.
    panel.setSize (100, 400); // never narrower than 200
    EXPECT_EQ (titled->getWidth(), 200);
    EXPECT_EQ (titled->getTitle(), "TITLE");
    // An untitled card still needs a name for screen readers, so it falls back to the general one.
    EXPECT_EQ (bare->getTitle(), "Orvix Link");
}

TEST (RoomsPanelBlocks, AvatarColourIsStablePerIdAndFromTheFixedPalette)
{
    // The index is the hash modulo 8, so changing the order or the number of colours changes the
    // colour of existing ids. Different ids may share one: 97 and 3105 both leave 1. Hashing the
    // two UTF-8 bytes of U+00E9 would give 6214, index 6, so the last check tells the two methods
    // apart.
    const juce::uint32 palette[] = { 0xffe5484d, 0xffe8902a, 0xffe0a030, 0xff4cc04a, 0xff2fb8c9, 0xff3a7fe0, 0xff8a4fe0, 0xffd43f8f };
    // h = 31h + c from 0: "a" is 97 (index 1), "b" 98 (index 2), "ab" 3105 (index 1).
    EXPECT_EQ (OrvixLinkUi::avatarColour ("a").getARGB(), palette[1]);
    EXPECT_EQ (OrvixLinkUi::avatarColour ("b").getARGB(), palette[2]);
    EXPECT_EQ (OrvixLinkUi::avatarColour ("ab").getARGB(), palette[1]);
    EXPECT_EQ (OrvixLinkUi::avatarColour ("").getARGB(), palette[0]);
    EXPECT_EQ (OrvixLinkUi::avatarColour ("device-42"), OrvixLinkUi::avatarColour (juce::String ("device-") + "42"));
    // Beyond ASCII the code point counts, not the UTF-8 bytes: U+00E9 is 233 (index 1).
    EXPECT_EQ (OrvixLinkUi::avatarColour (juce::String::fromUTF8 ("\xc3\xa9")).getARGB(), palette[1]);
}

TEST (RoomsPanelBlocks, AtUsernameTrimsAndIsEmptyWithoutAName)
{
    auto person = [] (juce::var name)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("username", name);
        // The var holds a counted reference to the object, which frees it with the last copy.
        return juce::var (o);
    };
    EXPECT_EQ (OrvixLinkUi::atUsername (person ("  desk ")), "@desk");
    EXPECT_EQ (OrvixLinkUi::atUsername (person ("   ")), "");
    EXPECT_EQ (OrvixLinkUi::atUsername (juce::var()), "");
}

TEST (RoomsPanelBlocks, PersonTitleAndMenuGesture)
{
    OrvixLinkUi::Person p ("Ana", {}, juce::Colours::red);
    EXPECT_EQ (p.getTitle(), "Ana");
    p.extra = "@ana";
    p.status = "online";
    // The title is not recomputed when the fields are assigned, so updateTitle has to follow any
    // change to them.
    p.updateTitle();
    EXPECT_EQ (p.getTitle(), "Ana @ana, online");

    int menus = 0;
    p.onMenu = [&menus]
    { ++menus; };
    p.setBounds (0, 0, 200, 40);
    // Calls mouseDown directly, so no window is needed. It also fixes that the menu opens on the
    // press, not on the release.
    auto press = [&p] (juce::ModifierKeys mods)
    {
        juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10, 10 }, mods, 1.0f, 0, 0, 0, 0, &p, &p,
                            juce::Time::getCurrentTime(), { 10, 10 }, juce::Time::getCurrentTime(), 1, false);
        p.mouseDown (e);
    };
    press (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (menus, 0);
    press (juce::ModifierKeys::rightButtonModifier);
    press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (menus, 2);
    auto handler = p.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    // Assistive technology has no right click, so its showMenu action must reach the same onMenu
    // callback.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::showMenu));
    EXPECT_EQ (menus, 3);
}

TEST (RoomsPanelBlocks, CardPaintsHeaderRuleAndDividersInTheThemeColours)
{
    Card card ("TITLE", {});
    card.flat = true;
    card.addDivider();
    // The height is exactly margin, header, one divider and margin, which puts the divider on
    // pixel row 8 + 26 = 34.
    card.setBounds (0, 0, 200, 8 + 26 + 1 + 8);
    juce::Image image (juce::Image::ARGB, 200, 43, true);
    {
        juce::Graphics g (image);
        card.paint (g);
    }
    const auto rule = juce::Colour (separator);
    // Header rule through the header's middle, up to 8 px from the right edge (no count).
    EXPECT_EQ (image.getPixelAt (190, 8 + 9), rule);
    EXPECT_NE (image.getPixelAt (193, 8 + 9), rule);
    // The divider row across the inner width.
    EXPECT_EQ (image.getPixelAt (8, 34), rule);
    // The inner width covers pixels 8 to 191, so this is the last one the divider fills.
    EXPECT_EQ (image.getPixelAt (191, 34), rule);
    EXPECT_NE (image.getPixelAt (4, 34), rule);
}

TEST (RoomsPanelBlocks, LinkTextsRoundHalfToEvenAndDropEmptyParts)
{
    struct Case
    {
        double delay, spikes;
        bool relayed, relayedOther;
        const char* text;
    };
    // Halves go to the even number: 12.5 gives 12, 13.5 gives 14 and 2.5 gives 2. The delay
    // appears only when one of the relayed flags is set, so 40.0 without them is dropped. Spikes
    // are compared before rounding: 0.99 is left out although it would round to 1.
    const Case table[] = {
        { 12.5, 3.2, true, false, "Delay 12 ms - Spikes 3 ms" },
        { 13.5, 0.0, false, true, "Delay 14 ms" },
        { 40.0, 0.99, false, false, "" },
        { 0.0, 1.0, true, false, "Spikes 1 ms" },
        { 0.0, 2.5, true, true, "Spikes 2 ms" },
    };
    for (auto& c : table)
    {
        OrvixLinkModel::Member m;
        m.roundTripMs = c.delay;
        m.spikesMs = c.spikes;
        m.relayed = c.relayed;
        m.relayedOther = c.relayedOther;
        EXPECT_EQ (OrvixLinkUi::linkFiguresText (m), c.text) << c.delay << " " << c.spikes;
    }

    OrvixLinkModel::Member m;
    // Zero and negative counts both give no text, and only 1 takes the singular.
    const std::pair<int, const char*> hiccups[] = { { -1, "" }, { 0, "" }, { 1, "Smoothed 1 hiccup in the last minute" }, { 2, "Smoothed 2 hiccups in the last minute" } };
    for (auto& [n, text] : hiccups)
    {
        m.hiccups = n;
        EXPECT_EQ (OrvixLinkUi::hiccupText (m), text);
    }
}

TEST (RoomsPanelBlocks, QualityKeyTogglesOnExactKeyAndDisabledNeverPicks)
{
    Card card ({}, {});
    juce::StringArray picked;
    auto onPick = [&picked] (const juce::String& k)
    { picked.add (k); };
    auto* high = OrvixLinkUi::Panel::qualityKey (card, "high", "High", "high", true, onPick);
    // The fourth argument is the current key, compared with case: "High" does not match "high", so
    // this key stays off.
    auto* notHigh = OrvixLinkUi::Panel::qualityKey (card, "high", "High", "High", true, onPick);
    auto* off = OrvixLinkUi::Panel::qualityKey (card, "lossless", "Lossless", "high", false, onPick);

    EXPECT_TRUE (high->getToggleState());
    EXPECT_FALSE (notHigh->getToggleState());
    EXPECT_EQ (off->getTooltip(), "Sound quality: Lossless");
    // A property that was not set reads as false, so this fails if qualityKey stops marking its
    // buttons.
    EXPECT_TRUE ((bool) high->getProperties()["menuFont"]);
    card.addRow ({ { high, 0 }, { notHigh, 0 }, { off, 0 } }, 30);
    card.setBounds (0, 0, 300, 50);
    // The disabled key is clicked first, so a wrong pick would show up ahead of "high". The key
    // that is already on still reports its click.
    off->triggerClick();
    high->triggerClick();
    // triggerClick only posts the click, so nothing has been picked until the messages are pumped.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (picked, juce::StringArray ({ "high" }));
}

TEST (RoomsPanelBlocks, ShowMenuWithoutTheProgramsLookStillShows)
{
    juce::Component target;
    target.setBounds (100, 100, 50, 20);
    // The menu is placed relative to its target, which therefore gets a real window on the desktop
    // first.
    target.addToDesktop (0);
    target.setVisible (true);
    juce::PopupMenu menu;
    menu.addItem ("One", [] {});
    OrvixLinkUi::showMenu (menu, &target);
    // The menu's window exists at once; a menu of a program without the keyboard focus closes
    // itself a little later, so it is looked for before any waiting.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Lets the closing menu finish its posted work while the target still exists.
    testkit::pumpFor (20);
}
