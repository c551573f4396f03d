/*
 * Draws and measures menu rows that hold two extra click targets beside the name, and adds them to
 * a menu. Mouse movement keeps two hover flags that affect colours alone. A press works out its
 * zone afresh, raises the shared flag and runs the action at once, before the menu's own choice on
 * the mouse-up. Hit tests, painting and the ideal width share the same strip sizes, so they must
 * change together.
 */
#include "ui/controls/PresetMenuItem.h"

#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr juce::uint32 highlightFill = 0xFF5A5A62;
constexpr juce::uint32 markIdle = 0xFF909098;
constexpr juce::uint32 deleteHover = 0xFFE04040;
constexpr juce::uint32 renameHover = 0xFF70A0E0;
constexpr juce::uint32 textHighlighted = 0xFFFFFFFF;
constexpr juce::uint32 textPlain = 0xFFD8D8DC;
/** Room beside the name: the tick and the delete mark before it, padding and the pencil after. */
constexpr int idealExtraWithRename = 84, idealExtraWithoutRename = 58;
// nameRightPad covers the 44 px before the name and 6 px after it. The ideal widths leave 8 px to
// spare: a 100 px name with a pencil asks for 184, and paint() gives it 184 - 26 - 50 = 108.
constexpr int nameX = 44, nameRightPad = 50;

juce::Font rowFont()
{
    return ZantuLook::font (14.0f, "Semibold");
}
} // namespace

// The rename action is emptied here for a row that cannot be deleted, so the other methods need to
// test just onRename.
PresetMenuItem::PresetMenuItem (const juce::String& n, bool isTicked, bool canDelete, Action del, Action ren)
    : juce::PopupMenu::CustomComponent (true), name (n), ticked (isTicked), deletable (canDelete), onDelete (std::move (del)),
      onRename (canDelete ? std::move (ren) : Action())
{
}

bool PresetMenuItem::inDeleteZone (juce::Point<int> p) const
{
    return deletable && p.x >= 0 && p.x < deleteZoneWidth && p.y >= 0 && p.y < getHeight();
}

bool PresetMenuItem::inRenameZone (juce::Point<int> p) const
{
    // The range is half open: in a row 200 px wide the strip covers x 174 to 199.
    return onRename != nullptr && p.x >= getWidth() - renameZoneWidth && p.x < getWidth() && p.y >= 0 && p.y < getHeight();
}

void PresetMenuItem::mouseMove (const juce::MouseEvent& e)
{
    const bool d = inDeleteZone (e.getPosition()), r = inRenameZone (e.getPosition());
    // Movement inside one zone changes nothing on screen, so it costs no repaint.
    if (d == hoverDelete && r == hoverRename)
        return;
    hoverDelete = d;
    hoverRename = r;
    repaint();
}

void PresetMenuItem::mouseExit (const juce::MouseEvent&)
{
    if (! hoverDelete && ! hoverRename)
        return;
    hoverDelete = hoverRename = false;
    repaint();
}

void PresetMenuItem::mouseDown (const juce::MouseEvent& e)
{
    // Delete wins where the strips overlap, which happens in a row narrower than 52 px.
    const bool d = inDeleteZone (e.getPosition()), r = ! d && inRenameZone (e.getPosition());
    // Raised before the action runs, so the flag is already set for anything the action sets off.
    if ((d || r) && markPressed != nullptr)
        *markPressed = true;
    if (d && onDelete != nullptr)
        onDelete (name);
    else if (r)
        onRename (name);
}

void PresetMenuItem::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto cy = (float) getHeight() / 2.0f;
    const bool highlighted = isItemHighlighted();
    // The marks are drawn on the highlighted row alone, while the hit zones do not depend on the
    // highlight.
    if (highlighted)
    {
        g.fillAll (juce::Colour (highlightFill));
        if (deletable)
        {
            g.setColour (juce::Colour (hoverDelete ? deleteHover : markIdle));
            // The cross is centred on x 13, the middle of the 26 px delete strip; the pencil below
            // sits 13 px from the right edge in the same way.
            g.drawLine (9.5f, cy - 3.5f, 16.5f, cy + 3.5f, 1.6f);
            g.drawLine (9.5f, cy + 3.5f, 16.5f, cy - 3.5f, 1.6f);
        }
        if (onRename != nullptr)
        {
            const auto cx = w - 13.0f;
            juce::Path pencil;
            pencil.startNewSubPath (cx - 4.0f, cy + 4.0f);
            pencil.lineTo (cx - 4.5f, cy + 0.8f);
            pencil.lineTo (cx + 2.0f, cy - 5.6f);
            pencil.lineTo (cx + 5.2f, cy - 2.4f);
            pencil.lineTo (cx - 1.2f, cy + 4.2f);
            pencil.closeSubPath();
            g.setColour (juce::Colour (hoverRename ? renameHover : markIdle));
            g.strokePath (pencil, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            g.drawLine (cx + 0.4f, cy - 3.8f, cx + 3.6f, cy - 0.6f, 1.3f);
        }
    }

    // The row's own text colours are made for the dark menus; on a light menu (the Light theme)
    // a plain row takes the menu's text colour, or its name would be pale on pale.
    const auto plain = findColour (juce::PopupMenu::backgroundColourId).getPerceivedBrightness() > 0.5f
                           ? findColour (juce::PopupMenu::textColourId)
                           : juce::Colour (textPlain);
    g.setColour (highlighted ? juce::Colour (textHighlighted) : plain);
    if (ticked)
    {
        juce::Path tick;
        tick.startNewSubPath (29.0f, cy);
        tick.lineTo (32.0f, cy + 3.5f);
        tick.lineTo (38.0f, cy - 4.0f);
        g.strokePath (tick, juce::PathStrokeType (1.5f));
    }
    g.setFont (rowFont());
    // The pencil's strip stays reserved while the pencil is hidden, so the name does not shift or
    // shorten on hover.
    const int right = onRename != nullptr ? getWidth() - renameZoneWidth : getWidth();
    g.drawText (name, nameX, 0, right - nameRightPad, getHeight(), juce::Justification::centredLeft, true);
}

void PresetMenuItem::getIdealSize (int& width, int& height)
{
    // Measured in the font paint() uses and rounded up, so a fraction of a pixel does not cut the
    // name short.
    const auto textWidth = rowFont().getStringWidthFloat (name);
    width = (int) std::ceil (textWidth) + (onRename != nullptr ? idealExtraWithRename : idealExtraWithoutRename);
    height = rowHeight;
}

void addPresetMenuItem (juce::PopupMenu& menu, int itemId, const juce::String& text, bool ticked, bool withActions,
                        PresetMenuItem::Action first, PresetMenuItem::Action second, std::shared_ptr<bool> markPressed)
{
    // The menu item holds its custom component by reference count, so the row is deleted with the
    // last item that refers to it.
    auto* row = new PresetMenuItem (text, ticked, withActions, std::move (first), std::move (second));
    row->markPressed = std::move (markPressed);
    juce::PopupMenu::Item item;
    item.itemID = itemId;
    item.text = text;
    item.isTicked = ticked;
    item.customComponent = row;
    menu.addItem (std::move (item));
}

void addShowInFinderItem (juce::PopupMenu& menu, int saveId, int revealId)
{
    if (saveId != 0)
        menu.addItem (saveId, tr ("Save Preset"));
    if (revealId != 0)
        menu.addItem (revealId, tr ("Show in File Manager"));
    if (saveId != 0 || revealId != 0)
        menu.addSeparator();
}
