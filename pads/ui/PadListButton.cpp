/*
 * Paints one pad's row and turns mouse, key, file-drop and accessibility input into callbacks that
 * carry the row's pad index. The pad itself lives in the shared SamplePads and is looked up by
 * that index each time, so the row keeps no copy of its name, colour or sample. Sounding a loaded
 * pad is the one thing done here directly, by setting its trigger to 1. A press on the grip raises
 * handleDrag, which mouseDrag and mouseUp need before they report anything; hover and fileOver are
 * likewise kept by the event handlers and read by paint.
 */
#include "pads/ui/PadListButton.h"

#include "pads/PadPalette.h"
#include "pads/ui/PadCell.h"
#include "ui/look/Cursors.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace
{
// The label starts at 34, the first pixel right of the grip (handleRight is 33), and ends at 64,
// two pixels before the name.
constexpr int labelX = 34, labelWidth = 30, nameX = 66, nameRightMargin = 8;

/** Each component c becomes 255 - f * (255 - c); alpha kept. */
juce::Colour towardsWhite (juce::Colour c, float f)
{
    // With f = 0.8 a component of 100 becomes 255 - 0.8 * 155 = 131; f = 1 changes nothing and f =
    // 0 gives white. The limit comes before the cast, so an f outside that range cannot wrap the
    // byte.
    const auto lift = [f] (juce::uint8 v)
    { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - f * (255.0f - (float) v))); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

/** Each component times f; alpha kept. */
juce::Colour scaled (juce::Colour c, float f)
{
    // With f = 0.8 a component of 100 becomes 80.
    const auto down = [f] (juce::uint8 v)
    { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) v * f)); };
    return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), c.getAlpha());
}

// Both actions hold the row by reference, which works because a JUCE component owns its
// accessibility handler.
class RowAccessibility : public juce::AccessibilityHandler
{
public:
    explicit RowAccessibility (PadListButton& row)
        : juce::AccessibilityHandler (row, juce::AccessibilityRole::button,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&row]
                                                      {
                                                          // Sounds the pad without calling onPress, so this
                                                          // action plays but does not report a press as a
                                                          // click or the Return key does. An empty pad stays
                                                          // untouched.
                                                          auto& pad = row.pads.pads[(size_t) row.index];
                                                          if (pad.sample.load() != nullptr)
                                                              pad.trigger.exchange (1.0f); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&row]
                                                      {
                                                          if (row.onMenu)
                                                              row.onMenu (row.index); }))
    {
    }
};
} // namespace

