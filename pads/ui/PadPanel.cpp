// The pad panel's construction, its selection and the refresh of its
// controls from the kit.

#include "pads/ui/PadPanel.h"

#include "common/base/DataFolders.h"
#include "pads/PadEdits.h"
#include "pads/PadKitJson.h"
#include "pads/PadPalette.h"
#include "pads/ui/PadStopMenu.h"
#include "platform/A11y.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** The accent darkened for the "on" state of the panel's toggles. */
juce::Colour darkAccent()
{
    const auto a = juce::Colour (accentBlue);
    // The factor is below 1, so no limit is needed; the cast cuts off the fraction, and 200
    // becomes 142.
    const auto dark = [] (juce::uint8 v)
    { return (juce::uint8) (int) ((float) v * 0.71428573f); };
    return juce::Colour (dark (a.getRed()), dark (a.getGreen()), dark (a.getBlue()), a.getAlpha());
}

// Labels whose text depends on the kit or the selection start with an empty text here and are
// filled by the refresh methods.
void styleLabel (juce::Label& label, const juce::String& text, float height, juce::uint32 colour, bool bold = false)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    // The theme colour asked for, kept so the layout can make it readable where the label lands.
    label.getProperties().set (PadPanel::themeTextColour, (juce::int64) colour);
}

// Sets no tooltip and does not add the button to the panel: the tooltip comes from
// refreshHelpTexts, and the caller adds the button.
void setupIcon (PadIconButton& button, const juce::String& description, std::function<void()> onClick)
{
    button.setDescription (description);
    button.onClick = std::move (onClick);
}

void setupNumberField (juce::TextEditor& field)
{
    // Limits what can be typed to three digits, which still allows 999, so the range is not
    // settled here. An empty field shows "-", the look of an unassigned note or controller.
    field.setInputRestrictions (3, "0123456789");
    field.setJustification (juce::Justification::centred);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (topbarBg));
    field.setTextToShowWhenEmpty ("-", juce::Colour (textDim));
}

// The tolerance grows with the values: near 6 it is about 7e-7, and near zero the smallest normal
// float takes over. Infinities match only themselves and NaN matches nothing.
bool approximatelyEqual (float a, float b)
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const float diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
           || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace

