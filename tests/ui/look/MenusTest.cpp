/*
 * Checks how popup menus and the menu bar are drawn and announced. Items and backgrounds are
 * painted into off-screen images and judged by single pixels, while spoken text lands in a
 * recording sink. The fixture installs a fake clock, a foreground query that answers true and the
 * sink before each test, then puts the previous ones back, so time moves only when a test advances
 * it. Backdrop calls go through a hook that appends to a vector, and posted calls run only when a
 * test pumps them. The last two tests apply each listed theme and measure contrast from the
 * pixels.
 */
#include "platform/A11y.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/Themes.h"

#include <cmath>

namespace
{
bool alwaysInFront() { return true; }

struct Menus : LookFixture
{
    void SetUp() override
    {
        LookFixture::SetUp();
        lf = std::make_unique<ZantuMixLookAndFeel>();
        testkit::FakeClock::reset();
        previousClock = A11y::setClock (&testkit::FakeClock::nowTicks);
        previousQuery = A11y::setForegroundQuery (&alwaysInFront);
        previousSink = A11y::setSink (&sink);
        // Clears what an earlier test left behind, so that the first highlighted item speaks and
        // the screen reader state is read afresh.
        ZantuLook::resetMenuAnnouncements();
    }
    void TearDown() override
    {
        // The sink is a member of this fixture, so the global pointer must leave it before the
        // fixture is destroyed.
        A11y::setSink (previousSink);
        A11y::setForegroundQuery (previousQuery);
        A11y::setClock (previousClock);
        lf.reset();
        LookFixture::TearDown();
    }

    void setHook()
    {
        // The hook captures this fixture; LookFixture::TearDown empties it before the fixture goes
        // away.
        menuBackdropHook = [this] (juce::Component& window, int style, bool light)
        { hookCalls.push_back ({ &window, style, light }); };
    }

    // The painted image is thrown away: callers look only at what the drawing sent to the sink.
    void drawItem (const juce::String& text, bool highlighted = true, const juce::String& shortcut = {}, bool ticked = false, bool subMenu = false, bool active = true)
    {
        paint (200, 30, [&] (juce::Graphics& g)
               { lf->drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, active, highlighted, ticked, subMenu, text, shortcut, nullptr, nullptr); });
    }

    struct HookCall
    {
        juce::Component* window;
        int style;
        bool light;
    };

    std::unique_ptr<ZantuMixLookAndFeel> lf;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::TickSource previousClock = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
    std::vector<HookCall> hookCalls;
};
} // namespace

TEST_F (Menus, styleNeedsABackdropHookForBordersAndRoundedGlass)
{
    struct Case
    {
        int style;
        bool hook;
        int border;
        int centreAlpha;
        bool cornerEmpty;
    };
    // Without a hook, style 2 comes out as opaque as style 0: border 2, centre alpha 255. With
    // one, styles 1 and 2 get a border of 6, empty corners and a centre alpha of 214 and 82. Style
    // 2 with a hook must stay the last case, because the outline check after the loop draws with
    // the state it leaves.
    for (const auto& c : { Case { 2, false, 2, 255, false }, Case { 0, true, 2, 255, false }, Case { 1, true, 6, 0xD6, true }, Case { 2, true, 6, 0x52, true } })
    {
        menuStyle = c.style;
        if (c.hook)
            setHook();
        else
            menuBackdropHook = nullptr;
        lf->installColours();
        EXPECT_EQ (lf->getPopupMenuBorderSize(), c.border) << c.style << c.hook;
        const auto image = paint (120, 80, [&] (juce::Graphics& g)
                                  { lf->drawPopupMenuBackground (g, 120, 80); });
        EXPECT_NEAR (image.getPixelAt (60, 40).getAlpha(), c.centreAlpha, 1) << c.style << c.hook;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 0, c.cornerEmpty) << c.style << c.hook;
    }

    // Style 2: the glass outline is white at 0x4C on a dark theme, 1.2 wide; it lightens the edge.
    const auto image = paint (120, 80, [&] (juce::Graphics& g)
                              { lf->drawPopupMenuBackground (g, 120, 80); });
    EXPECT_GT (image.getPixelAt (60, 0).getAlpha(), 0x52);
}