PadListButton::PadListButton (SamplePads& p, int i) : pads (p), index (i)
{
    // The row can be focused and then answers keys, but a click leaves the focus where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

PadListButton::~PadListButton() = default;

void PadListButton::updateAccessibleText()
{
    const auto& pad = pads.pads[(size_t) index];
    const bool hasSample = pad.sample.load() != nullptr;
    // A loaded pad labelled A1 and named Kick reads "Pad A1, Kick"; without a sample the name is
    // left out, whatever it holds.
    const auto title = tr ("Pad ") + padLabel (index) + (hasSample ? ", " + pad.name : tr (", empty"));
    juce::String description;
    if (pad.key != 0)
        description << tr ("Key ") << juce::KeyPress (pad.key).getTextDescription() << ". ";
    if (playing)
        description << tr ("Playing. ");
    if (recordSelected)
        description << tr ("Selected for recording. ");
    description << (hasSample ? tr ("Press to play, right-click for the menu.") : tr ("Drop a sample file here, or right-click to load one."));
    if (title != getTitle() || description != getDescription())
    {
        setTitle (title);
        setDescription (description);
    }
    // Repaints even if the texts are the same, since moving and learningKey change the drawing but
    // not the words.
    repaint();
}

void PadListButton::play()
{
    auto& pad = pads.pads[(size_t) index];
    if (pad.sample.load() != nullptr)
        pad.trigger.exchange (1.0f);
}

void PadListButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PadListButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PadListButton::mouseDown (const juce::MouseEvent& e)
{
    // Only the right button opens the menu: Control with the left button is the Command
    // click that adds a pad to the selection or takes it out.
    if (e.mods.isRightButtonDown())
    {
        if (onMenu)
            onMenu (index);
        // Leaves before lastMods and handleDrag are touched, so a right press on the grip never
        // starts a move.
        return;
    }
    // Stored ahead of onPress, which passes only the index; its receiver can read the modifiers
    // from here.
    lastMods = e.mods.getRawFlags();
    if (e.x > handleRight)
    {
        if (onPress)
            onPress (index);
        play();
        return;
    }
    if (onHandleDown)
        onHandleDown (index, e.mods);
    handleDrag = true;
    setMouseCursor (ZantuLook::draggingHandCursor());
    repaint();
}

void PadListButton::mouseDrag (const juce::MouseEvent& e)
{
    // Screen coordinates, because the pointer may by now be over another row.
    if (handleDrag && onDragMove)
        onDragMove (index, e.getScreenPosition());
}

void PadListButton::mouseUp (const juce::MouseEvent& e)
{
    if (! handleDrag)
        return;
    // The row's own state is settled before onDragEnd runs. A press and release on the grip
    // without any movement gets here too, so the receiver must expect an end with no onDragMove
    // before it.
    handleDrag = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
    if (onDragEnd)
        onDragEnd (index, e.getScreenPosition());
}

void PadListButton::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto& pad = pads.pads[(size_t) index];
    const bool hasSample = pad.sample.load() != nullptr;
    const auto padColour = juce::Colour (padPalette()[(size_t) padColourIndex (index, pad.colour)].argb);

    // The row lies on the dock's strip-area colour, lightened while it plays, is chosen for a
    // recording or is under the mouse.
    auto ground = juce::Colour (stripAreaBg).withAlpha ((juce::uint8) 0xFF);
    // The tints do not add up: playing wins over recordSelected, and that over hover. ground
    // follows the tint, because readableOn below needs the colour that really lies behind the
    // text.
    if (playing || recordSelected || hover)
    {
        const auto tint = juce::Colours::white.withAlpha ((juce::uint8) (playing ? 0x1A : recordSelected ? 0x12
                                                                                                         : 0x0B));
        g.setColour (tint);
        g.fillRect (getLocalBounds());
        ground = ground.overlaidWith (tint);
    }

    g.setColour (hasSample ? padColour : towardsWhite (juce::Colour (sectionBorder), 0.8f));
    g.fillRoundedRectangle (0.0f, 6.0f, 4.0f, (float) (h - 12), 1.5f);

    // The texts keep the theme's colours where they read on the row and are moved where they do
    // not (a mid-grey theme's light text on a lightened row).
    g.setColour (readableOn (juce::Colour (textDim), ground));
    g.setFont (juce::Font (13.0f));
    g.drawText (padLabel (index), labelX, 0, labelWidth, h, juce::Justification::centredLeft, true);

    g.setFont (juce::Font (14.0f));
    if (hasSample)
    {
        g.setColour (readableOn (juce::Colour (textNormal).withAlpha ((juce::uint8) 0xFF), ground));
        g.drawText (pad.name, nameX, 0, w - nameX - nameRightMargin, h, juce::Justification::centredLeft, true);
    }
    else
    {
        // Quieter than a pad's name, yet read as a word: the theme's dim text, moved until it reads
        // on the row.
        g.setColour (readableOn (juce::Colour (textDim).withAlpha ((juce::uint8) 0xFF), ground));
        g.drawText (tr ("Empty"), nameX, 0, w - nameX - nameRightMargin, h, juce::Justification::centredLeft, true);
    }

    g.setColour (juce::Colour (textDim).withAlpha ((juce::uint8) (handleDrag ? 0xFF : hover ? 0xF2
                                                                                            : 0x99)));
    const float mid = (float) h / 2.0f;
    // Three bars, each 2 high, centred on the row: at height 38 they start at 13, 18 and 23.
    for (float dy : { -6.0f, -1.0f, 4.0f })
        g.fillRoundedRectangle (10.0f, mid + dy, 12.0f, 2.0f, 1.0f);

    // The veil dims what is drawn so far; the separator, level bar and focus frame come later and
    // keep their full strength.
    if (moving)
    {
        g.setColour (scaled (juce::Colour (bodyBg), 0.8f).withAlpha ((juce::uint8) 0xA6));
        g.fillRect (getLocalBounds());
    }

    g.setColour (juce::Colour (separator));
    g.fillRect (0, h - 1, w, 1);
    // Closes a bank of 16 with a thicker line, below pads 15, 31 and 47, but not below the last
    // pad of the kit.
    if (index % 16 == 15 && index < SamplePads::numPads - 1)
    {
        g.setColour (juce::Colour (textDim));
        g.fillRect (0, h - 2, w, 2);
    }

    if (playing)
    {
        // A silent peak still gives 0.08 of the width, 0.5 gives 0.68, and from about 0.77 the bar
        // is full. Relaxed order is enough for a value that is only displayed.
        const float level = juce::jlimit (0.0f, 1.0f, 1.2f * pad.peak.load (std::memory_order_relaxed) + 0.08f);
        g.setColour (towardsWhite (padColour, 1.0f / 1.2f));
        g.fillRect (0.0f, (float) (h - 2), (float) w * level, 2.0f);
    }

    if (hasKeyboardFocus (false) || learningKey)
    {
        g.setColour (juce::Colour (accentBlue));
        g.drawRect (1, 1, std::max (0, w - 2), std::max (0, h - 2), 2);
    }

    if (fileOver)
    {
        g.setColour (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x40));
        g.fillRect (getLocalBounds());
    }
}

bool PadListButton::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Keys with a modifier are passed on, so that shortcuts can reach the parent components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        if (onPress)
            onPress (index);
        play();
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // The step is not limited here: Up on pad 0 reports (0, -1), and the receiver has to deal
        // with the ends of the list.
        if (onArrow)
            onArrow (index, code == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> PadListButton::createAccessibilityHandler()
{
    return std::make_unique<RowAccessibility> (*this);
}

bool PadListButton::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return holdsPadFiles (paths);
}

void PadListButton::filesDropped (const juce::StringArray& paths, int, int)
{
    // Folders take precedence: if the drop holds one, only the folders are reported and onFiles is
    // not called.
    const auto folders = collectFolders (paths);
    // Cleared here as well as in fileDragExit, since a drop ends the hover without an exit call.
    fileOver = false;
    if (! folders.isEmpty())
    {
        if (onFolders)
            onFolders (index, folders);
    }
    else if (onFiles)
        onFiles (index, collectAudioFiles (paths));
    repaint();
}

void PadListButton::fileDragEnter (const juce::StringArray&, int, int)
{
    fileOver = true;
    repaint();
}

void PadListButton::fileDragExit (const juce::StringArray&)
{
    fileOver = false;
    repaint();
}
