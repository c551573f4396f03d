/*
 * Filters a list of plug-in entries by mode and typed words, and hands the id of the picked one to
 * a callback. A change of text or mode ends in refilter, which rebuilds shown, a list of indices
 * into entries; the row methods read entries only through it. The search field keeps the keyboard
 * focus, and the panel listens to its keys to move the selection or change the mode. Picking
 * closes the surrounding popup first and runs the callback in a later message, so nothing after
 * the closing may touch the panel.
 */
#include "plugins/ui/SearchPanel.h"

#include "platform/A11y.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/Mods.h"
#include "ui/look/FocusGuard.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace PluginSearch
{
namespace
{
// The last string holds the words that find this kind by format. They are compared whole with
// lower-cased input, so they must be lower case with one space between them.
const KindStyle builtInStyle { "Default", 0xffe8963a, 56, "default built-in builtin bawaan" };
const KindStyle audioUnitStyle { "AU", 0xff5aa0e6, 44, "audio unit au" };
const KindStyle vst3Style { "VST3", 0xff6bc46b, 44, "vst3 vst" };
const KindStyle lv2Style { "LV2", 0xffc07ee0, 44, "lv2" };

// The strings are passed through tr where they are used; target completes the tooltip that starts
// with "Search in ".
struct ModeInfo
{
    const char* label;
    const char* target;
};

// Mode n searches rows of kind n (mode 0 every row).
const ModeInfo modes[] = {
    { "All", "everything" },
    { "Default", "the built-in effects" },
    { "AU", "the Audio Units" },
    { "VST3", "the VST3 plug-ins" },
};

constexpr int margin = 8, searchHeight = 30, gapAfterSearch = 8, buttonRowHeight = 26, buttonGap = 6, maxButtonWidth = 76;
constexpr int hintHeight = 18, gapBeforeList = 6, rowHeight = 42, badgeHeight = 18;

// Two spaces in a row yield an empty word between them, so callers must skip empty words.
juce::StringArray wordsOf (const juce::String& text)
{
    return juce::StringArray::fromTokens (text.toLowerCase().trim(), " ", "");
}

// Each word must be part of the name, maker or category, or equal a whole format word. For a VST3
// entry named Reverb, "vst rev" matches: "vst" is a format word and "rev" lies in the name. No
// words match every entry. The category is searched untranslated, though the row shows it
// translated.
bool matchesAll (const Entry& entry, const juce::StringArray& words)
{
    const auto haystack = (entry.name + " " + entry.maker + " " + entry.category).toLowerCase();
    const auto formatWords = juce::StringArray::fromTokens (styleOf (entry.kind).words, " ", "");
    for (const auto& word : words)
        if (word.isNotEmpty() && ! haystack.contains (word) && ! formatWords.contains (word))
            return false;
    return true;
}
} // namespace

// Kind 3 and any unlisted kind get the VST3 style. The references point to constants of this file,
// so callers may keep them.
const KindStyle& styleOf (int kind)
{
    switch (kind)
    {
        case 1:
            return builtInStyle;
        case 2:
            return audioUnitStyle;
        case 4:
            return lv2Style;
        default:
            return vst3Style;
    }
}

SearchPanel::SearchPanel (std::vector<Entry> entriesIn, int startMode, bool hideBuiltIn, std::function<void (int)> onPickIn)
    : entries (std::move (entriesIn)), onPick (std::move (onPickIn))
{
    setOpaque (false);

    searchBox.setTextToShowWhenEmpty (tr ("Search plug-ins (name, maker, category, format)"), juce::Colour (textDim));
    searchBox.setJustification (juce::Justification::centred);
    searchBox.setFont (juce::Font (14.0f));
    searchBox.setTitle (tr ("Search plug-ins"));
    searchBox.setDescription (tr ("Type to filter. Up and Down choose, Tab changes where to search, Enter picks, Escape closes."));
    searchBox.addListener (this);
    // Key listeners are asked before the field itself, which lets keyPressed take Tab and the
    // arrows from the editor.
    searchBox.addKeyListener (this);
    addAndMakeVisible (searchBox);

    // The bound must equal the number of rows in modes. LV2 entries, kind 4, have no button and
    // show up only under mode 0.
    for (int m = 0; m < 4; ++m)
    {
        // With this button left out, positions 0, 1, 2 stand for modes 0, 2, 3, so buttonModes
        // maps a position back to its mode. Only the button goes: entries of kind 1 that were
        // passed in still show in mode 0.
        if (m == 1 && hideBuiltIn)
            continue;
        auto* button = modeButtons.add (new juce::TextButton (tr (modes[m].label)));
        buttonModes.add (m);
        const auto tip = tr ("Search in ") + tr (modes[m].target);
        button->setTitle (tip);
        button->setTooltip (tip);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (textNormal).withAlpha ((juce::uint8) 0x47));
        // The lit state follows mode alone; a click on the lit button must not switch it off.
        button->setClickingTogglesState (false);
        button->onClick = [this, m]
        { setMode (m); };
        addAndMakeVisible (button);
    }

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setOpaque (false);
    addAndMakeVisible (list);

    hint.setText (tr ("Enter = pick   Up / Down = move   Tab = where to search   Esc = close"), juce::dontSendNotification);
    hint.setFont (juce::Font (11.0f));
    hint.setColour (juce::Label::textColourId, juce::Colour (textDim));
    addAndMakeVisible (hint);

    mode = startMode;
    for (int i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState (buttonModes[i] == mode, juce::dontSendNotification);
    setSize (panelWidth, panelHeight);
    refilter();
}

SearchPanel::~SearchPanel()
{
    searchBox.removeKeyListener (this);
    searchBox.removeListener (this);
    list.setModel (nullptr);
}

void SearchPanel::setMode (int newMode)
{
    mode = newMode;
    for (int i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState (buttonModes[i] == mode, juce::dontSendNotification);
    refilter();
}

void SearchPanel::refilter()
{
    const auto words = wordsOf (searchBox.getText());
    // After trimming, the first word is non-empty whenever any word is, so words[0] below can be
    // used for the prefix test.
    bool anyWord = false;
    for (const auto& word : words)
        anyWord = anyWord || word.isNotEmpty();

    // Names that start with the first typed word go ahead of the other matches. For "eq", "EQ
    // Wide" comes before "Bass EQ", although the alphabet would put it second.
    std::vector<int> front, back;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& entry = entries[(size_t) i];
        if (mode != 0 && mode != entry.kind)
            continue;
        if (! matchesAll (entry, words))
            continue;
        if (! anyWord || entry.name.toLowerCase().startsWith (words[0]))
            front.push_back (i);
        else
            back.push_back (i);
    }
    const auto byName = [this] (int a, int b)
    { return entries[(size_t) a].name.compareIgnoreCase (entries[(size_t) b].name) < 0; };
    // A stable sort keeps entries of equal name, such as one plug-in in two formats, in their
    // original order.
    std::stable_sort (front.begin(), front.end(), byName);
    std::stable_sort (back.begin(), back.end(), byName);

    shown.clearQuick();
    for (const auto i : front)
        shown.add (i);
    for (const auto i : back)
        shown.add (i);

    // The list must learn the new row count before a row is selected. Selecting the first row lets
    // Enter pick the top match at once.
    list.updateContent();
    if (shown.isEmpty())
        list.deselectAllRows();
    else
        list.selectRow (0);
    // The same row numbers may now stand for other entries, so the rows are redrawn even if count
    // and selection stayed the same.
    list.repaint();
}

void SearchPanel::textEditorTextChanged (juce::TextEditor&)
{
    refilter();
}

void SearchPanel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    pickSelected();
}

