// The plug-in search popup: filtering and order, where to search (buttons and
// Tab), the arrow keys, and picks that call back only after the popup is gone.

#include "plugins/ui/SearchPanel.h"
#include "platform/A11y.h"
#include "tests/plugins/ui/PluginUiTestSupport.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/GlassPopup.h"

using PluginSearch::Entry;
using PluginSearch::SearchPanel;

namespace
{
// Ids, names and kinds stand out of name order on purpose, so a panel that only filtered would
// fail the order checks. The last number is the kind: 1 is shown in mode 1, 2 answers to "AU", 3
// to "vst", and 4 has the LV2 badge. The gaps matter too: some makers and one category are empty.
std::vector<Entry> sampleEntries()
{
    return {
        { 4, "Compressor", "", "Dynamics", 1 },
        { 2, "Gate", "", "Dynamics", 1 },
        { 60, "Compander", "", "Dynamics", 1 },
        { 9, "Limiter", "", "Dynamics", 1 },
        { 100, "Acme Comp", "Acme", "Dynamics", 2 },
        { 101, "Big Verb", "Acme", "Reverb", 2 },
        { 102, "Audio Thing", "Beta", "", 2 },
        { 200, "ZamComp", "Damien Zammit", "Utility", 3 },
        { 201, "ZamCompX2", "Damien Zammit", "Dynamics", 3 },
        { 202, "ZamVerb", "Damien Zammit", "Reverb", 3 },
        { 203, "gate", "Small", "Dynamics", 3 }, // equal to "Gate" ignoring case: keeps its place after it
        { 300, "MDA Overdrive", "mda", "Distortion", 4 },
        { 301, "MDA Limiter", "mda", "Dynamics", 4 },
    };
}

// The values in shown are positions in entries, not plug-in ids. Joining them in shown order lets
// one string comparison check both which entries passed the filter and how they were sorted.
juce::String names (SearchPanel& panel)
{
    juce::StringArray out;
    for (const auto i : panel.shown)
        out.add (panel.entries[(size_t) i].name);
    return out.joinIntoString (", ");
}

// Runs the message loop for the given milliseconds. Messages posted by the panel, the editor or
// the popup are delivered only while this loop runs, so checks on their effects come after a pump.
void pump (int ms = 40)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The text character is 0, which is enough for Tab, the arrows, Return and Escape, as they are
// told apart by key code.
juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}
} // namespace

// Every word typed must match, but each may match a different field: "reverb vst" leaves out Big
// Verb, which is a reverb of kind 2, and keeps ZamVerb. With "comp", Compander and Compressor
// start with the text and come first, then Acme Comp, ZamComp and ZamCompX2, which only contain
// it. Mode and text both apply: "limit" in mode 3 finds nothing, as the two limiters are of kinds
// 1 and 4.
TEST (SearchPanel, refilterListsMatchesNameStartsFirstEachGroupInNameOrder)
{
    const struct
    {
        int mode;
        const char* text;
        const char* expected;
    } cases[] = {
        { 0, "", "Acme Comp, Audio Thing, Big Verb, Compander, Compressor, Gate, gate, Limiter, MDA Limiter, MDA Overdrive, ZamComp, ZamCompX2, ZamVerb" },
        { 1, "", "Compander, Compressor, Gate, Limiter" },
        { 0, "comp", "Compander, Compressor, Acme Comp, ZamComp, ZamCompX2" },
        { 1, "comp", "Compander, Compressor" },
        { 0, "reverb vst", "ZamVerb" },
        { 0, "  reverb   vst ", "ZamVerb" },
        { 0, "AU", "Audio Thing, Acme Comp, Big Verb" },
        { 0, "audio", "Audio Thing, Acme Comp, Big Verb" },
        { 0, "bawaan", "Compander, Compressor, Gate, Limiter" },
        { 0, "lv2", "MDA Limiter, MDA Overdrive" },
        { 0, "limit", "Limiter, MDA Limiter" },
        { 3, "limit", "" },
        { 2, "zam", "" },
        { 0, "zammit reverb", "ZamVerb" },
        { 0, "dinamika", "" }, // a category is found by its English text only
        { 0, "nothing at all", "" },
    };
    for (const auto& c : cases)
    {
        // A new panel for each case, so no text, mode or selection is carried over from the case
        // before.
        SearchPanel panel (sampleEntries(), c.mode, false, {});
        panel.searchBox.setText (c.text, true);
        pump (10); // the editor posts its change message
        EXPECT_EQ (names (panel), c.expected) << "mode " << c.mode << " text \"" << c.text << "\"";
        // The first match is selected after each refilter, so Enter has a row to pick without an
        // arrow key; with no match nothing is selected.
        EXPECT_EQ (panel.list.getSelectedRow(), panel.shown.isEmpty() ? -1 : 0);
    }
}

