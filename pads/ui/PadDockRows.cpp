// The pad dock's answers to its rows: the pad menu with its actions, the
// rename dialog, the selection, loading dropped or chosen files, and moving
// pads with the rows' handles (the placement is PadMoves::plan).

#include "pads/ui/PadDock.h"

#include "document/RemoteHelpGate.h"
#include "pads/PadEdits.h"
#include "pads/PadMoves.h"
#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "pads/ui/PadCell.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace
{
// How near the viewport's edge, in pixels, a drag starts to scroll the listing, and the largest
// step of one autoScroll call.
constexpr int autoScrollBorder = 34, autoScrollSpeed = 14;
// The outline in paintMoveOverlay is drawn 33 high, one less than this for its half-pixel inset,
// so the two must change together.
constexpr int ghostHeight = 34;
} // namespace

// The callbacks capture a bare this: the dock owns the rows, so they do not outlive it. Indexing
// rows by pad relies on row i standing for pad i.
void PadDock::wireRow (PadListButton& row)
{
    row.onMenu = [this] (int pad)
    { showMenu (pad); };
    row.onPress = [this] (int pad)
    { selectPad (pad, juce::ModifierKeys (rows[(size_t) pad]->lastMods)); };
    row.onHandleDown = [this] (int pad, const juce::ModifierKeys& mods)
    {
        // A plain press on the handle of a pad already selected keeps the selection, so the drag
        // that follows moves the whole group; selectPad would cut it down to this one pad.
        if (selection.count (pad) != 0 && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown()))
            return;
        selectPad (pad, mods);
    };
    row.onArrow = [this] (int pad, int delta)
    {
        // Clamped, so an arrow past either end stays on the first or last pad.
        const int t = juce::jlimit (0, SamplePads::numPads - 1, pad + delta);
        scrollToRow (t);
        // JUCE asserts when a component that is not showing grabs the focus.
        if (isShowing())
            rows[(size_t) t]->grabKeyboardFocus();
        selectOnly (t);
    };
    row.onFiles = [this] (int pad, const juce::Array<juce::File>& files)
    { loadFiles (pad, files); };
    row.onFolders = [this] (int pad, const juce::Array<juce::File>& folders)
    { importFolder (pad, folders); };
    row.onDragMove = [this] (int, juce::Point<int> screenPos)
    { dragMove (screenPos); };
    row.onDragEnd = [this] (int, juce::Point<int>)
    { finishMove(); };
}

//==================================================================================================
// The pad menu.

juce::PopupMenu PadDock::buildMenu (int pad) const
{
    auto menu = buildPadMenu (kit, pad);
    menu.addSeparator();
    menu.addItem (editorMenuId, tr ("Open the pad editor"));
    return menu;
}

void PadDock::showMenu (int pad)
{
    if (pad < 0 || pad >= SamplePads::numPads)
        return;
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The menu returns at once and its result comes later, when the dock may be gone; the
    // SafePointer is null by then and the result is dropped.
    buildMenu (pad).showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (30).withMousePosition(),
                                   [weak = juce::Component::SafePointer<PadDock> (this), pad] (int id)
                                   {
                                       if (weak != nullptr)
                                           weak->onMenuResult (pad, id);
                                   });
}

void PadDock::onMenuResult (int pad, int id)
{
    using namespace PadMenuIds;
    // JUCE reports a dismissed menu as id 0.
    if (id < 1 || pad < 0 || pad >= SamplePads::numPads)
        return;
    auto& voice = kit.pads[(size_t) pad];
    switch (id)
    {
        case loadSample:
            if (OrvixLinkHelp::gate().stopsFileDialog())
                return;
            // The chooser lives in a member because launchAsync returns before the user answers,
            // and destroying the object would end the dialog.
            chooser = makeSampleChooser();
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [weak = juce::Component::SafePointer<PadDock> (this), pad] (const juce::FileChooser& fc)
                                  {
                                      // A cancelled dialog gives an empty file, whose path is
                                      // empty. The refresh at the end of this method has run long
                                      // before this point, so loadFiles does its own.
                                      if (weak != nullptr && fc.getResult().getFullPathName().isNotEmpty())
                                          weak->loadFiles (pad, juce::Array<juce::File> { fc.getResult() });
                                  });
            break;
        case clearPad:
            clearPadSlot (kit, pad);
            break;
        case removeNote:
            voice.note.exchange (-1);
            changed();
            break;
        case removeCc:
            voice.cc.exchange (-1);
            changed();
            break;
        case autoTrim:
            autoTrimPad (kit, pad);
            break;
        case renameFile:
            askRename (pad);
            break;
        case midiLearn:
            kit.learnIndex.exchange (pad);
            A11y::announce (tr ("Pad ") + padLabel (pad) + tr (": play a MIDI note or move a controller"), A11y::defaultPriority);
            break;
        case keyLearn:
            // The dock takes the focus so that the next key reaches its own keyPressed, with
            // keyLearnPad telling which pad is learning.
            keyLearnPad = pad;
            rows[(size_t) pad]->learningKey = true;
            if (isShowing())
                grabKeyboardFocus();
            A11y::announce (tr ("Pad ") + padLabel (pad) + tr (": press a computer key, Backspace clears, Escape cancels"), A11y::defaultPriority);
            break;
        case clearKey:
            voice.key = 0;
            changed();
            break;
        // The namespace must be spelled out: inside this class the plain name finds the method
        // importFolder, not the menu id. The empty list asks for the folder chooser.
        case PadMenuIds::importFolder:
            PadDock::importFolder (pad, {});
            break;
        case editorMenuId:
            if (onEditorButton)
                onEditorButton();
            break;
        default:
            if (id >= colourDefault && id <= colourLast)
            {
                // The default entry stores -1, any other its offset from colourFirst, so
                // colourFirst + 2 stores 2.
                voice.colour = id == colourDefault ? -1 : id - colourFirst;
                changed();
            }
            break;
    }
    refresh();
}

