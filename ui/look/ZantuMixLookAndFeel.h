#pragma once

// The program's one look and feel. It paints every standard framework
// control in the program's style from the look variables (read at paint
// time), maps the theme colours onto the framework's colour ids
// (installColours), varies single controls by named component properties,
// and keeps the big-menu mode for popup menus with large rows.
//
// Component properties read here (set by the code that owns the control):
//   text buttons  "keepColours", "alertDefault", "alertRed" (presence counts),
//                 "tinyText", "menuFont", "pillFont", "dropArrow" (flags)
//   combo boxes   "centredBig", "recessed", "fxOpen", "slotSel", "compact" (flags),
//                 "slotOff", "extraCount" (integers, counting when > 0)
//   sliders       "faderHandleW", "faderHandleH" (numbers, default 30 / 46),
//                 "arcFromEnd" (flag), "liveProp" (0..1, or absent)
//   alert windows "zantuAlertBar", "zantuAlertDanger" (flags)
//
// Message thread only.

#include "platform/JuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The popup-menu style: 0 "Solid", 1 "Glass (medium)", 2 "Liquid Glass" (the default). */
extern int menuStyle;

/** Gives a popup-menu window its native backdrop: (menu window, menu style, theme is light).
    Empty on Linux (no native blur), where every menu draws as style 0. */
extern std::function<void (juce::Component&, int, bool)> menuBackdropHook;

/** The menu style in effect: menuStyle with a backdrop hook, 0 without one. */
int effectiveMenuStyle();

/** Stores the style and, when the desktop's default look and feel is ours, reinstalls its colours. */
void setMenuStyle (int style);

class ZantuMixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZantuMixLookAndFeel();
    ~ZantuMixLookAndFeel() override;

    /** Writes the theme colours into the framework colour ids; no notification (the caller repaints). */
    void installColours();

    /** The big-menu flag and the timer that clears it once no modal component is up. */
    class BigMenuTimer : public juce::Timer
    {
    public:
        bool bigMenuOpen = false;
        void timerCallback() override;
    };

    BigMenuTimer bigMenuTimer;

    /** Sets the big-menu flag and starts its 100 ms timer; show the menu with item height 30 after. */
    void beginBigMenu();

    /** The big-menu protocol on the desktop's default look and feel, when it is ours. */
    static void beginBigMenuOnDefault();

    int getDefaultScrollbarWidth() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1, const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress, const juce::String& textToShow) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    /** The menu bar inside the main window: the toolbar's colour, opaque (the framework's bar is
        see-through over the window's fixed dark background, which a light theme's text cannot be
        read on), with a line along its bottom. */
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component&) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    /** The framework's layout, with the file name field moved right as far as its label needs:
        the framework leaves the label 20 px, and a longer one ("nama file:") was cut from the
        dialog's left edge. */
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*,
                                     juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZantuMixLookAndFeel)
};

/** Layout helpers shared by the look and feel and its tests. */
namespace ZantuLook
{
/** Height of an alert's title bar. */
constexpr int alertBarHeight = 28;

/** The width an alert's title and message are laid out at: max (window width, 260) - 60. */
int alertTextWidth (int windowWidth);

/** The title in the title font, then (when the message is not empty) two line breaks and the message. */
juce::AttributedString alertText (juce::LookAndFeel& lookAndFeel, const juce::String& title, const juce::String& message, juce::Colour colour);

/** The text of a highlighted menu item as it is announced. */
juce::String menuItemAnnouncement (const juce::String& text, const juce::String& shortcut, bool isTicked, bool hasSubMenu, bool isActive);

/** Announces a highlighted menu item once per repeat window (2500 ms) while a screen reader listens. */
void announceMenuItem (const juce::String& text, const juce::String& shortcut, bool isTicked, bool hasSubMenu, bool isActive);

/** Forgets the last announced menu item (tests start from a clean state). */
void resetMenuAnnouncements();

/** Whether the component and all its parents are enabled. */
bool isEnabledWithParents (const juce::Component& component);

/** A flag property: absent or false counts as false. */
bool flag (const juce::Component& component, const juce::Identifier& name);

/** A property whose presence alone counts. */
bool present (const juce::Component& component, const juce::Identifier& name);

/** The default sans-serif font of a height and style name ("Semibold", "Bold"). */
juce::Font font (float height, const juce::String& style);

/** The furthest a label's one-line text is narrowed to fit its box, unless the label names
    its own; past it the text is cut with "...". */
constexpr float leastLabelScale = 0.8f;

/** The smallest size a compact chooser ("compact") sets a text in that is too wide for it. */
constexpr float leastChooserFont = 9.0f;

/** The least text room in which a compact chooser draws its text (a letter and "..." at
    leastChooserFont); a narrower one draws its arrow alone. */
float leastChooserTextRoom();

/** Whether a chooser's text label shows its text cut or squeezed past leastLabelScale: its
    tooltip then names the whole text. */
bool chooserTextCut (juce::Label& label);

/** A one-line text for a width: as it is when it fits (squeezed to the framework's
    0.7 at most); else its short form where the table gives one that fits (shortFormOf: "Nihil"); a choice set between dashes as its words alone ("Kosong" for "- Kosong -"); else
    cut at the last word end that fits with "..." after it, never to "..." alone. A mark in
    brackets at its end ("In 1-2 (n/a)") stays whole after the cut name, the name's last word
    kept where it holds the numbers that tell one port from the next ("1-2 (n/a)"). A single
    word ending in numbers keeps them after the "..." ("capt...1-2"); any other first word
    too long for the width is left to the framework's own cut. */
juce::String fitAtWordEnd (const juce::String& text, const juce::Font& font, float width);

/** Width in pixels of a text laid out on one line in a font, blanks at either end included
    (its glyphs' bounds, not the font's advance). */
float textWidth (const juce::Font& font, const juce::String& text);

/** The dark veil over a slot chooser whose effect or send is switched off ("slotOff" > 0). It
    darkens the box enough to tell it apart from a working slot on the dark themes too. */
constexpr juce::uint32 slotOffVeil = 0x99000000;

/** The text of a veiled slot chooser: a dimmed white, readable on the veil in light and dark themes
    alike (the theme's own text is dark on a light theme and would vanish into the veil). */
constexpr juce::uint32 slotOffText = 0xB3FFFFFF;

/** Whether a combo box carries the switched-off veil ("slotOff" greater than 0). */
bool isSlotOff (const juce::Component& box);

/** The colour a chooser's panel is filled with (the middle of its soft gradient). */
juce::Colour comboFill (const juce::ComboBox& box);

/** What a chooser paints under its text, where the top and the bottom of its letters lie:
    the fill with the open effect's or the selected slot's tint and the switched-off veil laid
    over it as drawComboBox lays them. */
std::pair<juce::Colour, juce::Colour> comboTextGrounds (const juce::ComboBox& box);

/** The colour, changed no more than needed, so that it reaches minRatio on a chooser as it is
    painted: both ends of its gradient with the tints of an open effect ("fxOpen") and of a
    chosen slot ("slotSel") and the veil of a switched-off slot laid over them. */
juce::Colour readableOnCombo (const juce::ComboBox& box, juce::Colour colour, double minRatio);
} // namespace ZantuLook
