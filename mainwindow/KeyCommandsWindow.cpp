/*
 * Shows the key commands and learned keys as a searchable list in which a key can be set, removed
 * or reset. Content is the list's model: rebuild() makes the rows from the catalogue, the learned
 * keys and the search text, and the painting, clicking and naming methods work on those rows by
 * index. captureRow is the shared state: -1 normally, otherwise the row that waits for new keys,
 * while Box passes each key press to captureKey before the list handles it. Changes are stored
 * through setCommandKey and end in finishChange, which calls onChanged and refreshes the view.
 * Window owns Content and passes close requests on to its owner.
 */
#include "mainwindow/KeyCommandsWindow.h"

#include "control/LearnActions.h"
#include "control/LearnHost.h"
#include "mainwindow/KeyBindings.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/UnseenMenu.h"
#include "ui/look/text/Translation.h"

namespace KeyCommandsUi
{
namespace
{
constexpr int highPriority = 90;
constexpr int margin = 10, gap = 8, searchHeight = 28, bottomRowHeight = 30, buttonWidth = 90;
// The offsets named Right run from the row's right edge to the left side of the item. In a row 600
// wide the key box spans 370 to 540 and the cross 556 to 566.
constexpr int nameX = 12, nameRightSpace = 260, badgeRight = 310, badgeWidth = 70;
constexpr int keyBoxRight = 230, keyBoxWidth = 170, keyBoxTop = 3, keyBoxHeight = 22;
constexpr int removeRight = 44, removeSize = 10;
const char* const noKeyText = "- none -";

juce::Colour colour (juce::uint32 argb) { return juce::Colour (argb); }

/** Every entry the window can list: the catalogue, then the learned keys. */
std::vector<Content::Row> allEntries (const std::vector<KeyCommands::Learned>& learned)
{
    // Refreshed first, because the reserve below reads the catalogue's size as well as the loop
    // its rows.
    LearnActions::rebuild();
    std::vector<Content::Row> entries;
    entries.reserve (LearnActions::catalogue.size() + learned.size());
    for (const auto& row : LearnActions::catalogue)
        entries.push_back ({ juce::String::fromUTF8 (row.id), juce::String::fromUTF8 (row.category), juce::String::fromUTF8 (row.name), {}, row.nameTranslated });
    // The prefix is the one setCommandKey strips again, so these ids can be handed to it as they
    // are. The final true marks the name as ready to show, so it isn't translated.
    for (const auto& entry : learned)
        entries.push_back ({ "learn:" + entry.id, "Learned keys", entry.name, {}, true });
    return entries;
}

bool hasModifier (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}
} // namespace

juce::String Content::Row::shownName() const
{
    return nameShownAsIs ? name : tr (name);
}

juce::String keyIconText (const juce::String& keyText)
{
    // The placeholder is also what the search sees for an entry without a key.
    if (keyText.isEmpty())
        return noKeyText;
    return juce::KeyPress::createFromDescription (keyText).getTextDescriptionWithIcons();
}

//==================================================================================================
Content::Box::Box (Content& o) : juce::ListBox ({}, &o), owner (o) {}

bool Content::Box::keyPressed (const juce::KeyPress& key)
{
    // The capture comes first, so that Return, Delete or an arrow key can itself become a
    // shortcut. When captureKey returns false the list handles the key as usual.
    return owner.captureKey (key) || juce::ListBox::keyPressed (key);
}

//==================================================================================================
Content::Content()
{
    setTitle (tr ("Key Commands"));

    search.setTextToShowWhenEmpty (tr ("Search command or key"), colour (textDim));
    search.setJustification (juce::Justification::centred);
    search.setTitle (tr ("Search commands"));
    search.setDescription (tr ("Type part of a command name, a category or a key to filter the list. Escape closes the window."));
    search.addListener (this);
    addAndMakeVisible (search);

    // The list must exist before rebuild() and setSize() below: updateStatus() and resized() both
    // use it without a null check.
    list = std::make_unique<Box> (*this);
    list->setRowHeight (rowHeight);
    list->setTitle (tr ("Commands"));
    list->setDescription (tr ("Up and Down choose a command. Return = set a new key (then press the keys, Escape cancels), Delete = "
                              "remove the key. Escape closes the window."));
    addAndMakeVisible (*list);

    status.setFont (juce::Font (12.0f));
    status.setColour (juce::Label::textColourId, colour (textDim));
    // Keeps long messages at their normal letter width and not squeezed to fit.
    status.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (status);

    resetAllButton.setButtonText (tr ("Reset All"));
    resetAllButton.setDescription (tr ("Puts every command back to its default key."));
    resetAllButton.onClick = [this]
    { resetAll(); };
    addAndMakeVisible (resetAllButton);

    closeButton.setButtonText (tr ("Close"));
    closeButton.setDescription (tr ("Closes the Key Commands window. The keys are saved already."));
    closeButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };
    addAndMakeVisible (closeButton);

