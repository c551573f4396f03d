/*
 * Shows a list of tick boxes, turns the ticked ones into a bit mask and, after a second question,
 * hands that mask to a callback. Each row pairs a box with a bit, and the mask is worked out from
 * the boxes whenever it is needed, so there is no second copy of the choice to keep in step. A
 * click on a box leads to refresh(), which derives the "Reset All" tick and the state of the Reset
 * button from the mask. Nothing is moved or removed by this code: writeRequest() only stores the
 * mask as text for a later step.
 */
#include "hardware/ui/ResetWindow.h"

#include "platform/TextFiles.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
// A row needs 24 for the box and 20 for the description, so both fit in rowHeight (46) with 2 to
// spare; raising either by more means raising rowHeight too.
constexpr int margin = 14, boxHeight = 24, descriptionIndent = 26, descriptionHeight = 20, resetAllGap = 8;
constexpr int buttonWidth = 90, buttonHeight = 30, buttonGap = 8, noteGap = 6, noteMaxHeight = 44;
constexpr float textPoints = 13.0f;

// The texts are kept untranslated; tr() is applied when a page is built, so the table does not
// depend on a language being loaded at program start.
struct RowText
{
    const char* title;
    const char* description;
    // Bits must be distinct powers of two other than recordingsBit and together make resetAllMask:
    // 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127 = 0x7f. A new row without a wider mask would not count
    // for the "Reset All" tick.
    int bit;
};

// "Reset All" is the switch of the seven below it; "Recordings" goes only on its own.
const RowText resetAllRows[] = {
    { "Settings", "App settings, window sizes, theme, language, MIDI Learn.", 1 },
    { "Hardware", "Audio device, sample rate, buffer, input and output names.", 2 },
    { "Key Commands", "All shortcuts back to the defaults.", 4 },
    { "Plug-In Scanner", "The list of scanned plug-ins. They are scanned again at the next start.", 8 },
    { "Presets", "Your channel presets and plug-in presets.", 16 },
    { "Scenes", "Your scene files and scene templates.", 32 },
    { "Sample Pad Kits", "The saved pad kits.", 64 },
};
} // namespace

ResetWindow::Content::Content (ResetWindow& window, std::function<void (int)> resetCallback)
    : owner (window), onReset (std::move (resetCallback))
{
    // A bit value of 0 marks the row that only switches others: mask() and tickedTitles() skip it,
    // and addRow() leaves its onClick to the handler below.
    addRow (resetAllBox, tr ("Reset All"), tr ("Everything below at once, as if Zantu Mix was just installed."), 0, false);
    for (const auto& row : resetAllRows)
    {
        // Rows keep references to the boxes. Holding each box through a unique_ptr keeps its
        // address fixed while the vector grows.
        resetAllBoxes.push_back (std::make_unique<juce::ToggleButton>());
        addRow (*resetAllBoxes.back(), tr (row.title), tr (row.description), row.bit, true);
    }
    addRow (recordingsBox, tr ("Recordings"), tr ("The recorded files. Not part of Reset All: tick it on its own."), recordingsBit, false);

    resetAllBox.onClick = [this]
    {
        // The seven boxes copy the new state silently, so one refresh() at the end is enough. With
        // three of them ticked "Reset All" is off, and a click turns it on and ticks the other
        // four.
        for (auto& row : rows)
            if (row.bit != 0 && row.bit != recordingsBit)
                row.box.setToggleState (resetAllBox.getToggleState(), juce::dontSendNotification);
        refresh();
    };

    note = tr ("What you tick moves to the folder \"ZantuMix Reset (date)\", nothing is deleted. Zantu Mix closes after Reset; open it again.");
    cancelButton.setButtonText (tr ("Cancel"));
    cancelButton.onClick = [this]
    { owner.closeButtonPressed(); };
    resetButton.setButtonText (tr ("Reset"));
    resetButton.setTooltip (tr ("Moves what is ticked away and closes Zantu Mix."));
    resetButton.onClick = [this]
    { confirm(); };
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (resetButton);

    refresh();
    // The size comes last because it triggers resized(), which lays out the rows: nine of them
    // give 46 * 9 + 152 = 566.
    setSize (width, rowHeight * (int) rows.size() + 152);
}

