// What the pad panel does while it lives: its keys, its 30 Hz timer, the
// handlers of its cells, drops onto the panel, the rename dialog, the More
// menu and folding the waveform view.

#include "pads/ui/PadPanel.h"

#include "document/RemoteHelpGate.h"
#include "pads/PadEdits.h"
#include "pads/PadKitFile.h"
#include "pads/PadKitJson.h"
#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "pads/ui/PadImportDialog.h"
#include "pads/ui/PadKeyConflict.h"
#include "pads/ui/PadKitChoosers.h"
#include "platform/A11y.h"
#include "platform/TextFiles.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gain differences up to this many dB leave a knob where it stands, in timerCallback; only a
// larger one moves it to the kit's value.
constexpr float knobFollowDb = 0.05f;
// The decay is applied once per tick: at 30 Hz a full level of 1.0 falls below levelFloor after 39
// ticks, about 1.3 seconds.
constexpr float levelDecay = 0.85f, levelFloor = 0.002f, levelStep = 0.01f;
// Ticks between two checks of the MIDI inputs and record sources, about one second at timerHz.
constexpr int slowTickEvery = 30;

// Folds a to z onto A to Z so that a learned letter matches with and without Shift; other codes
// pass unchanged.
int upperKey (int code)
{
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}

// Turns the note and controller fields into stored numbers: blank text gives -1, text that does
// not start with a digit gives 0, and the rest is limited to 0..127. So "12a" gives 12 and "200"
// gives 127.
int readNumberField (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return -1;
    const auto digits = trimmed.initialSectionContainingOnly ("0123456789");
    if (digits.isEmpty())
        return 0;
    // Three digits at most (the field's limit), so the number cannot overflow.
    return juce::jlimit (0, 127, digits.substring (0, 6).getIntValue());
}
} // namespace

//==================================================================================================
// Keys.

bool PadPanel::keyPressed (const juce::KeyPress& key)
{
    const int c = key.getKeyCode();
    const int u = upperKey (c);
    const auto mods = key.getModifiers();

    // Command shortcuts are handled before the key learn, so they work during one and cannot be
    // learned. Other Command combinations return false and stay available to the parent
    // components.
    if (mods.isCommandDown() && ! mods.isAltDown())
    {
        if (u == 'Z')
        {
            if (! WindowHost::isInstalled())
                return false;
            WindowHost::current().mixerUndoHook (mods.isShiftDown());
            return true;
        }
        if (u == 'A')
        {
            selectAll();
            return true;
        }
        return false;
    }
    if (mods.isAltDown() || mods.isCommandDown() || mods.isCtrlDown())
        return false;

    auto& selected = pads.pads[(size_t) selectedPad];
    // The button's toggle state is the whole learn mode: while it is on, the next key goes to the
    // selected pad instead of playing one.
    if (keyButton.getToggleState())
    {
        const bool plain = ! mods.isShiftDown();
        if (plain && c == juce::KeyPress::escapeKey)
        {
            // Cancelled: the pad keeps its key.
        }
        else if (plain && (c == juce::KeyPress::backspaceKey || c == juce::KeyPress::deleteKey))
            selected.key = 0;
        else
        {
            // A conflicting key ends the learn here, before any pad's key is touched and without
            // reporting a change.
            if (padKeyConflict (u))
            {
                keyButton.setToggleState (false, juce::dontSendNotification);
                refreshPadGains();
                return true;
            }
            // A key belongs to one pad at most, because playing stops at the first match. The old
            // owner must lose it before the assignment below; clearing afterwards would also wipe
            // the new one.
            for (auto& pad : pads.pads)
                if (pad.key == u)
                    pad.key = 0;
            selected.key = u;
        }
        keyButton.setToggleState (false, juce::dontSendNotification);
        changed();
        refreshPadGains();
        return true;
    }

    // The system repeats a held key. Swallowing the repeats until keyStateChanged sees the release
    // keeps one press to one trigger.
    if (std::find (heldKeys.begin(), heldKeys.end(), u) != heldKeys.end())
        return true;
    // 0 marks a pad without a key, so this code would otherwise match the first such pad.
    if (u == 0)
        return false;
    // Pads of every bank respond, but the selection follows only within the bank on view: pad 20
    // is in bank 1 (20 / 16), so it plays without being selected while bank 0 shows.
    for (int i = 0; i < SamplePads::numPads; ++i)
        if (pads.pads[(size_t) i].key == u)
        {
            heldKeys.push_back (u);
            pads.pads[(size_t) i].trigger.exchange (1.0f);
            if (i / 16 == currentBank)
                selectPad (i, {});
            return true;
        }
    return false;
}

