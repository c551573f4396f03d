/*
 * Shows a fixed list of ports as a two-column table and writes each custom name to IoNames as it
 * is typed. paintCell() draws the default names and the device headers, while
 * refreshComponentForCell() supplies an editable field for the name column of port rows. The
 * fields are reused between rows, so each carries the kind and number of the port it currently
 * stands for. No names are kept here: after a reset, a change of the follow switch or a pair's
 * rename, updateContent() makes the visible fields read IoNames again.
 */
#include "hardware/ui/PortTable.h"

#include "ui/look/DialogUtil.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace HardwareUi
{
namespace
{
// Column ids must not be 0. The columns can be dragged into another order, so cells are told apart
// by id, not by position.
constexpr int portColumn = 1;
constexpr int nameColumn = 2;
constexpr int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                            | juce::TableHeaderComponent::appearsOnColumnMenu;
const juce::Colour rowFill (0xff333338);
const juce::Colour headerFill (0xff2a2a2e);

bool isPair (int kind) { return kind == IoNames::InPair || kind == IoNames::OutPair; }

// Clamps before the cast, so a number outside 0 to 5 becomes the nearest kind rather than an
// invalid enum value.
IoNames::Kind kindOf (int kind) { return (IoNames::Kind) juce::jlimit (0, 5, kind); }
} // namespace

// Channels and pairs are numbered from 1 across all devices of a direction. With firstChannel 2
// and channelCount 3 the header reads "In 3 - 5", followed by channels 3, 4 and 5 and then pairs 2
// and 3.
void addDeviceRows (std::vector<PortRow>& rows, const juce::String& deviceName, int firstChannel, int channelCount, bool isInput)
{
    if (channelCount <= 0)
        return;
    const int last = firstChannel + channelCount;
    const juce::String prefix = isInput ? juce::String ("In ") : tr ("Out ");
    PortRow header;
    header.kind = IoNames::Bus;
    header.title = deviceName;
    header.isHeader = true;
    header.detail = prefix + juce::String (firstChannel + 1) + " - " + juce::String (last);
    rows.push_back (header);
    for (int n = firstChannel + 1; n <= last; ++n)
        rows.push_back ({ isInput ? IoNames::InMono : IoNames::OutMono, n, {}, false, {} });
    // Rounds outwards to take in half-owned pairs. A device with channels 4 and 5 gets pairs 2
    // (3/4) and 3 (5/6), so a pair that straddles two devices is listed under both.
    for (int n = (firstChannel + 2) / 2; n <= (last + 1) / 2; ++n)
        rows.push_back ({ isInput ? IoNames::InPair : IoNames::OutPair, n, {}, false, {} });
}

NameCell::NameCell() = default;

PortTable::PortTable (std::vector<PortRow> rowsToShow, bool withFollowSwitch)
    : rows (std::move (rowsToShow)), hasFollowSwitch (withFollowSwitch)
{
    // The table calls back into this object for its rows, which are ready by now because the rows
    // member is initialised before the body runs.
    table.setModel (this);
    table.setTitle (tr ("Port names"));
    table.setRowHeight (26);
    table.setColour (juce::ListBox::backgroundColourId, rowFill);
    auto& header = table.getHeader();
    header.addColumn (tr ("Port"), portColumn, 150, 80, 300, columnFlags);
    header.addColumn (tr ("Custom name (empty = default)"), nameColumn, 280, 120, 600, columnFlags);
    addAndMakeVisible (table);

    resetButton.setButtonText (tr ("Reset names"));
    resetButton.setTooltip (tr ("Back to the default names for every port of this tab"));
    resetButton.onClick = [this]
    { confirmReset(); };
    addAndMakeVisible (resetButton);

    if (hasFollowSwitch)
    {
        followSwitch.setButtonText (tr ("Names follow hardware"));
        followSwitch.setTooltip (tr ("On: ports without a custom name use the channel names the device reports"));
        // Set without notification, so opening the page does not count as a change of the setting.
        followSwitch.setToggleState (IoNames::namesFollowHardware(), juce::dontSendNotification);
        followSwitch.onClick = [this]
        { followSwitched(); };
        addAndMakeVisible (followSwitch);
    }
}

// Detaches the model first, because the table member is destroyed only after this body and must
// not call a half-destroyed model.
PortTable::~PortTable() { table.setModel (nullptr); }

void PortTable::followSwitched()
{
    IoNames::namesFollowHardware() = followSwitch.getToggleState();
    // The main window's listener saves the names and "namesFollowHardware" and relabels the strips.
    IoNames::notifyChanged();
    // updateContent() renews the default names shown in empty fields; repaint() redraws those
    // painted in the port column.
    table.updateContent();
    table.repaint();
}

void PortTable::confirmReset()
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (tr ("Reset names"))
                       .withMessage (tr ("Reset all names in this tab to the default names?"))
                       .withButton (tr ("Reset"))
                       .withButton (tr ("Cancel"))
                       .withAssociatedComponent (this);
    // The answer comes later, and the table may have been deleted by then, for instance when the
    // window rebuilds its pages.
    juce::Component::SafePointer<PortTable> safe (this);
    DialogUtil::showMessageBoxNearMouse (options, [safe] (int result)
                                         {
                                             // 1 is the first button, "Reset"; any other result
                                             // leaves the names alone.
                                             if (result == 1 && safe != nullptr)
                                                 safe->resetNames(); });
}

void PortTable::resetNames()
{
    {
        // The batch lasts to the end of this inner block, so the change is reported before the
        // table is refreshed below.
        const IoNames::ChangeBatch batch;
        for (auto& row : rows)
            if (! row.isHeader)
                IoNames::set (kindOf (row.kind), row.number, {});
    }
    table.updateContent();
    table.repaint();
}