TEST (SearchPanel, rowTextsAndBadges)
{
    SearchPanel panel (sampleEntries(), 0, false, {});
    panel.searchBox.setText ("zamcompx2", true);
    pump (10);
    ASSERT_EQ (panel.getNumRows(), 1);
    EXPECT_EQ (panel.getNameForRow (0), "ZamCompX2, VST3, Damien Zammit   -   Dynamics");
    // Only row 0 exists here, so row 1 checks that a row past the end gives an empty text.
    EXPECT_EQ (panel.getNameForRow (1), "");
    // Maker and category are joined by a dash only when both are there; with one of them empty the
    // other stands alone.
    EXPECT_EQ (SearchPanel::detailText ({ 1, "X", "", "Reverb", 1 }), "Reverb");
    EXPECT_EQ (SearchPanel::detailText ({ 1, "X", "Maker", "", 1 }), "Maker");
    EXPECT_EQ (juce::String (PluginSearch::styleOf (4).badge), "LV2");
    EXPECT_EQ (PluginSearch::styleOf (4).badgeWidth, 44);
    // A kind without a style of its own, here 9, gets the badge of kind 3.
    EXPECT_EQ (PluginSearch::styleOf (9).badge, PluginSearch::styleOf (3).badge);
    EXPECT_EQ (PluginSearch::styleOf (1).badgeWidth, 56);

    // The badge is drawn in its kind's colour at the right end of the row.
    juce::Image image (juce::Image::ARGB, 400, 42, true);
    {
        // The inner scope ends the Graphics before any pixel is read, so the drawing is finished
        // by then.
        juce::Graphics g (image);
        panel.paintListBoxItem (0, g, 400, 42, true);
    }
    const juce::Colour badge (PluginSearch::styleOf (3).colour);
    int badgePixels = 0;
    // Looks at a strip 44 wide that ends 12 pixels before the right edge, x 344 to 387 and y 12 to
    // 29. A pixel counts when it is nearly opaque, close to the badge's green and clearly more
    // green than red, which keeps out white or grey text. More than 20 hits are enough, so the
    // exact shape and lettering may change.
    for (int x = 400 - 44 - 12; x < 400 - 12; ++x)
        for (int y = 12; y < 30; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 200 && std::abs (image.getPixelAt (x, y).getGreen() - badge.getGreen()) < 40
                && image.getPixelAt (x, y).getGreen() > image.getPixelAt (x, y).getRed() + 40)
                ++badgePixels;
    EXPECT_GT (badgePixels, 20);
}