    captureRow = -1;
    rebuild();
    setSize (width, height);
}

Content::~Content()
{
    search.removeListener (this);
}

const Content::Row* Content::commandRow (int row) const
{
    // Gives null for -1, for an index out of range and for a heading, so callers can pass
    // captureRow or a clicked row unchecked. The pointer refers into rows and is good only until
    // the next rebuild().
    if (row < 0 || row >= (int) rows.size() || rows[(size_t) row].isHeading())
        return nullptr;
    return &rows[(size_t) row];
}

void Content::rebuild()
{
    rows.clear();
    // Row indices change with the filter, so a capture that is under way would end up on another
    // command.
    captureRow = -1;
    const auto filter = search.getText().trim().toLowerCase();

    // A copy of the host's list, which updateStatus() and captureKey() go on using until the next
    // rebuild().
    learnedEntries = LearnHost::current().learnedListHook();

    const juce::String* previousCategory = nullptr;
    const auto entries = allEntries (learnedEntries);
    for (const auto& entry : entries)
    {
        if (filter.isNotEmpty())
        {
            // The name and category are tried both as stored and as translated, and the key as it
            // is shown. Typing "none" therefore finds the entries without a key, through the text
            // "- none -".
            const juce::String candidates[] = { entry.name, entry.shownName(), entry.category, tr (entry.category),
                                                keyIconText (LearnActions::keyTextFor (entry.id)) };
            if (std::none_of (std::begin (candidates), std::end (candidates), [&filter] (const juce::String& c)
                              { return c.toLowerCase().contains (filter); }))
                continue;
        }
        // A heading is added only when a row that passed the filter starts a new category, so a
        // category without matches shows none. The entries of one category must stand together, or
        // its heading would appear again.
        if (previousCategory == nullptr || *previousCategory != entry.category)
            rows.push_back ({ {}, entry.category, {}, tr (entry.category) });
        rows.push_back (entry);
        // This points into entries, which stays unchanged until the method returns.
        previousCategory = &entry.category;
    }
    updateStatus();
}

void Content::updateStatus()
{
    juce::String conflictKey;
    bool conflict = false;
    // Looks through all entries and not just the filtered rows, so a conflict hidden by the search
    // is still reported. The first one found is named.
    for (const auto& entry : allEntries (learnedEntries))
        if (hasKeyConflict (entry.id))
        {
            conflict = true;
            conflictKey = keyIconText (LearnActions::keyTextFor (entry.id));
            break;
        }

    // During a capture the text is left alone, so the prompt set by startCapture() stays.
    if (captureRow < 0)
        status.setText (conflict ? tr ("Conflict: \"") + conflictKey + tr ("\" is used by more than one command.")
                                 : tr ("Click a key (or press Return on a row), then press the new keys."),
                        juce::dontSendNotification);
    // The status line sits on the window's glass panel; the mute red of a conflict is kept readable there.
    status.setColour (juce::Label::textColourId, captureRow < 0 && conflict ? readableOnGlass (colour (muteRed), bodyTextContrast) : colour (textDim));
    list->updateContent();
    // A key can change while the number of rows stays the same, so the rows are painted again as
    // well.
    list->repaint();
}

juce::String Content::describeKey (const juce::String& id)
{
    const auto keyText = LearnActions::keyTextFor (id);
    return keyText.isEmpty() ? juce::String ("no key") : keyIconText (keyText);
}

// Decides whether a row is marked as changed. A learned key never is, and a pad counts as changed
// as soon as it has a key. For other ids the presence of an override is enough, because
// setCommandKey erases one that equals the default.
bool Content::hasDefaultKey (const juce::String& id)
{
    if (id.startsWith ("learn:"))
        return true;
    if (id.startsWith ("pad."))
        return LearnActions::keyTextFor (id).isEmpty();
    return KeyCommands::keyOverrides.count (id) == 0;
}