ResetWindow::Content::~Content() = default;

void ResetWindow::Content::addRow (juce::ToggleButton& box, const juce::String& title, const juce::String& description, int bit, bool inResetAll)
{
    juce::ignoreUnused (inResetAll); // the seven boxes of "Reset All" are resetAllBoxes
    box.setButtonText (title);
    box.setTooltip (description);
    // Assistive technology reads the description from the box, so the label below is kept out of
    // its reach.
    box.setDescription (description);
    addAndMakeVisible (box);

    auto label = std::make_unique<juce::Label> (juce::String(), description);
    label->setFont (juce::Font (textPoints));
    // A first colour only; resized() replaces it with one checked against the panel behind the
    // label.
    label->setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    label->setInterceptsMouseClicks (false, false);
    label->setAccessible (false);
    addAndMakeVisible (*label);
    // A Row holds a reference, so it can be moved as the vector grows but not assigned: erasing
    // from or sorting `rows` would not compile.
    rows.push_back ({ box, std::move (label), bit });
    if (bit != 0)
        box.onClick = [this]
        { refresh(); };
}

int ResetWindow::Content::mask() const
{
    // Settings and Presets ticked give 1 | 16 = 17; nothing ticked gives 0.
    int m = 0;
    for (const auto& row : rows)
        if (row.bit != 0 && row.box.getToggleState())
            m |= row.bit;
    return m;
}

juce::StringArray ResetWindow::Content::tickedTitles() const
{
    // Uses the same test as mask(), so the question names just the rows whose bits are passed on;
    // "Reset All" itself does not appear.
    juce::StringArray names;
    for (const auto& row : rows)
        if (row.bit != 0 && row.box.getToggleState())
            names.add (row.box.getButtonText());
    return names;
}

juce::String ResetWindow::Content::question() const
{
    return tr ("Reset these now?\n\n") + tickedTitles().joinIntoString (", ")
           + tr ("\n\nZantu Mix closes. They are moved to the folder \"ZantuMix Reset (date)\" when you open it again.");
}

void ResetWindow::Content::refresh()
{
    const int m = mask();
    // Only the seven bits are compared: 127 and 255 (recordings too) tick "Reset All", 63 does
    // not. The box itself has no bit, so setting it cannot change the mask just read.
    resetAllBox.setToggleState ((m & resetAllMask) == resetAllMask, juce::dontSendNotification);
    resetButton.setEnabled (m != 0);
}

void ResetWindow::Content::confirm()
{
    // The mask is taken before the question is shown and travels with the callback, so what is
    // reset matches what the message listed even if a tick changes meanwhile.
    const int m = mask();
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (tr ("Reset"))
                             .withMessage (question())
                             .withButton (tr ("Reset"))
                             .withButton (tr ("Cancel"))
                             .withAssociatedComponent (this);
    juce::Component::SafePointer<Content> safe (this);
    DialogUtil::showMessageBoxNearMouse (options, [safe, m] (int result)
                                         {
                                             // Result 1 is the consent. Any other answer, a page
                                             // deleted while the question was open or an unset
                                             // callback ends here with the ticks untouched.
                                             if (result != 1 || safe == nullptr || safe->onReset == nullptr)
                                                 return;
                                             // The window is hidden first, since the callback may
                                             // go on to end the program and nothing more is done
                                             // here after it.
                                             safe->owner.closeButtonPressed();
                                             safe->onReset (m); });
}