void PortTable::paint (juce::Graphics& g) { fillGlassPanel (g, getLocalBounds().reduced (3), 7.0f); }

void PortTable::resized()
{
    const int w = getWidth(), h = getHeight();
    // The sizes are clamped so that a very small table yields zero, not negative, widths and
    // heights. At 400 by 300 the table is 384 by 246, the reset button starts at x 282 and the
    // follow switch is 200 wide.
    const int inner = w > 16 ? w - 16 : 0;
    const int bar = std::min (h, 38);
    const int controlY = h - bar + 6;
    const int controlHeight = std::max (0, bar - 12);
    const int buttonWidth = std::min (inner, 110);
    resetButton.setBounds (w - 8 - buttonWidth, controlY, buttonWidth, controlHeight);
    followSwitch.setBounds (8, controlY, std::max (0, std::min (inner - buttonWidth, 200)), controlHeight);
    table.setBounds (8, 8, inner, std::max (0, h - bar - 16));
    // 184 is the port column's 150, the two margins of 8 and 18 to spare. Both branches meet at a
    // width of 304, where 304 - 184 gives 120, the column's minimum.
    table.getHeader().setColumnWidth (nameColumn, w >= 305 ? w - 184 : 120);
}

int PortTable::getNumRows() { return (int) rows.size(); }

void PortTable::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    // The list may ask for rows past the last one, so the number is checked before it is used as
    // an index.
    if (rowNumber < 0 || rowNumber >= (int) rows.size())
        return;
    if (rows[(size_t) rowNumber].isHeader)
        g.fillAll (headerFill);
    else if (rowNumber % 2 == 0)
        g.fillAll (rowFill);
    else
        g.fillAll (juce::Colour (0xff3f3f44).withAlpha (0.55f));
}

void PortTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (rowNumber < 0 || rowNumber >= (int) rows.size())
        return;
    const auto& row = rows[(size_t) rowNumber];
    const int textWidth = std::max (0, width - 12);
    if (row.isHeader)
    {
        if (columnId == portColumn)
        {
            g.setColour (juce::Colour (0xffffffff));
            g.setFont (juce::Font (13.0f, juce::Font::bold));
            g.drawText (row.title, 10, 0, textWidth, height, juce::Justification::centredLeft, true);
        }
        else if (columnId == nameColumn)
        {
            g.setColour (juce::Colour (0xff909098));
            g.setFont (juce::Font (12.0f));
            g.drawText (row.detail, 10, 0, textWidth, height, juce::Justification::centredLeft, true);
        }
        return;
    }
    // The name column of a port row is left unpainted, because its NameCell covers it.
    if (columnId == portColumn)
    {
        g.setColour (juce::Colour (0xffd8d8dc));
        g.setFont (juce::Font (13.0f).withStyle (juce::Font::bold));
        g.drawText (IoNames::defaultName (kindOf (row.kind), row.number), 10, 0, textWidth, height, juce::Justification::centredLeft, true);
    }
}

// The table hands over the cell's current component, and this method must either return it or
// delete it. Header rows and the port column have no component, so a field left from another row
// is deleted there.
juce::Component* PortTable::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    if (columnId != nameColumn || rowNumber < 0 || rowNumber >= (int) rows.size() || rows[(size_t) rowNumber].isHeader)
    {
        delete existing;
        return nullptr;
    }
    const auto& row = rows[(size_t) rowNumber];
    // Null both for a missing component and for one of another type; in either case a new field is
    // made.
    auto* cell = dynamic_cast<NameCell*> (existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new NameCell();
        cell->setMultiLine (false);
        cell->setFont (juce::Font (13.0f));
        cell->setIndents (6, 2);
        cell->setBorder ({});
        cell->setColour (juce::TextEditor::backgroundColourId, headerFill);
        // Captures only the field and reads its kind and number at the time of typing, so the
        // callback stays right after the field is reused for another row.
        cell->onTextChange = [cell]
        {
            if (cell->updating)
                return;
            // Stored trimmed; a pair's name leaves room for the " L" / " R" of its channels.
            auto name = cell->getText().trim();
            if (isPair (cell->kind))
                name = name.substring (0, IoNames::maxNameLength - 2);
            IoNames::rename (kindOf (cell->kind), cell->number, name);
            if (isPair (cell->kind) && cell->onPairRenamed)
                cell->onPairRenamed();
        };
        // The text is already stored with each key, so Return and Escape both just leave the
        // field; Escape does not bring back the old name.
        cell->onReturnKey = [cell]
        { cell->giveAwayKeyboardFocus(); };
        cell->onEscapeKey = [cell]
        { cell->giveAwayKeyboardFocus(); };
    }

    juce::Component::SafePointer<PortTable> safe (this);
    // Refreshes the other fields a pair's name affects. It is deferred because updateContent()
    // comes back to this method, which could replace this very callback or delete its field while
    // the callback is still running.
    cell->onPairRenamed = [safe]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr)
                                                 safe->table.updateContent(); });
    };
    // Set on every call, since the field may have served another port before.
    cell->kind = row.kind;
    cell->number = row.number;
    // While this is set, onTextChange returns at once, so loading a stored name is not taken for a
    // rename.
    cell->updating = true;
    const auto stored = IoNames::get (kindOf (row.kind), row.number);
    // The field being typed in keeps its text (a space typed at its end stays until the next key).
    if (cell->getText() != stored && ! cell->hasKeyboardFocus (false))
        cell->setText (stored, juce::dontSendNotification);
    cell->setTextToShowWhenEmpty (IoNames::defaultName (kindOf (row.kind), row.number), juce::Colour (0xff909098));
    cell->updating = false;
    return cell;
}
} // namespace HardwareUi