//==================================================================================================
void Content::startCapture (int row)
{
    const auto* entry = commandRow (row);
    if (entry == nullptr)
        return;
    // Set before updateStatus(), which would otherwise overwrite the prompt with the idle text.
    captureRow = row;
    const auto name = entry->shownName();
    status.setText (tr ("Press the new keys for \"") + name + tr ("\" (Esc = cancel)."), juce::dontSendNotification);
    // Key presses reach captureKey() through the list, so the list needs the focus even when the
    // capture began with a click.
    list->grabKeyboardFocus();
    updateStatus();
    A11y::announce (tr ("Press the new keys for ") + name + tr (". Escape cancels."), highPriority);
}

// Returns true when the press has been used up, and false when no row is waiting or the key is
// Tab. Outside a capture it does nothing else, so it can be called for each key press.
bool Content::captureKey (const juce::KeyPress& key)
{
    const auto* entry = commandRow (captureRow);
    if (entry == nullptr)
    {
        captureRow = -1;
        return false;
    }
    // Copied, because finishChange() may rebuild rows and leave entry dangling before the
    // announcement is made.
    const auto id = entry->id;
    const auto name = entry->shownName();
    const auto endCapture = [this]
    {
        captureRow = -1;
        updateStatus();
    };

    // Only a plain Escape cancels; with a modifier it goes on below like any other key.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! hasModifier (key))
    {
        endCapture();
        A11y::announce (tr ("Cancelled. ") + name + tr (" keeps ") + describeKey (id) + ".");
        return true;
    }
    // Tab ends the capture and is passed on, so keyboard users can still leave the list.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        endCapture();
        return false;
    }
    if (id.startsWith ("pad.") && hasModifier (key))
    {
        endCapture();
        A11y::announce (tr ("A pad key is a single key without Shift, Command, Control or Option. ") + name + tr (" keeps ")
                        + keyIconText (LearnActions::keyTextFor (id)) + ".");
        return true;
    }

    // Another entry with the same key, the catalogue first.
    juce::String otherId, otherName;
    // The entry's own id is skipped, so pressing the key it already has stores it again without a
    // question.
    for (const auto& other : allEntries (learnedEntries))
        if (other.id != id && keyTextMatches (LearnActions::keyTextFor (other.id), key))
        {
            otherId = other.id;
            otherName = other.shownName();
            break;
        }

    // Control with a letter arrives as a control character: store the letter with Control.
    auto stored = key;
    // Control+S may come in as code 19; it is stored as code 83 with the same modifiers, so its
    // text names the letter.
    if (const int code = controlLetterKeyCode (key); code != key.getKeyCode())
        stored = juce::KeyPress (code, key.getModifiers(), 0);
    const auto keyText = stored.getTextDescription();
    const auto shownKey = keyIconText (keyText);
    // The capture ends before anything is stored or asked, so keys pressed while the question is
    // open don't land here again.
    captureRow = -1;

    if (otherId.isEmpty())
    {
        const bool done = setCommandKey (id, keyText);
        finishChange();
        A11y::announce (done ? name + tr (" is now ") + shownKey + "." : name + tr (": the key could not be set."));
        return true;
    }

    updateStatus();
    // The answer comes after this method has returned, and the window may be closed by then. The
    // callback therefore holds copies of the texts and a pointer that turns null with the
    // component.
    juce::Component::SafePointer<Content> safe (this);
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (tr ("Shortcut already used"))
                                             .withMessage (tr ("The key ") + shownKey + tr (" is already used by \"") + otherName
                                                           + tr ("\".\nReplace it with \"") + name + "\"?")
                                             .withButton (tr ("Replace"))
                                             .withButton (tr ("Cancel")),
                                         [safe, id, name, otherId, keyText, shownKey] (int result)
                                         {
                                             if (safe == nullptr)
                                                 return;
                                             // Only result 1 replaces; any other result leaves
                                             // both keys as they were.
                                             if (result != 1)
                                             {
                                                 A11y::announce (tr ("Cancelled. ") + name + tr (" keeps ")
                                                                     + keyIconText (LearnActions::keyTextFor (id)) + ".",
                                                                 highPriority);
                                                 return;
                                             }
                                             // The other entry loses its key first, so the two
                                             // don't hold it at the same time.
                                             setCommandKey (otherId, {});
                                             const bool done = setCommandKey (id, keyText);
                                             safe->finishChange();
                                             A11y::announce (done ? name + tr (" is now ") + shownKey + tr (". The other command has no key.")
                                                                  : name + tr (": the key could not be set."),
                                                             highPriority);
                                         });
    return true;
}

