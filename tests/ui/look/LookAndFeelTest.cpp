/*
 * Checks the look's installed colours, its menu style switch and the enlarged menu a combo box
 * opens. The colour tests set the global look variables, by theme or directly, and compare what
 * findColour returns with values worked out from the same variables. A look takes its colours when
 * it is built or when installColours runs, so the variables and the backdrop hook must be set
 * before that. The last test instead follows a flag and its timer through the message loop, from
 * the combo's request to the flag's fall.
 */
#include "ui/look/Themes.h"

#include "tests/support/MessagePump.h"
#include "tests/ui/look/LookFixture.h"

namespace
{
// The colour ids installColours writes, in its order.
const int installedIds[] = {
    juce::ResizableWindow::backgroundColourId, juce::DocumentWindow::textColourId, juce::Label::textColourId, juce::Label::backgroundColourId,
    juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId, juce::TextButton::textColourOffId, juce::TextButton::textColourOnId,
    juce::ComboBox::backgroundColourId, juce::ComboBox::textColourId, juce::ComboBox::outlineColourId, juce::ComboBox::arrowColourId,
    juce::TooltipWindow::backgroundColourId, juce::TooltipWindow::textColourId, juce::TooltipWindow::outlineColourId,
    juce::PopupMenu::backgroundColourId, juce::PopupMenu::textColourId, juce::PopupMenu::highlightedBackgroundColourId, juce::PopupMenu::highlightedTextColourId,
    juce::ScrollBar::thumbColourId, juce::ScrollBar::trackColourId, juce::ScrollBar::backgroundColourId,
    juce::AlertWindow::backgroundColourId, juce::AlertWindow::textColourId, juce::AlertWindow::outlineColourId,
    juce::ListBox::backgroundColourId, juce::ListBox::textColourId, juce::ListBox::outlineColourId,
    juce::TableHeaderComponent::backgroundColourId, juce::TableHeaderComponent::textColourId, juce::TableHeaderComponent::outlineColourId, juce::TableHeaderComponent::highlightColourId,
    juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId, juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId, juce::TextEditor::highlightColourId,
    juce::PropertyComponent::backgroundColourId, juce::PropertyComponent::labelTextColourId, juce::BooleanPropertyComponent::backgroundColourId, juce::BooleanPropertyComponent::outlineColourId,
    juce::ProgressBar::backgroundColourId, juce::ProgressBar::foregroundColourId,
    juce::Slider::textBoxTextColourId, juce::Slider::textBoxBackgroundColourId, juce::Slider::textBoxOutlineColourId
};

// The colour each id should hold, from the look variables as they are now.
std::vector<juce::uint32> expectedColours (juce::uint32 menuBackground, juce::uint32 thumb, juce::uint32 track, juce::uint32 scrollBackground)
{
    // Swaps the top byte and keeps the RGB: 0xFF336699 with 0x59 gives 0x59336699.
    const auto withAlpha = [] (juce::uint32 c, juce::uint32 a)
    { return (c & 0x00FFFFFFu) | (a << 24); };
    // Entry i belongs to installedIds[i], so a colour added to one list must go into the other at
    // the same place. The variables are read at the call, so the theme has to be applied first.
    return { bodyBg, textNormal, textNormal, 0u,
             buttonBg, buttonDown, textNormal, textBright,
             buttonBg, textNormal, buttonBorder, textNormal,
             topbarBg, textBright, buttonBorder,
             menuBackground, textNormal, buttonHover, textBright,
             thumb, track, scrollBackground,
             bodyBg, textNormal, buttonBorder,
             sectionBg, textNormal, sectionBorder,
             topbarBg, textNormal, separator, buttonHover,
             topbarBg, textBright, buttonBorder, accentBlue, withAlpha (accentBlue, 0x59),
             sectionBg, textNormal, topbarBg, buttonBorder,
             sectionBg, accentBlue,
             textNormal, 0u, 0u };
}

// The reference points into a list that lives until the program ends and isn't changed after it is
// filled, so callers may keep it.
const Theme& builtIn (const juce::String& name)
{
    static std::vector<Theme> list = []
    {
        std::vector<Theme> l;
        addBuiltInThemes (l);
        return l;
    }();
    for (const auto& t : list)
        if (t.name == name)
            return t;
    // A name missing from the built-in list ends the test here, as there is no theme to refer to.
    throw std::runtime_error ("no theme");
}
} // namespace