bool PadPanel::keyStateChanged (bool)
{
    // Walks backwards so that erasing an entry does not shift those still to be checked.
    for (int i = (int) heldKeys.size() - 1; i >= 0; --i)
        if (! juce::KeyPress::isKeyCurrentlyDown (heldKeys[(size_t) i]))
            heldKeys.erase (heldKeys.begin() + i);
    return false;
}

//==================================================================================================
// Timer.

void PadPanel::timerCallback()
{
    pads.purgeRetiredSamples();

    for (auto& cell : cells)
        if (std::abs (cell->gainKnob.getLevel() - pads.pads[(size_t) cell->index].gain) > knobFollowDb)
            syncKnob (*cell);

    if (std::abs (masterKnob.getLevel() - pads.masterGain) > knobFollowDb)
    {
        // Raised around setLevel so that this follow can be told from a user's turn. The former
        // value is restored, not false, so that an enclosing sync stays marked.
        const bool was = syncingMaster;
        syncingMaster = true;
        masterKnob.setLevel (std::isfinite (pads.masterGain) ? juce::jlimit (masterKnob.getMinimum(), masterKnob.getMaximum(), pads.masterGain) : 0.0f);
        syncingMaster = was;
        updateMasterReadout();
    }

    // Read once, so the whole tick acts on one state even if another thread changes it meanwhile.
    const int state = pads.recState.load();
    if (++tickCount % slowTickEvery == 0)
    {
        refreshMidiPorts();
        // The list is left alone while its popup is open or a take is running, since rebuilding it
        // clears the box.
        if (pads.listRecordSources && ! recordSourceBox.isPopupActive() && state != SamplePads::recRecording
            && state != SamplePads::recStopRequested)
        {
            const auto sources = pads.listRecordSources();
            juce::String signature;
            for (const auto& source : sources)
                signature << source.code << ":" << source.label << "|";
            if (signature != recordSourceSignature)
            {
                recordSourceSignature = signature;
                // Read before the clear, which drops the selection. With nothing selected, the
                // kit's own choice is used.
                const int keep = recordSourceBox.getSelectedId() != 0 ? recordSourceBox.getSelectedId() : pads.recSourceChoice;
                recordSourceBox.clear (juce::dontSendNotification);
                // Item ids are code + 1, because a combo box reserves id 0 for no selection; code
                // -1 would land on it and is left out.
                for (const auto& source : sources)
                    if (source.code != -1 && source.label.isNotEmpty())
                        recordSourceBox.addItem (source.label, source.code + 1);
                // If the kept source is gone, nothing is selected and toggleRecording refuses to
                // start.
                recordSourceBox.setSelectedId (keep, juce::dontSendNotification);
            }
        }
    }

    if (state == SamplePads::recRecording || state == SamplePads::recStopRequested)
    {
        // Samples written over the sample rate: 88200 at 44100 shows "2.0 s". A rate not yet known
        // shows 0.0.
        const double seconds = pads.sampleRate > 0.0 ? (double) pads.recWritten.load() / pads.sampleRate : 0.0;
        recTimeLabel.setText (juce::String (seconds, 1) + " s", juce::dontSendNotification);
    }
    else if (state == SamplePads::recStopped)
    {
        // toggleRecording only requests the stop; the take is finished here, on the message
        // thread, once the state reads recStopped. A negative result leaves the selection as it
        // is.
        recButton.setToggleState (false, juce::dontSendNotification);
        recTimeLabel.setText ({}, juce::dontSendNotification);
        const int pad = takeFiles ? finishPadRecording (pads, takeFiles()) : -1;
        if (pad >= 0)
        {
            refreshPadGains();
            selectPad (pad, {});
        }
    }

    for (auto& cell : cells)
    {
        const auto& pad = pads.pads[(size_t) cell->index];
        // A trigger still waiting counts as sounding, so the cell lights up before playback has
        // begun.
        const bool sounding = pad.playing.load (std::memory_order_relaxed) != 0 || pad.trigger.load() > 0.0f;
        const float oldLevel = cell->level;
        const float newLevel = std::max (oldLevel * levelDecay, pad.peak.load (std::memory_order_relaxed));
        // The level falls on every tick, also in steps too small to repaint for: skipping the
        // store with the repaint would stop the decay near 0.067 and leave the bar lit.
        cell->level = newLevel < levelFloor ? 0.0f : newLevel;
        // Repaints only when the playing mark changes, the level crosses the floor or it moves by
        // more than levelStep. Decay from 0.05 to 0.0425 is too small to show, while the crossing
        // of the floor forces the last repaint, which clears the bar.
        if (sounding == cell->sounding && (oldLevel > levelFloor) == (newLevel > levelFloor) && std::abs (newLevel - oldLevel) <= levelStep)
            continue;
        cell->sounding = sounding;
        cell->repaint();
    }

    // A negative learnIndex with the button still on means the learn has just ended. Switching the
    // button off makes this run once per learn, and the change is reported here on the message
    // thread.
    if (learnButton.getToggleState() && pads.learnIndex.load() < 0)
    {
        learnButton.setToggleState (false, juce::dontSendNotification);
        changed();
        refreshEditor();
        for (auto& cell : cells)
            cell->repaint();
    }
}