// Builds the controls once and ties them to the kit. Values that come from the kit are set before
// the handler is assigned or with dontSendNotification, so that showing them does not write them
// back. The cells and editor controls have to exist before selectPad near the end, which touches
// nearly all of them, and the timer starts last, on a finished panel.
PadPanel::PadPanel (SamplePads& p)
    : listMidiInputs ([]
                      { return juce::MidiInput::getAvailableDevices(); }),
      takeFiles ([]
                 { return PadRecording::TakeFiles { recordingFolder(), PadRecording::SampleFormat::float32 }; }),
      pads (p),
      stopAllButton (tr ("Stop all pads"), PadIcon::Stop),
      undoButton (tr ("Undo"), PadIcon::Undo),
      redoButton (tr ("Redo"), PadIcon::Redo),
      pinButton (tr ("Pin to the mixer"), PadIcon::Pin),
      listingButton (tr ("Show as a listing"), PadIcon::List),
      moreButton (tr ("More"), PadIcon::More),
      waveEdit (p)
{
    // Header.
    const auto header = [this] (juce::Button& button, const juce::String& tooltip, std::function<void()> onClick)
    {
        button.setDescription (tooltip);
        button.setTooltip (tooltip);
        button.onClick = std::move (onClick);
        addAndMakeVisible (button);
    };
    // The three header callbacks below that leave the panel or open a menu are looked up at click
    // time, so onPinToMixer and onShowListing may be assigned after construction or left empty.
    header (pinButton, tr ("Moves the Sample Pads to the right of the master channel as a listing"), [this]
            {
                if (onPinToMixer)
                    onPinToMixer(); });
    header (listingButton, tr ("Shows the Sample Pads in this window as a listing; the grid icon there brings the pads back"), [this]
            {
                if (onShowListing)
                    onShowListing(); });
    header (moreButton, tr ("Load or save a pad kit, select all pads, Reset Window"), [this]
            { showMoreMenu(); });
    resetWindowButton.setButtonText (tr ("Reset Window"));
    resetWindowButton.setTitle (tr ("Reset Window"));
    // Takes the same path as the entry of the More menu, so both behave alike.
    header (resetWindowButton, tr ("Back to the opening size of the window, with the waveform folded"), [this]
            { onMoreMenuResult (resetWindowId); });

    // The 64 cells; only the current bank's are shown.
    for (int i = 0; i < SamplePads::numPads; ++i)
    {
        // Cell i is stored at position i, and the rest of the panel indexes cells by pad number on
        // that basis. addChildComponent leaves the cell hidden until setBankVisible picks the bank
        // to show.
        auto cell = std::make_unique<PadCell> (pads, i);
        wireCell (*cell);
        addChildComponent (*cell);
        cells.push_back (std::move (cell));
    }

    for (int k = 0; k < 4; ++k)
    {
        auto& button = bankButtons[k];
        const auto text = tr ("Bank ") + juce::String::charToString ((juce::juce_wchar) ('A' + k));
        const auto tooltip = tr ("Shows the 16 pads of this bank: ") + text;
        button.setButtonText (text);
        button.setTitle (text);
        button.setTooltip (tooltip);
        button.setDescription (tooltip);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (bankRadioGroup);
        button.onClick = [this, k]
        {
            // In a radio group a click message can also reach the button being switched off, which
            // the state check ignores. The second check keeps a click on the current bank from
            // resetting the selection.
            if (bankButtons[k].getToggleState() && k != currentBank)
                showBank (k);
        };
        addAndMakeVisible (button);
    }
    currentBank = 0;
    // Set silently, as a notification would run showBank before the controls it refreshes have
    // been set up.
    bankButtons[0].setToggleState (true, juce::dontSendNotification);
    setBankVisible();

    // Kit section.
    styleLabel (titleLabel, tr ("SAMPLE PADS"), 13.0f, textNormal, true);
    styleLabel (hintLabel, {}, 11.0f, textDim);
    styleLabel (masterLabel, tr ("Master"), 11.0f, textDim);
    masterLabel.setJustificationType (juce::Justification::centredRight);
    styleLabel (masterValueLabel, {}, 11.0f, textNormal);
    for (auto* label : { &titleLabel, &hintLabel, &masterLabel, &masterValueLabel })
        addAndMakeVisible (*label);
    masterKnob.setTooltip (tr ("Master volume of the Sample Pads (all pads together). Double-click = 0 dB."));
    masterKnob.setTitle (tr ("Master"));
    // Runs before onValueChange is assigned, so limiting the level to the knob's range does not
    // alter the kit. A masterGain that is not finite shows as 0 dB.
    masterKnob.setLevel (std::isfinite (pads.masterGain) ? juce::jlimit (masterKnob.getMinimum(), masterKnob.getMaximum(), pads.masterGain) : 0.0f);
    masterKnob.onValueChange = [this] (float v)
    {
        // While syncingMaster is set the knob's movement is neither stored nor reported as an
        // edit.
        if (syncingMaster)
            return;
        // The gain is kept twice, in dB and as the factor computed from it; both have to be
        // written together or the readout and the linear value drift apart.
        pads.masterGain = juce::jlimit (-96.0f, 6.0f, v);
        pads.masterGainLinear.exchange (PadKitJson::gainFromDb (pads.masterGain));
        updateMasterReadout();
        changed();
    };
    addAndMakeVisible (masterKnob);
    updateMasterReadout();

    styleLabel (midiInLabel, tr ("MIDI In"), 11.0f, textDim);
    styleLabel (channelLabel, "Ch", 11.0f, textDim);
    styleLabel (keyLabel, tr ("Key"), 11.0f, textDim);
    for (auto* label : { &midiInLabel, &channelLabel, &keyLabel })
        addAndMakeVisible (*label);

    midiPortBox.setTitle (tr ("MIDI In"));
    midiPortBox.onChange = [this]
    {
        const int id = midiPortBox.getSelectedId();
        // Id 1 is "All ports" and input n has id n + 2, so id 3 stands for midiPortIds[1].
        // Anything else, including no selection, stores "*".
        pads.midiPort = id >= 2 && id - 2 < midiPortIds.size() ? midiPortIds[id - 2] : juce::String ("*");
        changed();
    };
    addAndMakeVisible (midiPortBox);

    midiChannelBox.setTitle (tr ("MIDI channel"));
    midiChannelBox.addItem (tr ("All"), 1);
    for (int ch = 1; ch <= 16; ++ch)
        midiChannelBox.addItem (juce::String (ch), ch + 1);
    // Channel 0 means all, and each channel sits at its number plus one: channel 10 is item 11.
    // The handler below takes the one off again.
    midiChannelBox.setSelectedId (juce::jlimit (0, 16, (int) pads.midiChannel) + 1, juce::dontSendNotification);
    midiChannelBox.onChange = [this]
    {
        pads.midiChannel = juce::jlimit (0, 16, midiChannelBox.getSelectedId() - 1);
        changed();
    };
    addAndMakeVisible (midiChannelBox);
    refreshMidiPorts();

    // The handler outlives this lambda and keeps references to the button, a member of the panel,
    // and to the kit's own flag, so the kit must outlive the panel.
    const auto kitSwitch = [this] (juce::TextButton& button, const juce::String& text, bool state, std::atomic<bool>& field)
    {
        button.setButtonText (text);
        button.setClickingTogglesState (true);
        button.setToggleState (state, juce::dontSendNotification);
        button.setColour (juce::TextButton::buttonOnColourId, darkAccent());
        button.onClick = [this, &button, &field]
        {
            field.store (button.getToggleState());
            changed();
        };
        addAndMakeVisible (button);
    };
    kitSwitch (velocityButton, tr ("Vel"), pads.velocity.load(), pads.velocity);
    kitSwitch (normalizeButton, tr ("Norm"), pads.normalize.load(), pads.normalize);

    setupIcon (undoButton, tr ("Undo (Ctrl+Z)"), []
               { WindowHost::current().mixerUndoHook (false); });
    setupIcon (redoButton, tr ("Redo (Shift+Ctrl+Z)"), []
               { WindowHost::current().mixerUndoHook (true); });
    // Only raises the flag in the kit; no pad is stopped in this handler itself.
    setupIcon (stopAllButton, tr ("Stop all playing pads. Right-click: MIDI Learn (note or CC)."), [this]
               { pads.stopAll.store (true); });
    stopAllButton.onRightClick = [this]
    { showStopMidiMenu (pads); };
    for (auto* button : { &undoButton, &redoButton, &stopAllButton })
        addAndMakeVisible (*button);

    keyButton.setClickingTogglesState (true);
    keyButton.setColour (juce::TextButton::buttonOnColourId, darkAccent());
    keyButton.setTitle (tr ("Key"));
    addAndMakeVisible (keyButton);
    // Learning a key needs the focus on the panel, or the key press would go to another component.
    // refreshEditor then shows the prompt, or takes it away when the button is switched off.
    keyButton.onClick = [this]
    {
        if (keyButton.getToggleState())
            grabKeyboardFocus();
        refreshEditor();
    };

    recordSourceBox.setTextWhenNothingSelected (tr ("Record source"));
    recordSourceBox.setTitle (tr ("Record source"));
    recordSourceBox.onChange = [this]
    {
        // Id 0 means nothing is selected, for instance after the list was cleared; the last choice
        // is then kept.
        if (const int id = recordSourceBox.getSelectedId(); id > 0)
            pads.recSourceChoice = id;
    };
    addAndMakeVisible (recordSourceBox);
    recButton.setButtonText (tr ("Rec"));
    recButton.setClickingTogglesState (true);
    recButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (muteRed));
    recButton.onClick = [this]
    { toggleRecording(); };
    addAndMakeVisible (recButton);
    styleLabel (recTimeLabel, {}, 11.0f, textDim);
    addAndMakeVisible (recTimeLabel);
    styleLabel (chokeLabel, tr ("Choke"), 11.0f, textDim);
    addAndMakeVisible (chokeLabel);
    chokeBox.setTitle (tr ("Choke"));
    chokeBox.addItem ("-", 1);
    for (int group = 1; group <= 8; ++group)
        chokeBox.addItem (juce::String (group), group + 1);
    chokeBox.onChange = [this]
    {
        const int id = chokeBox.getSelectedId();
        // Item 1 is "no group" and group g has id g + 1, so id 4 stores 3. Only the primary pad
        // gets the group, even if several are selected.
        pads.pads[(size_t) selectedPad].choke.exchange (id < 2 ? 0 : std::min (id - 1, 8));
        changed();
        cells[(size_t) selectedPad]->repaint();
    };
    addAndMakeVisible (chokeBox);

    // The selected pad's editor.
    setWantsKeyboardFocus (true);
    styleLabel (padTitleLabel, {}, 13.0f, textNormal, true);
    styleLabel (sampleInfoLabel, {}, 11.0f, textDim);
    addAndMakeVisible (padTitleLabel);
    addAndMakeVisible (sampleInfoLabel);
    renameButton.setButtonText (tr ("Rename"));
    renameButton.onClick = [this]
    { askRename (selectedPad); };
    addAndMakeVisible (renameButton);
    clearButton.setButtonText (tr ("Clear"));
    clearButton.onClick = [this]
    {
        // refreshPadGains brings the cells, the waveform and the editor in line with the emptied
        // pad, not just the gain knobs.
        clearPadSlot (pads, selectedPad);
        refreshPadGains();
    };
    addAndMakeVisible (clearButton);
    styleLabel (noteLabel, tr ("MIDI Note"), 11.0f, textDim);
    styleLabel (ccLabel, "CC", 11.0f, textDim);
    addAndMakeVisible (noteLabel);
    addAndMakeVisible (ccLabel);
    setupNumberField (noteEditor);
    setupNumberField (ccEditor);
    noteEditor.setTitle (tr ("MIDI Note"));
    ccEditor.setTitle ("CC");
    // Return commits at once, and giving up the focus then makes onFocusLost commit the same text
    // again, so commitNote has to bear being called twice. The CC field below works the same way.
    noteEditor.onReturnKey = [this]
    {
        commitNote();
        noteEditor.giveAwayKeyboardFocus();
    };
    noteEditor.onFocusLost = [this]
    { commitNote(); };
    ccEditor.onReturnKey = [this]
    {
        commitCc();
        ccEditor.giveAwayKeyboardFocus();
    };
    ccEditor.onFocusLost = [this]
    { commitCc(); };
    addAndMakeVisible (ccEditor);
    addAndMakeVisible (noteEditor);
    learnButton.setButtonText (tr ("Learn"));
    learnButton.setClickingTogglesState (true);
    learnButton.setColour (juce::TextButton::buttonOnColourId, darkAccent());
    // learnIndex holds the pad that is learning, or -1 for none; selectionChanged moves it along
    // while the button is on.
    learnButton.onClick = [this]
    { pads.learnIndex.exchange (learnButton.getToggleState() ? selectedPad : -1); };
    addAndMakeVisible (learnButton);
    playButton.setButtonText (tr ("Play"));
    playButton.onClick = [this]
    { pads.pads[(size_t) selectedPad].trigger.exchange (1.0f); };
    addAndMakeVisible (playButton);

    // The waveform view.
    waveEdit.onEdited = [this]
    { refreshEditor(); };
    addAndMakeVisible (waveEdit);
    // The fold state is remembered by a marker file: if it exists the waveform is shown, otherwise
    // the panel opens folded.
    waveFolded = ! padWaveShownFile().existsAsFile();
    foldArrow.collapsed = waveFolded;
    waveEdit.setVisible (! waveFolded);
    foldArrow.setTitle (tr ("Waveform panel"));
    foldArrow.setDescription (tr ("Shows or hides the waveform of the selected pad"));
    foldArrow.setTooltip (tr ("Show / hide the waveform"));
    foldArrow.onClick = [this]
    { setWaveFolded (! waveFolded); };
    addAndMakeVisible (foldArrow);

    // The height depends on waveFolded, so this has to follow the marker check above.
    setSize (panelWidth, waveFolded ? foldedHeight : shownHeight);
    // With no modifiers held this selects pad 0 alone and fills the hint, the title and the editor
    // through selectionChanged.
    selectPad (0, {});
    refreshPadGains();
    refreshHelpTexts();
    startTimerHz (timerHz);
}