void SearchPanel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeHost();
}

void SearchPanel::parentHierarchyChanged()
{
    searchBox.grabKeyboardFocus();
    // The popup is put on the screen and made modal after its content is added; the
    // field takes the focus again once it shows, so typing starts at once, and keeps it
    // through the main window's focus coming back from the menu the popup was chosen in.
    juce::Component::SafePointer<SearchPanel> weak (this);
    juce::MessageManager::callAsync ([weak]
                                     {
        // The panel may be deleted or taken off the screen before this message runs, hence the
        // weak pointer and the showing test.
        if (weak != nullptr && weak->isShowing())
            FocusGuard::grab (weak->searchBox); });
}

// Returning true consumes the key; false leaves it to the editor, which reports Enter and Escape
// through its own listener calls.
bool SearchPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (Mods::keyBits (key.getModifiers()) != 0)
        return false;
    const auto rows = getNumRows();
    const auto selected = list.getSelectedRow();
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        const auto at = buttonModes.indexOf (mode);
        // The current mode may have no button, as mode 1 when the built-in button is hidden. Tab
        // is consumed all the same, so the focus stays in the field.
        if (at < 0)
            return true;
        // Wraps round by position: with modes 0, 2, 3 on the buttons, Tab in mode 3 gives (2 + 1)
        // % 3 = 0, mode 0.
        const auto next = (at + 1) % buttonModes.size();
        setMode (buttonModes[next]);
        A11y::announce (tr ("Search in ") + modeButtons[next]->getButtonText());
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        // Covers no selection (-1) and rows 0 and 1 in one test; Up stops at the top.
        if (rows > 0)
            list.selectRow (selected < 2 ? 0 : selected - 1);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        // Down starts at row 0 without a selection and stops at the last row: with 3 rows, row 2
        // stays 2.
        if (rows > 0)
            list.selectRow (selected < 0 ? 0 : std::min (selected + 1, rows - 1));
        return true;
    }
    return false;
}

void SearchPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    list.selectRow (row);
    pickSelected();
}