TEST_F (Menus, highlightedItemAtGlassStyleGetsARoundedTintAndKeepsItsText)
{
    menuStyle = 2;
    setHook();
    // Pure green marks the tint as taken from the text colour. Pixels are read back
    // unpremultiplied, so green stays near 255 although the alpha is only 0x29 (41).
    textNormal = 0xFF00FF00u;
    lf->installColours();
    // The text is empty so that no letter can cover the sampled centre pixel.
    const auto image = paint (200, 30, [&] (juce::Graphics& g)
                              { lf->drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, true, false, false, "", "", nullptr, nullptr); });
    const auto tint = image.getPixelAt (100, 15);
    EXPECT_NEAR (tint.getAlpha(), 0x29, 2);
    EXPECT_GT (tint.getGreen(), 200);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded and inset

    menuBackdropHook = nullptr; // style 0: the framework's highlight
    lf->installColours();
    const auto plain = paint (200, 30, [&] (juce::Graphics& g)
                              { lf->drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, true, false, false, "", "", nullptr, nullptr); });
    EXPECT_EQ (plain.getPixelAt (100, 15).getARGB(), juce::Colour (buttonHover).getARGB());
}

TEST_F (Menus, aHighlightedItemIsSpokenWithItsStatesOncePerRepeatWindow)
{
    // All states at once fix the order in which they are spoken: text, shortcut, checked, submenu,
    // unavailable.
    drawItem ("Paste", true, "Ctrl+V", true, true, false);
    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "Paste, Ctrl+V, checked, submenu, unavailable");
    EXPECT_EQ (sink.entries[0].priority, 50);

    // Repaints of the same item within 2500 ms stay quiet; a different item speaks at once.
    testkit::FakeClock::advanceMillis (2500.0);
    // Exactly 2500 ms still counts as inside the window; the later step of 2501 ms is outside it.
    drawItem ("Paste", true, "Ctrl+V", true, true, false);
    EXPECT_EQ (sink.entries.size(), 1u);
    // The clock stands still here: each of the two speaks because it differs from the item
    // announced just before it.
    drawItem ("Copy");
    drawItem ("Paste");
    ASSERT_EQ (sink.entries.size(), 3u);
    EXPECT_EQ (sink.entries[1].text, "Copy");
    EXPECT_EQ (sink.entries[2].text, "Paste");
    testkit::FakeClock::advanceMillis (2501.0);
    drawItem ("Paste");
    EXPECT_EQ (sink.entries.size(), 4u);

    // Not highlighted, or without text: nothing.
    drawItem ("Cut", false);
    drawItem ({});
    EXPECT_EQ (sink.entries.size(), 4u);
}

TEST_F (Menus, screenReaderStateIsReadAgainOnlyAfterTwoSeconds)
{
    drawItem ("One");
    EXPECT_EQ (sink.stateReads, 1);
    sink.active = false; // the reader is switched off; the cached answer still holds
    testkit::FakeClock::advanceMillis (1999.0);
    drawItem ("Two");
    EXPECT_EQ (sink.stateReads, 1);
    EXPECT_EQ (sink.entries.size(), 2u);

    // 1999 + 2 = 2001 ms have passed since the state was read, so it is read again. The reader now
    // counts as off, and "Three" adds no entry.
    testkit::FakeClock::advanceMillis (2.0);
    drawItem ("Three");
    EXPECT_EQ (sink.stateReads, 2);
    EXPECT_EQ (sink.entries.size(), 2u);
}

