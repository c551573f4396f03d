/*
 * Filters a fixed set of weak channel references by the typed text and serves the result as the
 * list's model. Typing runs refilter(), which rebuilds the matches and selects the first. Return
 * and a click both end in chooseSelected(), which closes the popup before it passes the strip on.
 * The arrow keys move the list from the field only once installFieldKeys() has been called. Strips
 * are looked up by row through matchAt(), which gives null for one that has been deleted.
 */
#include "ui/meters/FindChannel.h"

#include "platform/A11y.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace FindChannelUi
{
namespace
{
constexpr int inset = 6, fieldHeight = 28, gap = 4;

bool anyModifier (juce::ModifierKeys m)
{
    return m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown();
}
} // namespace

// A handler that returns true consumes the key; otherwise the editor handles it as usual.
bool Panel::Field::keyPressed (const juce::KeyPress& key)
{
    if (keyHandler != nullptr && keyHandler (key))
        return true;
    return juce::TextEditor::keyPressed (key);
}

//==================================================================================================
Panel::Panel (std::vector<ChannelStrip*> offered, std::function<void (ChannelStrip*)> choose) : onChoose (std::move (choose))
{
    // Null entries are dropped here, so a reference that is null later means a deleted strip.
    for (auto* s : offered)
        if (s != nullptr)
            candidates.emplace_back (s);
    setTitle (tr ("Find channel"));

    nameField.setTitle (tr ("Find channel"));
    nameField.setDescription (tr ("Type part of a channel name. Up and Down choose in the list, Return selects the channel, Escape closes."));
    nameField.setTextToShowWhenEmpty (tr ("Find channel"), juce::Colour (textDim));
    nameField.setFont (juce::Font (14.0f));
    nameField.addListener (this);
    nameField.onReturnKey = [this]
    { chooseSelected(); };
    nameField.onEscapeKey = [this]
    { closePopup(); };
    addAndMakeVisible (nameField);

    matchList.setModel (this);
    matchList.setRowHeight (rowHeight);
    matchList.setTitle (tr ("Channels"));
    matchList.setDescription (tr ("The channels that match. Return or a click selects one."));
    addAndMakeVisible (matchList);

    // The empty field matches every channel, so the list starts full with its first row selected
    // and Return works at once.
    refilter();
}

Panel::~Panel()
{
    nameField.removeListener (this);
    matchList.setModel (nullptr);
}

void Panel::installFieldKeys()
{
    nameField.keyHandler = [this] (const juce::KeyPress& key)
    {
        const int code = key.getKeyCode();
        // Returning false leaves the key to the editor, so Shift with an arrow still selects text.
        if ((code != juce::KeyPress::upKey && code != juce::KeyPress::downKey) || anyModifier (key.getModifiers()))
            return false;
        moveSelection (code == juce::KeyPress::upKey ? -1 : 1);
        return true;
    };
}

ChannelStrip* Panel::matchAt (int row) const
{
    return row >= 0 && row < (int) matches.size() ? matches[(size_t) row].getComponent() : nullptr;
}

void Panel::refilter()
{
    // Spaces around the text do not count: " dr " finds "Drums".
    const auto query = nameField.getText().trim();
    matches.clear();
    for (const auto& c : candidates)
        if (auto* s = c.getComponent(); s != nullptr && (query.isEmpty() || s->channel().identity().name.containsIgnoreCase (query)))
            matches.emplace_back (s);
    // The list has to learn the new row count before a row is selected, as it checks the selection
    // against the count it holds.
    matchList.updateContent();
    if (! matches.empty())
        matchList.selectRow (0);
    else
        matchList.deselectAllRows();
    // The count and the selected row can stay the same while the names differ, so the rows are
    // painted again.
    matchList.repaint();
}

void Panel::textEditorTextChanged (juce::TextEditor&)
{
    refilter();
    const int n = (int) matches.size();
    A11y::announce (juce::String (n) + (n == 1 ? tr (" channel") : tr (" channels")));
}

void Panel::moveSelection (int step)
{
    if (matches.empty())
        return;
    // No selection counts as row 0. The ends do not wrap: with three rows, Down on row 2 stays
    // there.
    const int current = juce::jmax (0, matchList.getSelectedRow());
    const int row = juce::jlimit (0, (int) matches.size() - 1, current + step);
    matchList.selectRow (row);
    if (auto* s = matchAt (row))
        A11y::announce (s->channel().identity().name);
}

void Panel::chooseSelected()
{
    if (matches.empty())
        return;
    const int row = juce::jmax (0, matchList.getSelectedRow());
    auto* strip = matchAt (row);
    if (strip == nullptr)
    {
        // Deleted while the popup was open: offered no longer.
        refilter();
        return;
    }
    // Closing may delete this panel and could take the strip with it. The callback is therefore
    // copied, the strip is held weakly and checked again, and no member is used after
    // closePopup().
    const juce::Component::SafePointer<ChannelStrip> chosen (strip);
    const auto choose = onChoose;
    closePopup();
    if (choose != nullptr && chosen != nullptr)
        choose (chosen.getComponent());
}

void Panel::closePopup()
{
    if (auto* popup = findParentComponentOfClass<GlassPopup>())
    {
        // Ends the modal state only if this popup is the current modal component, so a popup
        // already closing, or one under another modal, is left as it is.
        if (juce::Component::getCurrentlyModalComponent() == popup)
            popup->exitModalState (0);
        return;
    }
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//==================================================================================================
void Panel::parentHierarchyChanged()
{
    // The popup takes the focus when it comes to the front, after this runs: it hands it on.
    if (auto* popup = findParentComponentOfClass<GlassPopup>())
        popup->focusTarget = &nameField;
    // Keyboard focus can only be taken by a component that is on screen.
    if (isShowing())
        nameField.grabKeyboardFocus();
}

// Catches an Escape that the focused child did not use, such as when the list has the focus; in
// the field, onEscapeKey handles it.
bool Panel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! anyModifier (key.getModifiers()))
    {
        closePopup();
        return true;
    }
    return false;
}