// Anyone who still holds the alive flag reads false from here on.
PadPanel::~PadPanel()
{
    *alive = false;
    stopTimer();
}

// Reports an edit of the kit to its owner, if one listens. Handlers write the new value first, so
// the listener finds it in place.
void PadPanel::changed()
{
    if (pads.onChange)
        pads.onChange();
}

// The handlers capture the panel and take the pad number from the cell's call. onDragMove drops
// that number, since the pointer's position alone decides which pad is marked as the target.
void PadPanel::wireCell (PadCell& cell)
{
    cell.onSelect = [this] (int i, const juce::ModifierKeys& mods)
    { selectPad (i, mods); };
    cell.onGainDelta = [this] (int i, float d)
    { applyGainDelta (i, d); };
    cell.onGainReset = [this] (int i)
    { resetGains (i); };
    cell.onRename = [this] (int i)
    { askRename (i); };
    cell.onMidiLearn = [this] (int i)
    { startMidiLearn (i); };
    cell.onKeyLearn = [this] (int i)
    { startKeyLearn (i); };
    cell.onClearKey = [this] (int i)
    { clearKey (i); };
    cell.onFilesDropped = [this] (int i, const juce::Array<juce::File>& files)
    { loadDroppedFiles (i, files); };
    cell.onImportFolders = [this] (int i, const juce::Array<juce::File>& folders)
    { importFolder (i, folders); };
    cell.onDragMove = [this] (int, juce::Point<int> screenPos)
    { markDropTarget (screenPos); };
    cell.onDragEnd = [this] (int i, juce::Point<int> screenPos)
    { endPadDrag (i, screenPos); };
}

