// Popup menus of ZantuMixLookAndFeel: the three menu styles, big menus and
// the spoken name of the highlighted item.

#include "ui/look/ZantuMixLookAndFeel.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/UnseenMenu.h"

namespace
{
constexpr float bigMenuFontHeight = 14.0f;
constexpr float menuFontHeight = 11.0f;
constexpr int bigMenuMinItemHeight = 30;
constexpr double repeatWindowMs = 2500.0;

// The last announced item and when it was spoken (ms of the announcement clock); program-wide,
// because a menu repaints its highlighted item often and each item is spoken once.
juce::String lastAnnounced;
double lastAnnouncedAtMs = 0.0;

float menuCornerRadius (int style)
{
    return style == 1 ? 10.0f : 14.0f;
}
} // namespace

namespace ZantuLook
{
juce::String menuItemAnnouncement (const juce::String& text, const juce::String& shortcut, bool isTicked, bool hasSubMenu, bool isActive)
{
    auto message = text;
    if (shortcut.isNotEmpty())
        message << ", " << shortcut;
    if (isTicked)
        message << ", checked";
    if (hasSubMenu)
        message << ", submenu";
    if (! isActive)
        message << ", unavailable";
    return message;
}

void announceMenuItem (const juce::String& text, const juce::String& shortcut, bool isTicked, bool hasSubMenu, bool isActive)
{
    if (text.isEmpty() || ! A11y::isActive())
        return;

    const auto now = A11y::nowMillis();
    if (text == lastAnnounced && now - lastAnnouncedAtMs <= repeatWindowMs)
        return;
    lastAnnounced = text;
    lastAnnouncedAtMs = now;
    A11y::announce (menuItemAnnouncement (text, shortcut, isTicked, hasSubMenu, isActive));
}

void resetMenuAnnouncements()
{
    lastAnnounced = {};
    lastAnnouncedAtMs = 0.0;
}
} // namespace ZantuLook

juce::Font ZantuMixLookAndFeel::getPopupMenuFont()
{
    return ZantuLook::font (bigMenuTimer.bigMenuOpen ? bigMenuFontHeight : menuFontHeight, "Semibold");
}

void ZantuMixLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (! isSeparator && bigMenuTimer.bigMenuOpen)
        idealHeight = std::max (idealHeight, bigMenuMinItemHeight);
}

int ZantuMixLookAndFeel::getPopupMenuBorderSize()
{
    return effectiveMenuStyle() != 0 ? 6 : 2;
}

void ZantuMixLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.setColour (juce::Colour (topbarBg).withAlpha (1.0f));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (buttonBorder));
    g.fillRect (0, height - 1, width, 1);
}

void ZantuMixLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto style = effectiveMenuStyle();
    if (style == 0)
    {
        g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
        return;
    }

    const auto radius = menuCornerRadius (style);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, radius);

    const auto outline = style == 1 ? juce::Colours::white.withAlpha ((juce::uint8) 0x24)
                                    : juce::Colours::white.withAlpha ((juce::uint8) (isLightTheme() ? 178 : 76));
    g.setColour (outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (width - 1, 0), (float) std::max (height - 1, 0), radius, style == 1 ? 1.0f : 1.2f);
}

void ZantuMixLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    UnseenMenu::opened (window);
    const auto style = effectiveMenuStyle();
    if (style == 0)
        return;

    // The backdrop needs the window's native peer, which exists only after this call returns.
    const bool light = isLightTheme();
    juce::Component::SafePointer<juce::Component> safe (&window);
    juce::MessageManager::callAsync ([safe, style, light]
                                     {
        if (safe != nullptr && menuBackdropHook)
            menuBackdropHook (*safe, style, light); });
}

void ZantuMixLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    // An inactive item that names its own colour is a note that explains the menu (the learn
    // menus' key hint), not a command switched off: set a little back from the items, in its
    // colour, but read as any item is, where the framework would halve a dimmed item's ink.
    if (! isSeparator && ! isActive && textColour != nullptr)
    {
        const auto ground = findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f);
        const auto note = readableOn (textColour->withAlpha (1.0f).interpolatedWith (ground, 0.3f), ground, bodyTextContrast + 0.3);
        LookAndFeel_V4::drawPopupMenuItem (g, area, false, true, false, isTicked, hasSubMenu, text, shortcutKeyText, icon, &note);
        return;
    }
    if (effectiveMenuStyle() == 2 && ! isSeparator && isActive && isHighlighted)
    {
        g.setColour (juce::Colour (textNormal).withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle ((float) area.getX() + 2.0f, (float) area.getY() + 0.5f, (float) std::max (area.getWidth() - 4, 0), (float) std::max (area.getHeight() - 1, 0), 8.0f);
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, false, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour);
    }
    else
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour);
    }

    if (! isSeparator && isHighlighted && text.isNotEmpty())
        ZantuLook::announceMenuItem (text, shortcutKeyText, isTicked, hasSubMenu, isActive);
}