void Panel::resized()
{
    // The limits keep sizes from going negative in a tiny panel. At 320 by 286 the field is 308 by
    // 28 and the list gets the remaining 242 px, starting at y 38.
    const int iw = juce::jmax (0, getWidth() - 2 * inset), ih = juce::jmax (0, getHeight() - 2 * inset);
    const int fh = juce::jmin (fieldHeight, ih);
    const int g = juce::jmin (gap, ih - fh);
    nameField.setBounds (inset, inset, iw, fh);
    matchList.setBounds (inset, inset + fh + g, iw, ih - fh - g);
}

juce::String Panel::getNameForRow (int row)
{
    auto* s = matchAt (row);
    return s != nullptr ? s->channel().identity().name : juce::String();
}

void Panel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    auto* s = matchAt (row);
    if (s == nullptr)
        return;
    // The selected row's tint lies over the list's fill: the name reads on the two together.
    auto ground = matchList.findColour (juce::ListBox::backgroundColourId).withAlpha (1.0f);
    if (selected)
    {
        const auto tint = juce::Colour (::selection).withAlpha ((juce::uint8) 0x99);
        g.fillAll (tint);
        ground = ground.overlaidWith (tint);
    }
    g.setColour (readableOn (juce::Colour (textBright), ground));
    g.setFont (juce::Font (14.0f));
    g.drawText (s->channel().identity().name, 10, 0, w - 20, h, juce::Justification::centredLeft, true);
}

void Panel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= (int) matches.size())
        return;
    // Selected first, because chooseSelected() goes by the list's selection and not by the clicked
    // row.
    matchList.selectRow (row);
    chooseSelected();
}
} // namespace FindChannelUi