void PadPanel::setBankVisible()
{
    // Integer division gives the bank: pad 37 belongs to bank 2, the third one.
    for (int i = 0; i < SamplePads::numPads; ++i)
        cells[(size_t) i]->setVisible (i / 16 == currentBank);
}

// Applies a click to the selection. It keeps two rules that other methods build on: the selection
// is never empty afterwards, and it stays within the current bank. selectedPad, the pad the editor
// shows, is always one of the selected pads.
void PadPanel::selectPad (int index, const juce::ModifierKeys& mods)
{
    index = juce::jlimit (0, SamplePads::numPads - 1, index);
    const int bank = index / 16;
    if (bank == currentBank)
    {
        // showBank arrives here with an empty selection; filling it keeps the use of begin() at
        // the end valid.
        if (selection.empty())
            selection.insert (index);
    }
    else
    {
        currentBank = juce::jlimit (0, 3, bank);
        bankButtons[currentBank].setToggleState (true, juce::dontSendNotification);
        setBankVisible();
        // Pads and anchor of the bank just left are dropped, so a Shift range cannot reach across
        // banks.
        selection.clear();
        anchorPad = -1;
        selection.insert (index);
    }

    if (mods.isCommandDown() || mods.isCtrlDown())
    {
        // Toggles the pad, but the last selected one cannot be taken out.
        if (selection.count (index) != 0)
        {
            if (selection.size() >= 2)
                selection.erase (index);
        }
        else
            selection.insert (index);
    }
    else if (mods.isShiftDown() && anchorPad >= 0)
    {
        // With the anchor at 2, a Shift click on 5 selects 2 to 5. The anchor stays, so a further
        // Shift click on 0 selects 0 to 2.
        selection.clear();
        for (int i = std::min (index, anchorPad); i <= std::max (index, anchorPad); ++i)
            selection.insert (i);
    }
    else
        selection = { index };

    if (! mods.isShiftDown())
        anchorPad = index;
    // If the click has just taken this pad out, the first one still selected becomes the primary
    // pad.
    selectedPad = selection.count (index) != 0 ? index : *selection.begin();
    selectionChanged();
}