void ResetWindow::Content::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    // resized() works out the text colours for this same rectangle, so the inset of 6 must agree
    // in both places.
    fillGlassPanel (g, getLocalBounds().reduced (6), 7.0f);
    if (note.isNotEmpty() && ! noteArea.isEmpty())
    {
        juce::AttributedString text;
        text.append (note, juce::Font (textPoints),
                     readableOnGlassIn (findColour (juce::Label::textColourId), bodyTextContrast, getLocalBounds().reduced (6), noteArea));
        text.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout layout;
        layout.createLayout (text, (float) noteArea.getWidth());
        // The first baseline 13 below the area's top.
        const float ascent = layout.getNumLines() > 0 ? layout.getLine (0).ascent : textPoints;
        // An ascent of 10 trims 3 off the top and puts the baseline at 3 + 10 = 13. An ascent
        // above 13 gives a negative trim, which moves the start up instead.
        layout.draw (g, noteArea.toFloat().withTrimmedTop (13.0f - ascent));
    }
}

void ResetWindow::Content::resized()
{
    auto area = getLocalBounds().reduced (margin);
    // The buttons are cut from the bottom first, so the rows and the note share only what is left.
    auto buttons = area.removeFromBottom (buttonHeight);
    resetButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (buttonGap);
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));

    auto rowsArea = area;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto row = rowsArea.removeFromTop (rowHeight);
        rows[i].box.setBounds (row.removeFromTop (boxHeight));
        rows[i].description->setBounds (row.removeFromTop (descriptionHeight).withTrimmedLeft (descriptionIndent));
        if (i == 0)
            rowsArea.removeFromTop (resetAllGap);
    }
    rowsArea.removeFromTop (noteGap);
    // The note gets at most 44 and stays 8 clear of the buttons. At the full height it starts at
    // 442 and ends at min(486, 514) = 486. With too little room jmax makes the area empty, and
    // paint() then skips the note.
    const int noteBottom = juce::jmin (rowsArea.getY() + noteMaxHeight, area.getBottom() - buttonGap);
    noteArea = rowsArea.withBottom (juce::jmax (rowsArea.getY(), noteBottom));

    // Every text lies on the glass panel: each reads on the band of its shading where it sits
    // (the lightest band, at the top, holds "Reset All").
    const auto panel = getLocalBounds().reduced (6);
    const auto text = findColour (juce::Label::textColourId);
    // This has to follow the layout loop, because each colour depends on where the row has ended
    // up.
    for (auto& row : rows)
    {
        row.box.setColour (juce::ToggleButton::textColourId, readableOnGlassIn (text, bodyTextContrast, panel, row.box.getBounds()));
        row.description->setColour (juce::Label::textColourId, readableOnGlassIn (text, bodyTextContrast, panel, row.description->getBounds()));
    }
}

//==================================================================================================
ResetWindow::ResetWindow (std::function<void (int)> onReset)
    : juce::DocumentWindow (tr ("Reset"), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    // The page stores the window reference without using it in its constructor, which matters
    // because the window is still being built here.
    auto* content = new Content (*this, std::move (onReset));
    content->setTitle (tr ("Reset"));
    setContentOwned (content, true);
    setResizable (false, false);
}

ResetWindow::~ResetWindow() = default;

ResetWindow::Content* ResetWindow::getResetContent() const
{
    return dynamic_cast<Content*> (getContentComponent());
}

bool ResetWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    // Escape counts only without modifiers; with one held it goes on to the base class like other
    // keys.
    const bool plainEscape = code == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
                             && ! mods.isCommandDown();
    // Command is Control here: Ctrl+W with Alt up.
    const bool closeKey = (code == 'w' || code == 'W') && mods.isCommandDown() && ! mods.isAltDown();
    if (plainEscape || closeKey)
    {
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

void ResetWindow::closeButtonPressed()
{
    // The close button, Cancel, the keys and a confirmed reset all come through here.
    setVisible (false);
}

bool ResetWindow::writeRequest (const juce::File& folder, int mask)
{
    // An existing folder is used as it is; a missing one that cannot be created ends the method
    // before anything is written.
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;
    // A negative mask is written as 0, so the file holds digits without a sign: 17 becomes "17"
    // and -5 becomes "0".
    return platform::writeTextFile (folder.getChildFile (requestFileName), juce::String (juce::jmax (0, mask)));
}