//==================================================================================================
// Cells.

void PadPanel::applyGainDelta (int pad, float deltaDb)
{
    // Moves the other selected pads by the same step as the knob of this one. A pad outside the
    // selection, or selected alone, moves no others, and a non-finite step is dropped before it
    // can spoil their gains.
    if (selection.count (pad) == 0 || selection.size() < 2 || ! std::isfinite (deltaDb))
        return;
    for (int j : selection)
    {
        if (j == pad)
            continue;
        auto& other = pads.pads[(size_t) j];
        // Each pad is limited on its own, so distances can shrink at the ends: +3 dB takes pads at
        // 5 and 0 dB to 6 and 3.
        other.gain = juce::jlimit (-96.0f, 6.0f, other.gain + deltaDb);
        // gain holds decibels for the interface and gainLinear the factor for the audio thread;
        // both must be written together.
        other.gainLinear.exchange (PadKitJson::gainFromDb (other.gain));
        changed();
        // Relies on cells being stored in pad order, so that cell j shows pad j.
        syncKnob (*cells[(size_t) j]);
    }
}

void PadPanel::resetGains (int pad)
{
    if (selection.count (pad) == 0)
        return;
    // Unlike applyGainDelta, this includes the pad itself.
    for (int j : selection)
    {
        auto& other = pads.pads[(size_t) j];
        other.gain = 0.0f;
        other.gainLinear.exchange (1.0f);
        changed();
        syncKnob (*cells[(size_t) j]);
    }
}

void PadPanel::startMidiLearn (int pad)
{
    selectPad (pad, {});
    learnButton.setToggleState (true, juce::dontSendNotification);
    // Names the pad that is learning; the timer takes a later negative value as the end of the
    // learn.
    pads.learnIndex.exchange (pad);
    A11y::announce (tr ("Pad ") + padLabel (pad) + tr (": play a MIDI note or move a controller"), A11y::defaultPriority);
    refreshEditor();
}

void PadPanel::startKeyLearn (int pad)
{
    // Selected first, because keyPressed gives the learned key to the selected pad.
    selectPad (pad, {});
    keyButton.setToggleState (true, juce::dontSendNotification);
    // Without the focus the panel would not receive the key. JUCE expects a component to be
    // showing when it asks for focus.
    if (isShowing())
        grabKeyboardFocus();
    A11y::announce (tr ("Pad ") + padLabel (pad) + tr (": press a computer key, Backspace clears, Escape cancels"), A11y::defaultPriority);
    refreshEditor();
}

void PadPanel::clearKey (int pad)
{
    pads.pads[(size_t) pad].key = 0;
    changed();
    refreshPadGains();
}

void PadPanel::loadDroppedFiles (int pad, const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;
    juce::String whyNot;
    // The first file goes to this pad even if it already holds a sample; only the rest look for
    // empty pads.
    auto refusal = loadPadSample (pads, (unsigned) pad, files.getFirst(), &whyNot) ? juce::String()
                                                                                   : padSampleRefusal (files.getFirst(), whyNot);
    juce::Array<juce::File> rest (files);
    rest.remove (0);
    // The rest stay within the pad's bank: a drop on pad 21 fills from 22 up to, but not
    // including, 32.
    const auto later = fillEmptyPads (rest, pad + 1, 16 * (pad / 16) + 16);
    selectPad (pad, {});
    refreshPadGains();
    // Comes after selectPad, since a selection change replaces the hint text.
    showRefusal (refusal.isNotEmpty() ? refusal : later);
}