void PadPanel::showBank (int bank)
{
    // Set before selectPad, which then finds the bank unchanged and simply selects its first pad:
    // for bank 2 that is pad 32.
    currentBank = juce::jlimit (0, 3, bank);
    bankButtons[currentBank].setToggleState (true, juce::dontSendNotification);
    setBankVisible();
    selection.clear();
    anchorPad = -1;
    selectPad (16 * currentBank, {});
    refreshPadGains();
    A11y::announce (tr ("Bank ") + juce::String::charToString ((juce::juce_wchar) ('A' + currentBank)), A11y::defaultPriority);
}

void PadPanel::syncKnob (PadCell& cell)
{
    // The flag is up only around setLevel and marks the change as coming from the kit rather than
    // from the user.
    cell.syncingGain = true;
    const auto& knob = cell.gainKnob;
    const float gain = pads.pads[(size_t) cell.index].gain;
    // Affects the display only: a gain outside the knob's range shows at its limit and one that is
    // not finite at the default, while the pad keeps its stored value.
    const float wanted = std::isfinite (gain) ? juce::jlimit (knob.getMinimum(), knob.getMaximum(), gain) : knob.getDefault();
    if (! approximatelyEqual (wanted, knob.getLevel()))
        cell.gainKnob.setLevel (wanted);
    cell.syncingGain = false;
    cell.repaint();
}