TEST (SearchPanel, tabCyclesTheShownModesAndAnnouncesThemArrowsStopAtTheEnds)
{
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    for (const bool hideBuiltIn : { false, true })
    {
        SearchPanel panel (sampleEntries(), 0, hideBuiltIn, {});
        // Starting from mode 0, Tab goes through the modes and ends at 0 again. With the built-in
        // entries hidden, mode 1 is skipped and has no button, so a button's index is not its
        // mode: buttonModes gives the mode for each button.
        const std::vector<int> expected = hideBuiltIn ? std::vector<int> { 2, 3, 0 } : std::vector<int> { 1, 2, 3, 0 };
        EXPECT_EQ (panel.modeButtons.size(), hideBuiltIn ? 3 : 4);
        for (const auto m : expected)
        {
            // Emptied before each press, so the count of one below belongs to this press alone.
            sink.entries.clear();
            EXPECT_TRUE (panel.keyPressed (key (juce::KeyPress::tabKey), &panel.searchBox));
            EXPECT_EQ (panel.mode, m);
            for (int i = 0; i < panel.modeButtons.size(); ++i)
                EXPECT_EQ (panel.modeButtons[i]->getToggleState(), panel.buttonModes[i] == m);
            ASSERT_EQ (sink.entries.size(), 1u);
            const char* labels[] = { "All", "Default", "AU", "VST3" };
            EXPECT_EQ (sink.entries[0].text, juce::String ("Search in ") + labels[m]);
        }
        // With a modifier Tab is not the panel's.
        EXPECT_FALSE (panel.keyPressed (key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier), &panel.searchBox));
        EXPECT_EQ (panel.mode, 0);
    }
    A11y::setSink (previous);

    SearchPanel panel (sampleEntries(), 1, false, {});
    ASSERT_EQ (panel.getNumRows(), 4);
    const struct
    {
        int keyCode;
        int selectedAfter;
    } steps[] = { { juce::KeyPress::downKey, 1 }, { juce::KeyPress::downKey, 2 }, { juce::KeyPress::downKey, 3 }, { juce::KeyPress::downKey, 3 }, { juce::KeyPress::upKey, 2 }, { juce::KeyPress::upKey, 1 }, { juce::KeyPress::upKey, 0 }, { juce::KeyPress::upKey, 0 } };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (panel.keyPressed (key (step.keyCode), &panel.searchBox));
        EXPECT_EQ (panel.list.getSelectedRow(), step.selectedAfter);
    }
    // With no row selected, the up key must land on row 0 and not on a row before the list.
    panel.list.deselectAllRows();
    EXPECT_TRUE (panel.keyPressed (key (juce::KeyPress::upKey), &panel.searchBox));
    EXPECT_EQ (panel.list.getSelectedRow(), 0);
    EXPECT_FALSE (panel.keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::commandModifier), &panel.searchBox));

    // With no entries the arrow is still taken, but there is no row to select.
    SearchPanel empty ({}, 0, false, {});
    EXPECT_TRUE (empty.keyPressed (key (juce::KeyPress::downKey), &empty.searchBox));
    EXPECT_EQ (empty.list.getSelectedRow(), -1);
}