TEST_F (LookFixture, installColoursWritesEveryIdFromTheThemeStyleAndHook)
{
    // The loop below runs over the expected list, which has 46 entries, and uses the same index
    // here; a shorter id table would be read past its end.
    ASSERT_EQ (std::size (installedIds), 46u);
    struct ThemeCase
    {
        const char* theme;
        juce::uint32 thumb;
    };
    for (const auto& t : { ThemeCase { "Zantu Mix Classic", 0xFF8B8F9Bu }, ThemeCase { "Light", 0xFF20242Eu }, ThemeCase { "Plovi", 0xFF8B8F9Bu } })
    {
        applyThemeLook (builtIn (t.theme).values);
        for (int style = 0; style <= 2; ++style)
        {
            for (const bool hook : { false, true })
            {
                menuStyle = style;
                // The hook does nothing when called; the expected menu colour depends only on
                // whether one is set.
                menuBackdropHook = hook ? std::function<void (juce::Component&, int, bool)> ([] (juce::Component&, int, bool) {}) : nullptr;
                ZantuMixLookAndFeel lf;

                // The menu is see-through only with a hook and a style other than 0. A toolbar of
                // FF2A2A2E gives D62A2A2E (about 84 % opaque) at style 1 and 522A2A2E (about 32 %)
                // at style 2; in the other cases it stays FF2A2A2E.
                auto menuBackground = topbarBg;
                if (hook && style == 1)
                    menuBackground = (topbarBg & 0x00FFFFFFu) | 0xD6000000u;
                if (hook && style == 2)
                    menuBackground = (topbarBg & 0x00FFFFFFu) | 0x52000000u;
                const auto thumbRgb = t.thumb & 0x00FFFFFFu;
                // Track and scroll background are the thumb's RGB at about 18 % and 10 % opacity:
                // thumb FF20242E gives 2E20242E and 1A20242E.
                const auto expected = expectedColours (menuBackground, t.thumb, thumbRgb | 0x2E000000u, thumbRgb | 0x1A000000u);
                for (size_t i = 0; i < expected.size(); ++i)
                    EXPECT_EQ (lf.findColour (installedIds[i]).getARGB(), expected[i]) << t.theme << " style " << style << " hook " << hook << " row " << i;
            }
        }
    }
    // Read from the stored defaults, since the look variables still hold the last theme of the
    // loop.
    EXPECT_EQ (juce::Colour (0xFF2A2A2Eu), juce::Colour (themeDefaults.colours[1])); // the default toolbar: the opaque menu FF2A2A2E
}

TEST_F (LookFixture, scrollColoursOfTheThemeWinWhenTheyHaveAnyAlpha)
{
    scrollThumb = 0x01000000u; // alpha 1: taken as is, not as automatic
    scrollTrack = 0x01000000u;
    ZantuMixLookAndFeel lf;
    EXPECT_EQ (lf.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0x01000000u);
    EXPECT_EQ (lf.findColour (juce::ScrollBar::trackColourId).getARGB(), 0x01000000u);
    // The background takes the RGB of the theme's thumb, black here, but not its alpha of 1.
    EXPECT_EQ (lf.findColour (juce::ScrollBar::backgroundColourId).getARGB(), 0x1A000000u);

    // Zero means automatic, so the track is again derived from the thumb's RGB. The look keeps its
    // old colour until installColours runs.
    scrollTrack = 0;
    lf.installColours();
    EXPECT_EQ (lf.findColour (juce::ScrollBar::trackColourId).getARGB(), 0x2E000000u);
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 10);
}

TEST_F (LookFixture, setMenuStyleReinstallsOnlyOnOurDefaultLook)
{
    menuBackdropHook = [] (juce::Component&, int, bool) {};
    // Built after the hook is set; without one its menu would be opaque and the 0x52 below would
    // not appear.
    ZantuMixLookAndFeel ours;
    juce::LookAndFeel_V4 foreign;
    juce::LookAndFeel::setDefaultLookAndFeel (&foreign);
    const auto foreignMenu = foreign.findColour (juce::PopupMenu::backgroundColourId);

    setMenuStyle (1);
    EXPECT_EQ (menuStyle, 1);
    EXPECT_EQ (foreign.findColour (juce::PopupMenu::backgroundColourId), foreignMenu);
    EXPECT_EQ (ours.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), 0x52); // built at style 2, untouched

    juce::LookAndFeel::setDefaultLookAndFeel (&ours);
    // The style is already 1, yet the call must still install the colours: skipping an unchanged
    // value would leave this look at 0x52.
    setMenuStyle (1);
    EXPECT_EQ (ours.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), 0xD6);
    // The look is a local, so it must stop being the default before it is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (LookFixture, bigMenuFromAComboSurvivesAModalAlertAndEndsAtTheNextTick)
{
    ZantuMixLookAndFeel lf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    juce::ComboBox box;
    box.setSize (180, 24);
    box.addItem ("One", 1);
    juce::Label label;

    // Asking for the options is what raises the flag and starts the timer; no menu has to be
    // shown.
    const auto options = lf.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_TRUE (lf.bigMenuTimer.bigMenuOpen);
    EXPECT_TRUE (lf.bigMenuTimer.isTimerRunning());
    EXPECT_EQ (lf.bigMenuTimer.getTimerInterval(), 100);
    EXPECT_EQ (options.getStandardItemHeight(), 30);
    EXPECT_EQ (options.getMinimumWidth(), 180);
    EXPECT_EQ (options.getTargetComponent(), &box);

    // Big menus: 14-point text and rows of at least 30; separators keep their height.
    int w = 0, h = 0, sepW = 0, sepH = 0;
    lf.getIdealPopupMenuItemSize ("Item", false, -1, w, h);
    lf.getIdealPopupMenuItemSize ({}, true, -1, sepW, sepH);
    EXPECT_GE (h, 30);
    EXPECT_LT (sepH, 30);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 14.0f);

    // A modal alert keeps the flag up.
    juce::AlertWindow alert ("Question", "Really?", juce::MessageBoxIconType::NoIcon);
    alert.enterModalState (false);
    // At 100 ms a tick, 350 ms leaves room for three ticks, any of which would have lowered the
    // flag if the alert did not hold it.
    ASSERT_TRUE (testkit::pumpPastTimers (350));
    EXPECT_TRUE (lf.bigMenuTimer.bigMenuOpen);

    alert.exitModalState (0);
    testkit::pumpUntil ([]
                        { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
    // With no modal component left, the next tick is due within 100 ms; 500 leaves slack for a
    // slow machine.
    EXPECT_TRUE (testkit::pumpUntil ([&lf]
                                     { return ! lf.bigMenuTimer.bigMenuOpen; },
                                     500));
    EXPECT_FALSE (lf.bigMenuTimer.isTimerRunning());
    // The font follows the flag, so later menus are back to their usual 11 points.
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 11.0f);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