void PadPanel::refreshPadGains()
{
    for (auto& cell : cells)
        syncKnob (*cell);
    waveEdit.index = selectedPad;
    // Marks the stored peaks as belonging to no sample, so they are not taken for those of the pad
    // now shown.
    waveEdit.peaks.sampleId = WaveEdit::invalidSampleId;
    waveEdit.repaint();
    refreshEditor();
}

void PadPanel::updateMasterReadout()
{
    const float gain = pads.masterGain;
    juce::String text;
    // Written as a negation so that NaN also reads "-inf", as does everything from -95.5 dB down.
    // The plus sign starts above 0.04, which keeps it away from values that round to 0.0; 3.26
    // reads "+3.3 dB".
    if (! (gain > -95.5f))
        text = "-inf";
    else
        text = (gain > 0.04f ? "+" : "") + juce::String (gain, 1) + " dB";
    masterValueLabel.setText (text, juce::dontSendNotification);
}

void PadPanel::refreshMidiPorts()
{
    const auto inputs = listMidiInputs ? listMidiInputs() : juce::Array<juce::MidiDeviceInfo>();
    juce::String signature;
    for (const auto& input : inputs)
        signature << input.identifier << "|";
    // Rebuilds the list only when the inputs have changed, and not while it is open under the
    // user's pointer. In that case the new signature is not stored, so the next call tries again.
    if (signature == midiPortSignature || midiPortBox.isPopupActive())
        return;
    midiPortSignature = signature;
    midiPortIds.clear();
    midiPortBox.clear (juce::dontSendNotification);
    midiPortBox.addItem (tr ("All ports"), 1);
    int selectId = 1;
    for (int i = 0; i < inputs.size(); ++i)
    {
        // The identifier is added even for an input without a name, which gets no item; otherwise
        // the ids after it would no longer match their positions.
        midiPortIds.add (inputs[i].identifier);
        if (inputs[i].name.isNotEmpty())
            midiPortBox.addItem (inputs[i].name, i + 2);
        if (inputs[i].identifier == pads.midiPort)
            selectId = i + 2;
    }
    // If the kit's port is not connected, "All ports" is shown, but silently, so pads.midiPort
    // keeps its identifier and is picked again once that input is back in a rebuilt list.
    midiPortBox.setSelectedId (selectId, juce::dontSendNotification);
}

// Carries a changed selection to everything that shows it; methods that alter selection or
// selectedPad end by calling it. The plain hint is written first, because refreshEditor at the end
// may replace it with a learn prompt.
void PadPanel::selectionChanged()
{
    for (int i = 0; i < SamplePads::numPads; ++i)
    {
        auto& cell = *cells[(size_t) i];
        cell.selected = selection.count (i) != 0;
        cell.primary = i == selectedPad;
        cell.repaint();
    }
    hintLabel.setText (selectionHint(), juce::dontSendNotification);
    hintLabel.setTooltip ({});
    waveEdit.index = selectedPad;
    waveEdit.peaks.sampleId = WaveEdit::invalidSampleId;
    waveEdit.repaint();
    // JUCE can give the focus only to a component on screen, and the constructor gets here before
    // the panel is shown.
    if (isShowing())
        grabKeyboardFocus();
    // A running MIDI learn follows the selection instead of staying with the former pad.
    if (learnButton.getToggleState())
        pads.learnIndex.exchange (selectedPad);
    refreshEditor();
}

juce::String PadPanel::selectionHint() const
{
    return selection.size() < 2 ? tr ("Drag = move pad") : juce::String ((int) selection.size()) + tr (" selected: knob moves all");
}