void SearchPanel::pickSelected()
{
    const auto row = list.getSelectedRow();
    // With no match nothing is selected, so Enter does nothing and the panel stays open.
    if (row < 0 || row >= getNumRows())
        return;
    const auto id = entries[(size_t) shown[row]].id;
    auto callback = onPick;
    // Closing the host may delete this panel: only locals are used from here on.
    closeHost();
    juce::MessageManager::callAsync ([callback = std::move (callback), id]
                                     {
        if (callback)
            callback (id); });
}

// A GlassPopup is closed only while it is the topmost modal component; with another one above it,
// nothing happens. Without such a parent a CallOutBox is dismissed, and with neither the call has
// no effect.
void SearchPanel::closeHost()
{
    if (auto* popup = findParentComponentOfClass<GlassPopup>())
    {
        if (juce::Component::getCurrentlyModalComponent() == popup)
            popup->exitModalState (0);
        return;
    }
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

// The dash appears only between two non-empty parts; a lone maker or category stands by itself.
juce::String SearchPanel::detailText (const Entry& entry)
{
    auto text = entry.maker;
    if (entry.category.isNotEmpty())
        text << (entry.maker.isNotEmpty() ? "   -   " : "") << tr (entry.category);
    return text;
}

void SearchPanel::resized()
{
    auto area = juce::Rectangle<int> (margin, margin, std::max (getWidth() - 2 * margin, 0), std::max (getHeight() - 2 * margin, 0));
    searchBox.setBounds (area.removeFromTop (searchHeight));
    area.removeFromTop (gapAfterSearch);
    auto buttonRow = area.removeFromTop (buttonRowHeight);
    const auto n = std::max (modeButtons.size(), 1);
    // The gaps are taken off before the width is shared. With four buttons, a 300 px row gives
    // (300 - 18) / 4 = 70 each, and a 400 px row would give 95, cut to 76.
    const auto width = std::min ((buttonRow.getWidth() - buttonGap * (n - 1)) / n, maxButtonWidth);
    for (auto* button : modeButtons)
    {
        button->setBounds (buttonRow.removeFromLeft (std::max (std::min (width, buttonRow.getWidth()), 0)));
        buttonRow.removeFromLeft (buttonGap);
    }
    // The hint takes its strip from the bottom first, so the list gets whatever height remains.
    hint.setBounds (area.removeFromBottom (hintHeight));
    area.removeFromTop (gapBeforeList);
    list.setBounds (area);
}

int SearchPanel::getNumRows()
{
    return shown.size();
}

// This is the text a screen reader speaks for the row: name, format badge, then maker and category
// if there are any.
juce::String SearchPanel::getNameForRow (int row)
{
    if (row < 0 || row >= shown.size())
        return {};
    const auto& entry = entries[(size_t) shown[row]];
    auto name = entry.name + ", " + styleOf (entry.kind).badge;
    const auto detail = detailText (entry);
    if (detail.isNotEmpty())
        name << ", " << detail;
    return name;
}

void SearchPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= shown.size())
        return;
    const auto& entry = entries[(size_t) shown[row]];
    const auto& style = styleOf (entry.kind);
    const auto b = style.badgeWidth;

    // The list is clear over the panel's toolbar colour; a selected row lays a faint tint of the
    // text colour over it. The row's texts and its kind badge read on that ground.
    auto ground = juce::Colour (topbarBg);
    if (selected)
    {
        const auto tint = juce::Colour (textNormal).withAlpha ((juce::uint8) 0x29);
        g.setColour (tint);
        g.fillRoundedRectangle (3.0f, 1.0f, (float) width - 6.0f, (float) height - 2.0f, 8.0f);
        ground = ground.overlaidWith (tint);
    }

    // The 28 is 12 px left of the text, 12 px right of the badge and 4 px between them. At width
    // 400 with a 56 px badge, the text ends at 328 and the badge starts at 332.
    const auto textWidth = std::max (width - b - 28, 0);
    g.setColour (readableOn (juce::Colour (textNormal), ground));
    g.setFont (ZantuLook::font (14.0f, "Semibold"));
    g.drawText (entry.name, 12, 4, textWidth, 18, juce::Justification::centredLeft, true);

    g.setColour (readableOn (juce::Colour (textDim), ground));
    g.setFont (juce::Font (11.0f));
    g.drawText (detailText (entry), 12, 22, textWidth, 14, juce::Justification::centredLeft, true);

    const juce::Rectangle<float> badge ((float) (width - b - 12), (float) (height - badgeHeight) / 2.0f, (float) b, (float) badgeHeight);
    g.setColour (readableOn (juce::Colour (style.colour), ground, captionTextContrast));
    g.drawRoundedRectangle (badge, 9.0f, 1.2f);
    // The badge's 10 px bold word reads as any small text does, a little above the rule for the
    // ring's shading beside its letters.
    g.setColour (readableOn (juce::Colour (style.colour), ground, bodyTextContrast + 0.2));
    g.setFont (ZantuLook::font (10.0f, "Bold"));
    g.drawText (style.badge, badge.toNearestInt(), juce::Justification::centred, true);
}
} // namespace PluginSearch