void Content::removeKey (int row)
{
    const auto* entry = commandRow (row);
    if (entry == nullptr)
        return;
    // Copied before finishChange(), which may rebuild rows and with them the entry.
    const auto name = entry->shownName();
    const bool done = setCommandKey (entry->id, {});
    finishChange();
    A11y::announce (done ? name + tr (": key removed.") : name + tr (": the key could not be set."));
}

void Content::resetAll()
{
    juce::Component::SafePointer<Content> safe (this);
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (tr ("Reset all keys"))
                                             .withMessage (tr ("Put every command back to its default key? Keys you changed are lost."))
                                             .withButton (tr ("Reset"))
                                             .withButton (tr ("Cancel")),
                                         [safe] (int result)
                                         {
                                             if (safe == nullptr)
                                                 return;
                                             if (result != 1)
                                             {
                                                 A11y::announce (tr ("Cancelled. The keys are unchanged."));
                                                 return;
                                             }
                                             KeyCommands::keyOverrides.clear();
                                             // Ended by hand, because finishChange() doesn't
                                             // always go through rebuild(), and updateStatus()
                                             // keeps a running capture.
                                             safe->captureRow = -1;
                                             safe->finishChange();
                                             A11y::announce (tr ("All keys are back to their defaults."));
                                         });
}

void Content::finishChange()
{
    // The owner is told before the view is refreshed, so the rows show the state after it has
    // reacted.
    if (onChanged != nullptr)
        onChanged();
    // With learned keys in the list, the change may have altered or removed one of them, so the
    // list is fetched again. Without any, the present rows are kept and only their keys and the
    // status line are redrawn.
    if (learnedEntries.empty())
        updateStatus();
    else
        rebuild();
}

//==================================================================================================
void Content::paint (juce::Graphics& g)
{
    g.fillAll (colour (stripAreaBg));
    fillGlassPanel (g, getLocalBounds().reduced (4), 7.0f);
}

bool Content::keyPressed (const juce::KeyPress& key)
{
    // Escape during a capture belongs to captureKey(), so it closes the window only when no row is
    // waiting.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! hasModifier (key) && captureRow < 0)
    {
        // Meant for a menu the user asked for and never saw, not for the window behind it.
        if (! UnseenMenu::takesEscape() && onClose != nullptr)
            onClose();
        // Escape counts as used even when a menu took it or no onClose is set.
        return true;
    }
    return false;
}

void Content::resized()
{
    // Each strip is limited to the space that is left, so a very small window gives empty bounds
    // and not negative ones. At a height of 300 the list gets 300 - 20 - 28 - 8 - 30 - 8 = 206
    // pixels.
    auto area = getLocalBounds().reduced (margin);
    search.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), searchHeight)));
    area.removeFromTop (juce::jmin (area.getHeight(), gap));

    auto bottom = area.removeFromBottom (juce::jmin (area.getHeight(), bottomRowHeight));
    closeButton.setBounds (bottom.removeFromRight (juce::jmin (bottom.getWidth(), buttonWidth)));
    bottom.removeFromRight (juce::jmin (bottom.getWidth(), gap));
    resetAllButton.setBounds (bottom.removeFromRight (juce::jmin (bottom.getWidth(), buttonWidth)));
    // The status line takes what the two buttons leave, so it must be placed after them.
    status.setBounds (bottom);

    area.removeFromBottom (juce::jmin (area.getHeight(), gap));
    list->setBounds (area);
}

int Content::getNumRows()
{
    return (int) rows.size();
}

juce::String Content::getNameForRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& r = rows[(size_t) row];
    if (r.isHeading())
        return r.heading + tr (" commands");
    // Puts into words what the row shows by colour and badge: the key or the waiting capture, then
    // a conflict, then a change.
    auto text = r.shownName() + ", " + (row == captureRow ? juce::String ("press the new keys") : describeKey (r.id));
    if (hasKeyConflict (r.id))
        text += tr (", conflict");
    if (! hasDefaultKey (r.id))
        text += ", changed";
    return text;
}