void PadPanel::refreshEditor()
{
    const int p = selectedPad;
    const auto& pad = pads.pads[(size_t) p];
    padTitleLabel.setText (tr ("Pad ") + padLabel (p) + (pad.name.isNotEmpty() ? "  -  " + pad.name : juce::String()),
                           juce::dontSendNotification);
    // The pointer is loaded once, so the check and the figures below concern the same sample; the
    // rate check avoids a division by zero.
    if (const auto* sample = pad.sample.load(); sample != nullptr && sample->sampleRate > 0.0)
    {
        // A length of 88200 at 44100 Hz gives 2.00 s. start and end are fractions of the length,
        // so 0.25 and 0.75 give a play time of 1.00 s.
        const double seconds = (double) sample->length / sample->sampleRate;
        sampleInfoLabel.setText (juce::String (seconds, 2) + " s   " + juce::String ((int) sample->sampleRate) + tr (" Hz   play ")
                                     + juce::String (seconds * (double) (pad.end.load() - pad.start.load()), 2) + " s",
                                 juce::dontSendNotification);
    }
    else
        sampleInfoLabel.setText ({}, juce::dontSendNotification);

    // The key prompt goes as soon as the learn ends, however it ends (a key, Escape, Backspace,
    // a refused key, a second click on the key button); the MIDI prompt stays until the
    // selection changes, as it always has.
    const auto keyPrompt = tr ("Press a computer key (Backspace = clear, Esc = cancel)");
    // The key prompt wins if both learns are on. The last branch recognises the prompt by its
    // text, so it replaces only that one and leaves other hints alone.
    if (keyButton.getToggleState())
        hintLabel.setText (keyPrompt, juce::dontSendNotification);
    else if (learnButton.getToggleState())
        hintLabel.setText (tr ("Play a MIDI note or move a controller"), juce::dontSendNotification);
    else if (hintLabel.getText() == keyPrompt)
        hintLabel.setText (selectionHint(), juce::dontSendNotification);

    const auto keyText = keyButton.getToggleState() ? tr ("Press key")
                         : pad.key != 0             ? juce::KeyPress (pad.key).getTextDescription()
                                                    : juce::String ("-");
    // The layout is redone only when the text differs, not on every refresh.
    if (keyButton.getButtonText() != keyText)
    {
        keyButton.setButtonText (keyText);
        resized(); // a longer key name ("Space") widens the field
    }

    const auto showNumber = [] (juce::TextEditor& field, int value)
    {
        // A field being typed in is left alone, since a refresh can come at any time, for instance
        // from an edit in the waveform. A negative value means unassigned and empties the field.
        if (field.hasKeyboardFocus (true))
            return;
        field.setText (value >= 0 ? juce::String (value) : juce::String(), juce::dontSendNotification);
    };
    showNumber (noteEditor, pad.note.load());
    showNumber (ccEditor, pad.cc.load());
    // Group g has id g + 1, as in the handler; set silently so that showing a pad does not count
    // as an edit.
    chokeBox.setSelectedId (juce::jlimit (0, 8, (int) pad.choke.load()) + 1, juce::dontSendNotification);
    waveEdit.repaint();
}

void PadPanel::selectAll()
{
    // Adds only the 16 pads of the current bank, for bank 1 those from 16 to 31. The primary pad
    // and the anchor stay as they are.
    for (int i = currentBank * 16; i < currentBank * 16 + 16; ++i)
        selection.insert (i);
    selectionChanged();
}

void PadPanel::refreshHelpTexts()
{
    const auto tip = [] (juce::SettableTooltipClient& client, const char* key)
    { client.setTooltip (helpText (key)); };
    // Replaces any tooltip the constructor gave these controls; the header buttons and the master
    // knob are not in the list and keep theirs.
    tip (midiPortBox, "h.pad.midiPort");
    tip (midiChannelBox, "h.pad.midiCh");
    tip (velocityButton, "h.pad.vel");
    tip (normalizeButton, "h.pad.norm");
    tip (undoButton, "h.pad.undo");
    tip (redoButton, "h.pad.redo");
    tip (stopAllButton, "h.pad.stop");
    tip (keyButton, "h.pad.key");
    tip (recordSourceBox, "h.pad.recSource");
    tip (recButton, "h.pad.rec");
    tip (chokeBox, "h.pad.choke");
    tip (renameButton, "h.pad.rename");
    tip (clearButton, "h.pad.clear");
    // The label and its field share one key, so pointing at either shows the same help.
    tip (noteLabel, "h.pad.note");
    tip (noteEditor, "h.pad.note");
    tip (ccLabel, "h.pad.cc");
    tip (ccEditor, "h.pad.cc");
    tip (learnButton, "h.pad.learn");
    tip (playButton, "h.pad.play");
    tip (waveEdit, "h.pad.wave");
    for (auto& cell : cells)
        cell->gainKnob.setTooltip (helpText ("h.pad.gain"));
}