juce::String PadPanel::fillEmptyPads (const juce::Array<juce::File>& files, int from, int end)
{
    end = std::min (end, SamplePads::numPads);
    // The cursor only moves forward. With pad 5 occupied, three files from pad 4 go to 4, 6 and 7;
    // files left when the range is full are ignored.
    int cursor = std::max (from, 0);
    juce::String refusal;
    for (const auto& file : files)
    {
        while (cursor < end && pads.pads[(size_t) cursor].sample.load() != nullptr)
            ++cursor;
        if (cursor >= end)
            break;
        juce::String whyNot;
        if (! loadPadSample (pads, (unsigned) cursor, file, &whyNot) && refusal.isEmpty())
            refusal = padSampleRefusal (file, whyNot);
        // Also moves on after a failed load, so an unreadable file leaves its pad empty and the
        // next file keeps its place.
        ++cursor;
    }
    refreshPadGains();
    return refusal;
}

void PadPanel::showRefusal (const juce::String& refusal, const juce::String& detail)
{
    if (refusal.isEmpty())
        return;
    const auto whole = detail.isNotEmpty() ? detail : refusal;
    hintLabel.setText (refusal, juce::dontSendNotification);
    hintLabel.setTooltip (whole);
    A11y::announce (whole, A11y::defaultPriority);
}

int PadPanel::cellAtScreen (juce::Point<int> screenPos) const
{
    // The banks share the same bounds, so without the visibility test a cell of a hidden bank
    // could be returned.
    for (const auto& cell : cells)
        if (cell->isVisible() && cell->getScreenBounds().contains (screenPos))
            return cell->index;
    return -1;
}

void PadPanel::markDropTarget (juce::Point<int> screenPos)
{
    const int target = cellAtScreen (screenPos);
    // Outside the cells target is -1, which matches no cell and so clears the old mark.
    for (auto& cell : cells)
        if (cell->dropTarget != (cell->index == target))
        {
            cell->dropTarget = cell->index == target;
            cell->repaint();
        }
}

void PadPanel::endPadDrag (int pad, juce::Point<int> screenPos)
{
    // Marks are cleared before the early return below, so a drag that ends nowhere leaves none
    // behind.
    for (auto& cell : cells)
        if (cell->dropTarget)
        {
            cell->dropTarget = false;
            cell->repaint();
        }
    const int target = cellAtScreen (screenPos);
    if (target < 0 || target == pad)
        return;
    pads.swapSlots (pad, target);
    refreshPadGains();
    // The selection follows the dragged pad to its new slot.
    selectPad (target, {});
}

void PadPanel::importFolder (int firstPad, const juce::Array<juce::File>& folders)
{
    // The dialog or chooser can outlive the panel, so the callback holds a SafePointer and does
    // nothing once the panel is gone.
    auto done = [weak = juce::Component::SafePointer<PadPanel> (this)] (int startPad)
    {
        if (weak == nullptr)
            return;
        weak->selectPad (startPad, {});
        weak->refreshPadGains();
    };
    if (! folders.isEmpty())
        PadImport::showDialog (pads, folders, firstPad, this, std::move (done));
    else
        PadImport::chooseFolder (importChooser, pads, firstPad, this, std::move (done));
}

//==================================================================================================
// Editor controls.

void PadPanel::commitNote()
{
    // The text goes to whichever pad is selected now, so a pending edit must be committed before
    // the selection moves.
    pads.pads[(size_t) selectedPad].note.exchange (readNumberField (noteEditor.getText()));
    changed();
    cells[(size_t) selectedPad]->repaint();
}

void PadPanel::commitCc()
{
    pads.pads[(size_t) selectedPad].cc.exchange (readNumberField (ccEditor.getText()));
    changed();
    cells[(size_t) selectedPad]->repaint();
}