void Content::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    if (r.isHeading())
    {
        g.fillAll (colour (topbarBg));
        g.setColour (colour (textDim));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (r.heading.toUpperCase(), 10, 0, w - 20, h, juce::Justification::centredLeft, false);
        return;
    }

    // The row's texts read on its ground: the hover colour when selected (a theme's light text
    // on its steel hover), the list's own fill otherwise.
    const auto ground = selected ? colour (buttonHover) : list->findColour (juce::ListBox::backgroundColourId).withAlpha (1.0f);
    if (selected)
        g.fillAll (ground);
    g.setFont (juce::Font (13.0f));
    g.setColour (readableOn (colour (textNormal), ground));
    g.drawText (r.shownName(), nameX, 0, w - nameRightSpace, h, juce::Justification::centredLeft, true);

    if (! hasDefaultKey (r.id))
    {
        g.setFont (juce::Font (10.0f));
        g.setColour (readableOn (colour (accentBlue), ground));
        g.drawText (tr ("changed"), w - badgeRight, 0, badgeWidth, h, juce::Justification::centredRight, false);
    }

    const auto keyText = LearnActions::keyTextFor (r.id);
    const bool capturing = row == captureRow;
    const bool conflict = hasKeyConflict (r.id);
    const juce::Rectangle<float> box ((float) (w - keyBoxRight), (float) keyBoxTop, (float) keyBoxWidth, (float) keyBoxHeight);
    g.setColour (colour (meterBg));
    g.fillRoundedRectangle (box, 4.0f);
    // A waiting capture hides a conflict, and a conflict hides the normal border.
    g.setColour (colour (capturing ? accentBlue : conflict ? muteRed
                                                           : buttonBorder));
    // Drawn half a pixel inside the box, so that the one pixel line falls within it.
    g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);

    g.setFont (juce::Font (12.0f));
    if (capturing)
    {
        g.setColour (readableOn (colour (accentBlue), colour (meterBg)));
        g.drawText (tr ("Press keys"), box, juce::Justification::centred, false);
    }
    else
    {
        // The box is the meter well, dark on most themes but not on all: its text is kept
        // readable on it (a light theme's dark text would vanish into a dark well), a little
        // above the rule, as the 12 px letters' thin strokes show less than their ink.
        g.setColour (readableOn (colour (conflict ? muteRed : keyText.isEmpty() ? textDim
                                                                                : textNormal),
                                 colour (meterBg), bodyTextContrast + 0.3));
        g.drawText (keyIconText (keyText), box, juce::Justification::centred, true);
    }

    // The cross appears only when there is a key to remove. It covers 10 by 10 pixels, from y 9 to
    // 19.
    if (keyText.isNotEmpty())
    {
        g.setColour (colour (textDim));
        const auto left = (float) (w - removeRight), top = 9.0f;
        g.drawLine (left, top, left + removeSize, top + removeSize, 1.0f);
        g.drawLine (left, top + removeSize, left + removeSize, top, 1.0f);
    }
}

void Content::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (commandRow (row) == nullptr)
        return;
    // The zones below are counted from the right like the painted ones, so they must change
    // together with the constants used in paintListBoxItem().
    const int w = list->getVisibleRowWidth();
    const auto x = e.x, y = e.y;
    // The key box is painted from y 3 with a height of 22, so its pixel rows are 3 to 24.
    if (y < 3 || y > 24)
        return;
    // The zone for removing is wider than the cross: in a row 600 wide it takes x 550 to 571,
    // while the cross is drawn from 556 to 566. Clicks between 540 and 549 do nothing, which keeps
    // the two actions apart.
    if (x >= w - 50 && x < w - 28)
        removeKey (row);
    else if (x >= w - keyBoxRight && x < w - 60)
        startCapture (row);
}

// Reached from the list's own key handling, so not while a capture is running: captureKey() takes
// Return first.
void Content::returnKeyPressed (int row)
{
    if (commandRow (row) != nullptr)
        startCapture (row);
}

void Content::deleteKeyPressed (int row)
{
    // Headings and rows out of range are turned away in removeKey().
    removeKey (row);
}

void Content::textEditorTextChanged (juce::TextEditor&)
{
    // Each edit of the search text builds the rows anew and so also ends a running capture.
    rebuild();
}

void Content::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The search box handles Escape itself while it has the focus, so closing is wired here as
    // well as in keyPressed().
    if (onClose != nullptr)
        onClose();
}

//==================================================================================================
Window::Window() : juce::DocumentWindow (tr ("Key Commands"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    auto owned = std::make_unique<Content>();
    content = owned.get();
    // The Close button and Escape take the same way out as the title bar's button.
    content->onClose = [this]
    { closeButtonPressed(); };
    // The window takes ownership here, so content is only a borrowed pointer that lasts as long as
    // the window's content does. The true fits the window to the size Content gave itself.
    setContentOwned (owned.release(), true);
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    setResizable (true, false);
    setResizeLimits (520, 300, 1200, 1000);
}

void Window::closeButtonPressed()
{
    // The window neither hides nor deletes itself; without a handler it stays open.
    if (onCloseRequest != nullptr)
        onCloseRequest();
}
} // namespace KeyCommandsUi