TEST (SearchPanel, enterOrAClickPicksOnceAfterThePopupIsGoneEscapePicksNothing)
{
    enum class Action
    {
        enter,
        click,
        escape
    };
    for (const auto action : { Action::enter, Action::click, Action::escape })
    {
        std::vector<int> picks;
        // Becomes null when the panel is deleted. The popup owns the panel after launch, so this
        // is how the test sees that it is gone. The callback captures it by reference and
        // therefore reads the value set after the lambda was made.
        juce::Component::SafePointer<SearchPanel> panel;
        bool panelGoneWhenCalled = false;
        auto owned = std::make_unique<SearchPanel> (sampleEntries(), 0, false, [&] (int id)
                                                    {
            picks.push_back (id);
            panelGoneWhenCalled = panel == nullptr && GlassPopup::current() == nullptr; });
        panel = owned.get();
        GlassPopup::launch (std::move (owned), { 400, 300, 20, 20 });
        pump (100);
        ASSERT_NE (panel, nullptr);
        // Leaves Compander (60) in row 0, which is selected, and Compressor (4) in row 1. The
        // click goes to row 1, so its result differs from what Enter picks.
        panel->searchBox.setText ("comp", true);
        pump (20);

        if (action == Action::enter)
            panel->searchBox.keyPressed (key (juce::KeyPress::returnKey));
        else if (action == Action::click)
            panel->listBoxItemClicked (1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, panel.getComponent(),
                                                            panel.getComponent(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
        else
            panel->searchBox.keyPressed (key (juce::KeyPress::escapeKey));
        // Gives the popup time to close and the pick to arrive. The callback refers to locals of
        // this loop pass, so it has to run before the pass ends.
        pump (150);

        EXPECT_EQ (panel, nullptr) << "the popup and its panel are deleted";
        if (action == Action::escape)
        {
            EXPECT_TRUE (picks.empty());
            continue;
        }
        ASSERT_EQ (picks.size(), 1u);
        EXPECT_EQ (picks[0], action == Action::enter ? 60 : 4); // Compander, Compressor
        EXPECT_TRUE (panelGoneWhenCalled);
    }
}

TEST (SearchPanel, theFieldTakesTheFocusWhenThePanelIsPutIntoAWindow)
{
    // A plain window: a bare X server gives no keyboard focus to the popup's
    // override-redirect window, whatever the program asks.
    juce::Component holder;
    holder.setBounds (100, 100, SearchPanel::panelWidth, SearchPanel::panelHeight);
    holder.addToDesktop (0);
    holder.setVisible (true);
    holder.toFront (true);
    pump (50);
    SearchPanel panel (sampleEntries(), 0, false, {});
    // Another test process on the same display may hold the X focus: a few tries.
    for (int attempt = 0; attempt < 3 && ! panel.searchBox.hasKeyboardFocus (false); ++attempt)
    {
        // Does nothing on the first try. On later ones it takes the panel out, so that adding it
        // again repeats the moment at which the field asks for the focus.
        holder.removeChildComponent (&panel);
        holder.toFront (true);
        pump (20);
        holder.addAndMakeVisible (panel);
        testkit::pumpUntil ([&panel]
                            { return panel.searchBox.hasKeyboardFocus (false); },
                            3000);
    }
    EXPECT_TRUE (panel.searchBox.hasKeyboardFocus (false));
}

TEST (SearchPanel, theFieldKeepsTheFocusWhenTheWindowGetsItBackFromTheMenu)
{
    // "Search Default" is chosen in a menu; the window's focus comes back from the menu after
    // the field took it and went silently to what held it before: typed keys reached nothing.
    juce::Component holder;
    juce::TextEditor before;
    holder.setBounds (100, 100, SearchPanel::panelWidth, SearchPanel::panelHeight + 30);
    // The holder is 30 higher than the panel, so this editor lies below the panel and is not
    // covered by it.
    before.setBounds (0, SearchPanel::panelHeight, 100, 24);
    holder.addAndMakeVisible (before);
    holder.addToDesktop (0);
    holder.setVisible (true);

    // Another test process on the same display may take the X focus at any moment, and a real
    // loss would take the field's focus too: only a try in which the window kept it counts.
    bool fieldHasFocus = false, windowKeptFocus = false;
    for (int attempt = 0; attempt < 3 && ! windowKeptFocus; ++attempt)
    {
        holder.toFront (true);
        if (! testkit::pumpUntil ([&holder]
                                  { return holder.getPeer()->isFocused(); },
                                  3000))
            continue;
        before.grabKeyboardFocus();
        // Loss and gain are reported to the peer by hand, while the real window keeps its focus.
        // The order is the point: the old editor holds the focus at the loss, the panel arrives in
        // between, and the gain would then hand the focus back to the old editor.
        holder.getPeer()->handleFocusLoss(); // the press in the menu

        SearchPanel panel (sampleEntries(), 0, false, {});
        panel.setBounds (0, 0, SearchPanel::panelWidth, SearchPanel::panelHeight);
        holder.addAndMakeVisible (panel);
        pump (30);
        holder.getPeer()->handleFocusGain(); // the menu's window is gone
        fieldHasFocus = testkit::pumpUntil ([&panel]
                                            { return panel.searchBox.hasKeyboardFocus (false); },
                                            1000);
        // Read after the wait, so a real loss during the try is noticed. The loop ends at the
        // first try that kept the window's focus, even if the field did not get it, so a failing
        // field is not hidden by trying again.
        windowKeptFocus = holder.getPeer()->isFocused();
        holder.removeChildComponent (&panel);
    }
    ASSERT_TRUE (windowKeptFocus) << "no try kept the X focus";
    EXPECT_TRUE (fieldHasFocus);
}