TEST_F (Menus, backdropIsPostedAndSkippedWhenTheHookOrWindowIsGone)
{
    menuStyle = 2;
    setHook();
    {
        juce::Component window;
        lf->preparePopupMenuWindow (window);
        EXPECT_TRUE (hookCalls.empty()); // posted, not called at once
        ASSERT_TRUE (testkit::pumpPostedCalls());
        ASSERT_EQ (hookCalls.size(), 1u);
        EXPECT_EQ (hookCalls[0].window, &window);
        EXPECT_EQ (hookCalls[0].style, 2);
        EXPECT_FALSE (hookCalls[0].light);

        // The hook emptied before the call runs: nothing happens.
        lf->preparePopupMenuWindow (window);
        menuBackdropHook = nullptr;
        // The pump is asserted because an unchanged call count proves nothing unless the posted
        // call had its chance to run.
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (hookCalls.size(), 1u);
    }

    // The window deleted before the call runs: nothing happens.
    setHook();
    // Held by pointer so that the window can be destroyed between the posting and the run.
    auto window = std::make_unique<juce::Component>();
    lf->preparePopupMenuWindow (*window);
    window.reset();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (hookCalls.size(), 1u);

    // Style 0 posts nothing.
    menuStyle = 0;
    juce::Component other;
    lf->preparePopupMenuWindow (other);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (hookCalls.size(), 1u);
}

namespace
{
// Relative luminance from 0 (black) to 1 (white): each sRGB channel is made linear, then weighted
// by how bright it looks. Channel values up to 10 take the straight-line branch (10 / 255 =
// 0.0392), 11 and above the power curve. Alpha plays no part.
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

// Contrast ratio from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05). The
// lighter colour goes on top, so the order of the arguments does not matter.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

struct BarModel : juce::MenuBarModel
{
    juce::StringArray getMenuBarNames() override { return { "File", "Edit", "View", "Setup", "Help" }; }
    juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
    void menuItemSelected (int, int) override {}
};
} // namespace

TEST_F (Menus, theMenuBarReadsOnEveryBuiltInThemeAfterASwitchWhileRunning)
{
    // Declared before the bar so that it outlives it: the bar keeps a pointer to its model and
    // unregisters from it when destroyed.
    BarModel model;
    juce::MenuBarComponent bar (&model);
    bar.setLookAndFeel (lf.get());
    bar.setSize (400, 24);
    for (const auto& theme : buildThemeList())
    {
        // Switched as the View menu switches a running window; the bar lies over the main
        // window's own background, which stays the dark one it was made with.
        applyThemeLook (theme.values);
        lf->installColours();
        bar.sendLookAndFeelChange();
        const auto image = paint (
            400, 24, [&] (juce::Graphics& g)
            { bar.paintEntireComponent (g, true); },
            juce::Colour (0xff38383c));
        // This pixel lies right of the five titles, so it shows the bar alone, blended with the
        // window colour beneath wherever the bar is translucent.
        const auto background = image.getPixelAt (390, 12);
        double best = 1.0;
        // The strongest pixel counts because smoothed letter edges mix text and ground; only the
        // solid parts of a letter come near the real text colour.
        for (int y = 4; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                best = std::max (best, contrast (image.getPixelAt (x, y), background));
        EXPECT_GE (best, 4.5) << theme.name << ": the menu titles against the bar";
    }
    bar.setLookAndFeel (nullptr);
}

TEST_F (Menus, sectionHeadersReadOnTheMenuInEveryTheme)
{
    // The framework's header white ("Buffer size", "Toolbar", "Channel Group") stood at 1.7-1.8:1
    // on the Light and Arctic menus.
    for (const auto& theme : buildThemeList())
    {
        applyThemeLook (theme.values);
        lf->installColours();
        const juce::Colour ground (topbarBg);
        const auto header = [&] (const juce::String& text)
        {
            return paint (
                200, 24, [&] (juce::Graphics& g)
                { lf->drawPopupMenuSectionHeader (g, { 0, 0, 200, 24 }, text); },
                ground);
        };
        // The same header drawn with an empty text is the reference, so only the pixels that the
        // letters changed are judged.
        EXPECT_GE (weakestUnderText (header ("Buffer size"), header ({})), 3.0) << theme.name;
    }
}