void PadDock::askRename (int pad)
{
    askPadRename (*this, kit, pad, [weak = juce::Component::SafePointer<PadDock> (this)]
                  {
                      if (weak != nullptr)
                          weak->refresh(); });
}

//==================================================================================================
// Selection.

void PadDock::selectPad (int pad, const juce::ModifierKeys& mods)
{
    if (pad < 0 || pad >= SamplePads::numPads)
        return;
    // The anchor stays put, so a range can be redrawn from it: with anchor 5, Shift on 2 selects 2
    // to 5, then Shift on 8 selects 5 to 8. Without an anchor, Shift alone acts as a plain click.
    if (mods.isShiftDown() && anchorPad >= 0)
    {
        selection.clear();
        for (int i = std::min (pad, anchorPad); i <= std::max (pad, anchorPad); ++i)
            selection.insert (i);
    }
    else if (mods.isCommandDown() || mods.isCtrlDown())
    {
        if (selection.count (pad) != 0)
            selection.erase (pad);
        else
            selection.insert (pad);
        // A pad just toggled off still becomes the anchor and the current pad, so currentPad need
        // not be in the selection.
        anchorPad = pad;
    }
    else
    {
        selection = { pad };
        anchorPad = pad;
    }
    currentPad = pad;
    updateRowMarks();
}

void PadDock::selectOnly (int pad)
{
    if (pad < 0 || pad >= SamplePads::numPads)
        return;
    currentPad = anchorPad = pad;
    selection = { pad };
    updateRowMarks();
}

void PadDock::updateRowMarks()
{
    for (auto& row : rows)
    {
        const bool selected = selection.count (row->index) != 0;
        // Only rows whose mark changes rebuild their accessible text.
        if (row->recordSelected != selected)
        {
            row->recordSelected = selected;
            row->updateAccessibleText();
        }
    }
}

//==================================================================================================
// Loading files.

void PadDock::loadFiles (int pad, const juce::Array<juce::File>& files)
{
    if (files.isEmpty() || pad < 0 || pad >= SamplePads::numPads)
        return;
    juce::String refusal;
    const auto load = [this, &refusal] (int slot, const juce::File& file)
    {
        juce::String whyNot;
        // Only the first refusal is kept, so dropping many bad files gives one notice.
        if (! loadPadSample (kit, (unsigned) slot, file, &whyNot) && refusal.isEmpty())
            refusal = padSampleRefusal (file, whyNot);
    };
    // The first file goes to the chosen pad even if it is loaded; the others take only empty pads
    // after it.
    load (pad, files.getFirst());
    // The last pad of the bank of 16 that holds pad: for pad 20, 16 + 15 = 31.
    const int bankEnd = (pad / 16) * 16 + 15;
    int last = pad;
    for (int f = 1; f < files.size(); ++f)
    {
        int next = last + 1;
        // With three files dropped on pad 20 and pad 21 loaded, the files go to 20, 22 and 23.
        // Files left over at the bank's end are not loaded.
        while (next <= bankEnd && kit.pads[(size_t) next].sample.load() != nullptr)
            ++next;
        if (next > bankEnd)
            break;
        load (next, files[f]);
        last = next;
    }
    refresh();
    // The dock has no line wide enough for the reason: it comes as a notice by the mouse.
    if (refusal.isNotEmpty())
        DialogUtil::showNoticeNearMouse (true, tr ("Sample Pads"), refusal, this);
}

//==================================================================================================
// Moving pads.

void PadDock::dragMove (juce::Point<int> screenPos)
{
    const auto inViewport = viewport.getLocalPoint (nullptr, screenPos);
    // The height is clamped so that a pointer dragged above or below the viewport still counts as
    // at its edge and keeps scrolling.
    viewport.autoScroll (inViewport.x, juce::jlimit (0, viewport.getHeight(), inViewport.y), autoScrollBorder, autoScrollSpeed);
    // Taken after the scroll, which shifts the content under the pointer; earlier, the position
    // would lag by one step.
    const int y = juce::jlimit (0, content.getHeight(), content.getLocalPoint (nullptr, screenPos).y);
    dragY = y;
    // The gap nearest the pointer, 0 to numPads, while rowUnder is the row itself, 0 to numPads -
    // 1. In the lower half of row 3 the gap is 4 and the row 3.
    insertIndex = std::min ((y + PadListButton::rowHeight / 2) / PadListButton::rowHeight, SamplePads::numPads);
    rowUnder = std::min (y / PadListButton::rowHeight, SamplePads::numPads - 1);
    if (! moveActive)
    {
        // Done once per drag, on its first move; finishMove undoes it.
        moveActive = true;
        for (auto& row : rows)
            if (selection.count (row->index) != 0)
            {
                row->moving = true;
                row->repaint();
            }
        content.overlayPainter = [this] (juce::Graphics& g)
        { paintMoveOverlay (g); };
    }
    content.repaint();
}