void PadPanel::toggleRecording()
{
    // The toggle state is the wish: on starts a take, off stops it. A failed start, or no source
    // (id 0), puts the button back.
    if (recButton.getToggleState())
    {
        const int source = recordSourceBox.getSelectedId();
        if (source <= 0 || ! startPadRecording (pads, source, selectedPad))
            recButton.setToggleState (false, juce::dontSendNotification);
        return;
    }
    // Only a running take can be asked to stop. A plain store could overwrite recStopped, and the
    // timer would then miss the finished take.
    int recording = SamplePads::recRecording;
    pads.recState.compare_exchange_strong (recording, SamplePads::recStopRequested);
}

void PadPanel::askRename (int pad)
{
    askPadRename (*this, pads, pad, [weak = juce::Component::SafePointer<PadPanel> (this)]
                  {
                      if (weak != nullptr)
                          weak->refreshPadGains(); });
}

//==================================================================================================
// More menu, folding.

juce::PopupMenu PadPanel::buildMoreMenu()
{
    juce::PopupMenu menu;
    menu.addItem (loadKitId, tr ("Load kit"));
    menu.addItem (saveKitId, tr ("Save kit"));
    menu.addSeparator();
    menu.addItem (importFolderId, tr ("Import Folder"));
    menu.addSeparator();
    menu.addItem (selectAllId, tr ("Select all pads"));
    menu.addItem (resetWindowId, tr ("Reset Window"));
    return menu;
}

void PadPanel::showMoreMenu()
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The menu answers later, possibly after the panel is destroyed; the weak pointer is checked
    // before this is touched. Id 0 means the menu was dismissed.
    buildMoreMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moreButton).withStandardItemHeight (30),
                                   [this, weak = std::weak_ptr<bool> (alive)] (int id)
                                   {
                                       if (auto a = weak.lock(); a != nullptr && *a && id != 0)
                                           onMoreMenuResult (id);
                                   });
}

void PadPanel::onMoreMenuResult (int id)
{
    switch (id)
    {
        case 0:
            return;
        case loadKitId:
            PadKitUi::loadKit (kitChooser, pads, *this, [weak = juce::Component::SafePointer<PadPanel> (this)] (const juce::StringArray& refusals)
                               {
                                   if (weak == nullptr)
                                       return;
                                   weak->refreshPadGains();
                                   weak->showRefusal (PadKitFile::unreadSamplesHeadline (refusals), PadKitFile::unreadSamplesText (refusals)); });
            return;
        case saveKitId:
            PadKitUi::saveKit (kitChooser, pads, *this);
            return;
        case selectAllId:
            selectAll();
            return;
        case importFolderId:
            importFolder (16 * currentBank, {});
            return;
        // resetWindowId arrives here. Folding comes first, so the panel already has its folded
        // height when onResetWindow runs.
        default:
            setWaveFolded (true);
            if (onResetWindow)
                onResetWindow();
            return;
    }
}

void PadPanel::setWaveFolded (bool folded)
{
    // The height changes by a relative step, so a repeated call would otherwise shrink or grow the
    // panel again.
    if (folded == waveFolded)
        return;
    // Must precede setSize, because resized() reads waveFolded to place the editor. Folding takes
    // the full 764 pixels to 612.
    waveFolded = folded;
    foldArrow.collapsed = folded;
    waveEdit.setVisible (! folded);
    // The file's existence is the remembered choice: folding deletes it, showing writes it.
    const auto file = padWaveShownFile();
    if (folded)
    {
        if (file.existsAsFile())
            file.deleteFile();
        setSize (getWidth(), std::max (getHeight() - waveDepth, 0));
    }
    else
    {
        // A failed write only leaves the choice unremembered.
        if (file.getParentDirectory().createDirectory())
            platform::writeTextFile (file, "1");
        setSize (getWidth(), getHeight() + waveDepth);
    }
    repaint();
    foldArrow.repaint();
    A11y::announce (folded ? tr ("Waveform hidden") : tr ("Waveform shown"), A11y::defaultPriority);
    // Called last, when size and state are both final.
    if (onPanelResized)
        onPanelResized();
}

//==================================================================================================
// Drops on the panel.

bool PadPanel::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return holdsPadFiles (paths);
}

void PadPanel::filesDropped (const juce::StringArray& paths, int, int)
{
    // Folders take precedence: in a mixed drop the loose files are not loaded here.
    const auto folders = collectFolders (paths);
    if (! folders.isEmpty())
        importFolder (16 * currentBank, folders);
    else
        showRefusal (fillEmptyPads (collectAudioFiles (paths), 16 * currentBank, 16 * currentBank + 16));
}