void PadDock::paintMoveOverlay (juce::Graphics& g)
{
    if (! moveActive)
        return;
    const int w = content.getWidth();
    const int rh = PadListButton::rowHeight;
    // The same plan from the same three values as in finishMove, so the preview shows what the
    // drop will do.
    const auto plan = PadMoves::plan (selection, insertIndex, rowUnder);
    g.setColour (juce::Colour (accentBlue));
    // Within a bank a line marks the gap; otherwise a frame covers the rows the block will take.
    if (plan.withinBank)
        g.fillRect (6, rh * insertIndex - 1, w - 12, 2);
    else
        g.drawRect (2, rh * plan.blockStart, w - 4, rh * (int) selection.size(), 2);

    int u = 0;
    for (int pad : selection)
    {
        // The ghosts stack in ascending pad order, one row apart, the first centred on the
        // pointer.
        const float top = (float) (dragY + rh * u - rh / 2);
        const auto ghostFill = juce::Colour (buttonHover).withAlpha ((juce::uint8) 0xE0);
        g.setColour (ghostFill);
        g.fillRoundedRectangle (4.0f, top, (float) (w - 8), (float) ghostHeight, 6.0f);
        g.setColour (juce::Colour (sectionBorder));
        g.drawRoundedRectangle (4.5f, top + 0.5f, (float) std::max (0, w - 9), 33.0f, 6.0f, 1.0f);
        g.setColour (juce::Colour (textDim));
        for (float dy : { 11.0f, 16.0f, 21.0f })
            g.fillRoundedRectangle (12.0f, top + dy, 12.0f, 2.0f, 1.0f);
        const auto& voice = kit.pads[(size_t) pad];
        const auto name = voice.sample.load() != nullptr ? voice.name : tr ("Empty");
        // The ghost's text reads on the ghost's fill over the listing.
        g.setColour (readableOn (juce::Colour (textBright), juce::Colour (stripAreaBg).withAlpha ((juce::uint8) 0xFF).overlaidWith (ghostFill)));
        g.setFont (juce::Font (14.0f));
        g.drawText (padLabel (pad) + "   " + name, juce::Rectangle<float> (34.0f, top, (float) std::max (0, w - 38), (float) ghostHeight),
                    juce::Justification::centredLeft, true);
        ++u;
    }
}

void PadDock::finishMove()
{
    // Remembered because the cleanup below runs in any case, even for a handle released without a
    // drag.
    const bool wasMoving = moveActive;
    moveActive = false;
    content.overlayPainter = nullptr;
    for (auto& row : rows)
        if (row->moving)
        {
            row->moving = false;
            row->repaint();
        }
    content.repaint();
    if (! wasMoving || selection.empty())
        return;

    const auto plan = PadMoves::plan (selection, insertIndex, rowUnder);
    if (plan.isIdentity())
        return;

    // Selection sort over the places: at each place p, swap in the pad wanted there.
    std::array<int, SamplePads::numPads> at {};
    // at[p] is the pad, by its number before the move, that now lies at place p.
    for (int p = 0; p < SamplePads::numPads; ++p)
        at[(size_t) p] = p;
    // Places below p are final, so the search starts at p. For an order beginning 1, 2, 0:
    // swapping places 0 and 1 gives 1, 0, 2, then swapping 1 and 2 gives 1, 2, 0.
    for (int p = 0; p < SamplePads::numPads; ++p)
    {
        const int wanted = plan.order[(size_t) p];
        int q = p;
        while (q < SamplePads::numPads && at[(size_t) q] != wanted)
            ++q;
        if (q != p && q < SamplePads::numPads)
        {
            // The kit and at must be swapped together, or later searches would look up stale
            // places.
            kit.swapSlots (p, q);
            std::swap (at[(size_t) p], at[(size_t) q]);
        }
    }

    std::set<int> moved;
    // The selection follows the pads to their new places; it still holds the old numbers here,
    // which plan.order uses too, so it is replaced only after the loop.
    for (int p = 0; p < SamplePads::numPads; ++p)
        if (selection.count (plan.order[(size_t) p]) != 0)
            moved.insert (p);
    const int n = (int) selection.size();
    selection = moved;
    anchorPad = currentPad = moved.empty() ? -1 : *moved.begin();
    refresh();
    updateRowMarks();
    A11y::announce (juce::String (n) + (n == 1 ? tr (" pad moved") : tr (" pads moved")), A11y::defaultPriority);
}
