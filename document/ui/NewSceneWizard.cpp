/*
 * Runs the dialog that collects the settings of a new scene and hands them over as one
 * NewSceneRequest. The chosen card decides which controls show: refresh refills the source list
 * and sets visibility, while most control changes only ask for a repaint. makeRequest and
 * summaryRows read the controls afresh on each call, so no second copy of the choices has to be
 * kept in step. Combo box ids carry meaning throughout: 1 stands for the current or default value,
 * and higher ids lead back to a list index or an output routing id.
 */
#include "document/ui/NewSceneWizard.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr juce::uint32 chosenColour = 0xff3a67b8;
constexpr int cardsHeight = 186;
constexpr int footerFromBottom = 52;
constexpr int columnGap = 12;
constexpr int scrollBarThickness = 10;
constexpr int maxTempoChars = 6;
constexpr float halfOpacity = 0.5f;

void styleWizardEditor (juce::TextEditor& editor, float height)
{
    editor.setFont (juce::Font (height));
    // Both heights used here, 14 and 13, round to a top indent of 6.
    editor.setIndents (8, juce::roundToInt (0.45f * height));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (sectionBg));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (sectionBorder));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (textBright));
}

// Toggle buttons get the blue for their on state; a button that is not toggled, such as
// createButton, gets it for its normal state.
void styleChosenColours (juce::TextButton& button, bool onColour)
{
    button.getProperties().set ("keepColours", true); // the look and feel keeps the blue below
    if (onColour)
    {
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (chosenColour));
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
    else
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (chosenColour));
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }
}

/** Adds the texts with ids from firstId; an empty text is left out and the ids after it stay. */
void addItems (juce::ComboBox& box, const juce::StringArray& texts, int firstId)
{
    // Ids follow the list index, not the number of items added: "A", "", "C" from id 2 get ids 2
    // and 4. Callers rely on this when they subtract firstId to find the list entry.
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].isNotEmpty())
            box.addItem (texts[i], firstId + i);
}

/** Item 1 "Current  (value)", then the list from id 2; id 1 chosen. */
void fillCurrentChoices (juce::ComboBox& box, const juce::String& current, const juce::StringArray& list)
{
    // The caption wraps the value in other text, so readers must test for id 1 and take the value
    // from the info instead of the box's text.
    box.addItem (tr ("Current  (") + current + ")", 1);
    addItems (box, list, 2);
    box.setSelectedId (1, juce::dontSendNotification);
}

/** The leading number of a text, 0 when there is none. */
double leadingNumber (const juce::String& text)
{
    // Text without a number reads as 0, and an infinite or NaN result becomes 0 as well, so
    // callers get a finite value.
    const double value = text.trim().getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

/** The output routing id of stereo output pair i + 1. */
int stereoOutputId (int i) { return i < 4 ? 10 + i : 4001 + i; }

juce::StringArray trimmedNames (const IoRows::Rows& rows)
{
    // Empty fields stay in the list as empty strings, so entry i still belongs to port i.
    juce::StringArray names;
    for (const auto& field : rows)
        names.add (field->getText().trim());
    return names;
}
} // namespace

NewSceneWizard::NewSceneWizard (NewSceneInfo sceneInfo, DoneCallback done)
    : WizardFrame (tr ("New Scene"), width, height), info (std::move (sceneInfo)), onDone (std::move (done))
{
    // Another card means another source list and other visible controls, so a repaint alone would
    // not do.
    cards.onChange = [this] (int)
    { refresh(); };
    addAndMakeVisible (cards);

    nameEditor.setText (info.defaultName, false);
    nameEditor.setSelectAllWhenFocused (true);
    styleWizardEditor (nameEditor, 14.0f);
    nameEditor.onReturnKey = [this]
    { create(); };
    nameEditor.onTextChange = [this]
    { repaint(); };
    addAndMakeVisible (nameEditor);

    // Left empty here; refresh fills it according to the card.
    addAndMakeVisible (sourceBox);

    hardwareBox.addItem (tr ("Same as current  (") + info.currentDevice + ")", 1);
    hardwareBox.addSeparator();
    addItems (hardwareBox, info.deviceNames, 2);
    hardwareBox.setSelectedId (1, juce::dontSendNotification);
    hardwareBox.onChange = [this]
    { repaint(); };
    addAndMakeVisible (hardwareBox);

    fillCurrentChoices (rateBox, info.currentSampleRate, info.sampleRates);
    fillCurrentChoices (bufferBox, info.currentBufferSize, info.bufferSizes);
    // The item ids of this box are the routing ids themselves, and makeRequest passes the chosen
    // one on unchanged.
    masterBox.addItem (tr ("Default  (") + info.masterOutputName + ")", 1);
    for (int i = 0; i < info.stereoOutLabels.size(); ++i)
        if (info.stereoOutLabels[i].isNotEmpty())
            masterBox.addItem (info.stereoOutLabels[i], stereoOutputId (i));
    masterBox.setSelectedId (1, juce::dontSendNotification);
    for (auto* box : { &rateBox, &bufferBox, &masterBox })
    {
        box->onChange = [this]
        { repaint(); };
        addAndMakeVisible (*box);
    }

    auto createNow = [this]
    { create(); };
    auto repaintNow = [this]
    { repaint(); };
    // The four lists must be filled before setStereo below, which shows the mono fields and takes
    // the height from the number of rows.
    ioRows.addRows (ioRows.monoInRows, info.monoInLabels, info.monoInNames, createNow, repaintNow);
    ioRows.addRows (ioRows.monoOutRows, info.monoOutLabels, info.monoOutNames, createNow, repaintNow);
    ioRows.addRows (ioRows.stereoInRows, info.stereoInLabels, info.stereoInNames, createNow, repaintNow);
    ioRows.addRows (ioRows.stereoOutRows, info.stereoOutLabels, info.stereoOutNames, createNow, repaintNow);
    ioRows.setStereo (false);
    // The false leaves ownership with this class, as ioRows is a member the viewport must not
    // delete.
    ioView.setViewedComponent (&ioRows, false);
    ioView.setScrollBarsShown (true, false);
    ioView.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (ioView);

    for (auto* button : { &monoButton, &stereoButton })
    {
        // The shared radio group turns one button off when the other goes on. The click handlers
        // then swap the fields; text in the hidden set is kept.
        button->setRadioGroupId (monoStereoGroup);
        button->setClickingTogglesState (true);
        styleChosenColours (*button, true);
        addAndMakeVisible (*button);
    }
    monoButton.setButtonText (tr ("Mono"));
    stereoButton.setButtonText (tr ("Stereo"));
    // Matches the setStereo (false) call above. The state is set without a notification, so the
    // two starting values have to be kept equal by hand.
    monoButton.setToggleState (true, juce::dontSendNotification);
    monoButton.onClick = [this]
    {
        ioRows.setStereo (false);
        repaint();
    };
    stereoButton.onClick = [this]
    {
        ioRows.setStereo (true);
        repaint();
    };

    placementBox.addItem (tr ("Right after the scene on display"), 1);
    placementBox.addItem (tr ("At the end of the list"), 2);
    placementBox.setSelectedId (1, juce::dontSendNotification);
    placementBox.onChange = [this]
    { repaint(); };
    addAndMakeVisible (placementBox);

    tempoEditor.setText (juce::String (info.tempo, 1), false);
    tempoEditor.setInputRestrictions (maxTempoChars, "0123456789.");
    tempoEditor.setJustification (juce::Justification::centred);
    styleWizardEditor (tempoEditor, 13.0f);
    tempoEditor.onReturnKey = [this]
    { create(); };
    tempoEditor.onTextChange = [this]
    { repaint(); };
    addAndMakeVisible (tempoEditor);

    for (auto* sw : { &keepPadsSwitch, &switchToSwitch })
    {
        sw->setToggleState (true, juce::dontSendNotification);
        sw->onClick = [this]
        { repaint(); };
        addAndMakeVisible (*sw);
    }

    deleteTemplateButton.setButtonText (tr ("Delete template"));
    deleteTemplateButton.onClick = [this]
    { deleteChosenTemplate(); };
    // Added hidden; refresh and sourceChanged show it while a user template is selected.
    addChildComponent (deleteTemplateButton);
    // The false brings the buttons forward without moving the keyboard focus to them.
    cancelButton.toFront (false);
    createButton.toFront (false);

    sourceBox.onChange = [this]
    { sourceChanged(); };

    // Titles name the controls for screen readers. The visible labels are painted by paintPage and
    // are not components that could be read out.
    nameEditor.setTitle (tr ("Scene name"));
    sourceBox.setTitle (tr ("Source scene or template"));
    hardwareBox.setTitle (tr ("Audio hardware"));
    rateBox.setTitle (tr ("Sample rate"));
    bufferBox.setTitle (tr ("Buffer size"));
    masterBox.setTitle (tr ("Master output"));
    placementBox.setTitle (tr ("Insert the new scene"));
    ioView.setTitle (tr ("I/O names"));
    tempoEditor.setTitle (tr ("Tempo in BPM"));
    keepPadsSwitch.setTitle (tr ("Keep Sample Pads kit"));
    switchToSwitch.setTitle (tr ("Switch to new scene"));

    // Escape in a text field ends the dialog itself (the field would otherwise keep the key).
    nameEditor.onEscapeKey = [this]
    { closeWithoutCreating(); };
    tempoEditor.onEscapeKey = [this]
    { closeWithoutCreating(); };
    // Runs after the addRows calls, because it can only reach fields that already exist.
    for (auto* rows : { &ioRows.monoInRows, &ioRows.monoOutRows, &ioRows.stereoInRows, &ioRows.stereoOutRows })
        for (auto& field : *rows)
            field->onEscapeKey = [this]
            { closeWithoutCreating(); };
    styleChosenColours (createButton, false);

    resized();
    // Gives sourceBox its first items and hides what the starting card does not use.
    refresh();
}

NewSceneWizard::~NewSceneWizard() = default;

// Rebuilds the source list for the chosen card, which also resets its selection. The selection is
// set without notification, so sourceChanged does not run from here.
void NewSceneWizard::refresh()
{
    const int card = cards.getChosen();
    sourceBox.clear (juce::dontSendNotification);
    int id = 0;
    if (card == NewSceneRequest::fromTemplate)
    {
        // Built-in templates take ids from 1 and user templates ids from firstUserTemplateId. The
        // built-in list must stay shorter than firstUserTemplateId, or its last ids would be taken
        // for user templates.
        addItems (sourceBox, info.builtinTemplates, 1);
        if (! info.userTemplates.isEmpty())
        {
            sourceBox.addSeparator();
            addItems (sourceBox, info.userTemplates, firstUserTemplateId);
        }
        id = 1;
        sourceBox.setAlpha (1.0f);
    }
    else
    {
        addItems (sourceBox, info.sceneNames, 1);
        const int n = info.sceneNames.size();
        // Keeps the id within the list: with 3 scenes, a current scene of 7 gives id 3, and -1
        // gives id 1. With no scenes the result is 1, which matches no item, so nothing is
        // selected.
        id = info.currentScene < 0 ? 1 : juce::jmin (info.currentScene, juce::jmax (n - 1, 0)) + 1;
        sourceBox.setAlpha (halfOpacity);
    }
    sourceBox.setSelectedId (id, juce::dontSendNotification);
    // For a copy the box only displays the source. It is dimmed and disabled, and makeRequest
    // takes the scene from info.currentScene, not from here.
    sourceBox.setEnabled (card == NewSceneRequest::fromTemplate);
    sourceBox.setVisible (card != NewSceneRequest::fresh);

    const bool hardwareShown = card != NewSceneRequest::copy;
    // The list type is spelled out because the pointers have different types, from which no common
    // type is deduced.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &hardwareBox, &rateBox, &bufferBox, &masterBox, &ioView, &monoButton,
                                                                        &stereoButton, &tempoEditor, &keepPadsSwitch })
        c->setVisible (hardwareShown);

    // Reads the selection, so it has to come after setSelectedId above.
    deleteTemplateButton.setVisible (card == NewSceneRequest::fromTemplate && sourceBox.getSelectedId() >= firstUserTemplateId);
    repaint();
}

// Updates only the delete button. A call to refresh would refill the box and throw away the choice
// just made.
void NewSceneWizard::sourceChanged()
{
    deleteTemplateButton.setVisible (cards.getChosen() == NewSceneRequest::fromTemplate && sourceBox.getSelectedId() >= firstUserTemplateId);
    repaint();
}

void NewSceneWizard::deleteChosenTemplate()
{
    const int id = sourceBox.getSelectedId();
    // Built-in templates cannot be deleted, and an id of 0, when nothing is selected, ends here
    // too.
    if (id < firstUserTemplateId)
        return;
    // Turns the id back into a list index; this holds because addItems keeps ids tied to the index
    // even when texts are blank.
    const int k = id - firstUserTemplateId;
    if (k >= info.userTemplates.size())
        return;
    // The callback gets the name before the entry is removed, since k points at the next template
    // afterwards.
    if (info.deleteTemplate)
        info.deleteTemplate (info.userTemplates[k]);
    info.userTemplates.remove (k);
    // The templates after the removed one move down an index, so the ids must be dealt out again.
    // The selection goes back to id 1.
    refresh();
}

juce::String NewSceneWizard::sceneName() const
{
    const auto typed = nameEditor.getText().trim();
    // A name of spaces only counts as empty and gives way to the default.
    return typed.isNotEmpty() ? typed : info.defaultName;
}

NewSceneRequest NewSceneWizard::makeRequest() const
{
    NewSceneRequest r;
    const int card = cards.getChosen();
    // The cards stand in the order fresh, copy, template. refresh and paintPage compare the card
    // index directly with the NewSceneRequest values, so card order and enum order must change
    // together.
    r.start = card == 0 ? NewSceneRequest::fresh : card == 1 ? NewSceneRequest::copy
                                                             : NewSceneRequest::fromTemplate;
    if (r.start == NewSceneRequest::copy)
        r.sourceScene = info.currentScene;
    else if (r.start == NewSceneRequest::fromTemplate)
    {
        const int id = sourceBox.getSelectedId();
        // Id 1 is built-in template 0. User templates are passed by name instead of by index.
        if (id < firstUserTemplateId)
            r.builtinTemplate = id - 1;
        else if (const int k = id - firstUserTemplateId; k < info.userTemplates.size())
            r.templateName = info.userTemplates[k];
    }
    r.name = sceneName();
    r.appendAtEnd = placementBox.getSelectedId() == 2;
    r.switchTo = switchToSwitch.getToggleState();
    // A copy takes its settings from the source scene, so the fields below keep the request's
    // defaults, whatever the hidden controls hold.
    if (r.start == NewSceneRequest::copy)
        return r;

    // Item 1, the current or default value, leaves the field as the request initialised it; only
    // an explicit choice is sent. The next three boxes follow the same rule.
    if (hardwareBox.getSelectedId() >= 2)
        r.device = hardwareBox.getText();
    if (rateBox.getSelectedId() >= 2)
        r.sampleRate = rateBox.getText();
    if (bufferBox.getSelectedId() >= 2)
        r.bufferSize = bufferBox.getText();
    // The id goes out as the routing id: the third stereo pair is sent as 12.
    if (masterBox.getSelectedId() >= 2)
        r.masterOutput = masterBox.getSelectedId();
    // All four lists are sent, whether the mono or the stereo view is on display.
    r.monoInNames = trimmedNames (ioRows.monoInRows);
    r.monoOutNames = trimmedNames (ioRows.monoOutRows);
    r.stereoInNames = trimmedNames (ioRows.stereoInRows);
    r.stereoOutNames = trimmedNames (ioRows.stereoOutRows);
    // An empty tempo field reads as 0 and is brought into the permitted range here, like any other
    // number outside it.
    r.tempo = juce::jlimit (NewSceneRequest::minTempo, NewSceneRequest::maxTempo, leadingNumber (tempoEditor.getText()));
    r.keepPads = keepPadsSwitch.getToggleState();
    return r;
}

std::function<void()> NewSceneWizard::makeCompletion()
{
    // Captures copies of the callback and the request and not the wizard, so the function can
    // still run once the dialog is gone. The request is fixed at this moment; later edits do not
    // reach it.
    return [callback = onDone, request = makeRequest()]
    {
        if (callback)
            callback (request);
    };
}

std::vector<std::pair<juce::String, juce::String>> NewSceneWizard::summaryRows() const
{
    std::vector<std::pair<juce::String, juce::String>> rows;
    const int card = cards.getChosen();
    if (card == NewSceneRequest::fresh)
        rows.emplace_back (sceneName(), tr ("Empty scene (Master only)"));
    else if (card == NewSceneRequest::copy)
    {
        const int n = info.sceneNames.size();
        // The empty list is handled first because jlimit needs an upper bound no lower than 0, and
        // n - 1 would be -1.
        const auto shown = n == 0 ? juce::String() : info.sceneNames[juce::jlimit (0, n - 1, info.currentScene)];
        rows.emplace_back (sceneName(), tr ("Identical copy of \"") + shown + "\"");
        rows.emplace_back (tr ("Position"), placementBox.getText());
        // The remaining rows describe settings a copy does not choose.
        return rows;
    }
    else
        rows.emplace_back (sceneName(), tr ("Template \"") + sourceBox.getText() + "\"");

    // The text of item 1 includes the words around the value, so the plain value comes from info.
    const auto device = hardwareBox.getSelectedId() == 1 ? info.currentDevice : hardwareBox.getText();
    const auto rate = rateBox.getSelectedId() == 1 ? info.currentSampleRate : rateBox.getText();
    const auto buffer = bufferBox.getSelectedId() == 1 ? info.currentBufferSize : bufferBox.getText();
    rows.emplace_back (tr ("Hardware"), device + ",  " + rate + tr (",  buffer ") + buffer);

    // Counts fields with text in both views, shown or hidden, including names that were filled in
    // when the rows were added.
    int renamed = 0;
    for (const auto* list : { &ioRows.monoInRows, &ioRows.monoOutRows, &ioRows.stereoInRows, &ioRows.stereoOutRows })
        for (const auto& field : *list)
            renamed += field->getText().isNotEmpty() ? 1 : 0;
    rows.emplace_back (tr ("I/O names"), renamed > 0 ? juce::String (renamed) + tr (" renamed here, the rest default (In 1, In 1-2, Out 1)")
                                                     : tr ("default names (In 1, In 1-2, Out 1, Out 1-2)"));
    rows.emplace_back (tr ("Tempo"), juce::String (leadingNumber (tempoEditor.getText()), 1) + " BPM");
    return rows;
}

void NewSceneWizard::resized()
{
    layoutColumn();
    const int cx = getContentX(), cw = getContentWidth();
    // Three equal columns with two gaps: a content width of 624 gives 200 each, starting at 0, 212
    // and 424. Up to two pixels of rounding stay free on the right.
    const int t = (cw - 2 * columnGap) / 3;
    cards.setBounds (cardsX, cardsY, cardsWidth, cardsHeight);
    nameEditor.setBounds (cx, 94, cw, 30);
    // Ends 10 pixels before the delete button, whose place is kept free even while it is hidden.
    sourceBox.setBounds (cx, 154, cw - 130, 28);
    deleteTemplateButton.setBounds (cx + cw - 120, 154, 120, 28);
    hardwareBox.setBounds (cx, 212, cw, 28);
    rateBox.setBounds (cx, 262, t, 26);
    bufferBox.setBounds (cx + t + columnGap, 262, t, 26);
    masterBox.setBounds (cx + 2 * (t + columnGap), 262, t, 26);
    stereoButton.setBounds (cx + cw - 70, 306, 70, 22);
    monoButton.setBounds (cx + cw - 136, 306, 66, 22);
    ioView.setBounds (cx, 346, cw, 124);

    // The rows below hang from the bottom of the port names.
    const int below = ioView.getBottom();
    // ioView ends at 346 + 124 = 470, so this row starts at 510 and the preview area at 594.
    // Changing the height of ioView moves them all together.
    placementBox.setBounds (cx, below + 40, 260, 28);
    switchToSwitch.setBounds (cx + 300, below + 46, 30, 16);
    tempoEditor.setBounds (cx + 56, below + 80, 64, 26);
    keepPadsSwitch.setBounds (cx + 300, below + 86, 30, 16);
    setPreviewArea ({ cx, below + 124, cw, 104 });

    const auto footer = layoutFooter (cx, cw, getHeight() - footerFromBottom);
    createButton.setBounds (footer.create);
    cancelButton.setBounds (footer.cancel);

    // The width leaves room for the scroll bar, so the output column is not covered. The height is
    // passed back unchanged because setStereo sets it from the row count.
    ioRows.setSize (ioView.getWidth() - ioView.getScrollBarThickness(), ioRows.getHeight());
}

juce::Rectangle<int> NewSceneWizard::identicalCopyBox() const
{
    // Covers the space of the controls hidden for a copy: from 212 - 6 = 206 down to 470, a height
    // of 264. The hidden controls keep their bounds, so they can still be measured.
    const int top = hardwareBox.getY() - 6;
    return { getContentX(), top, getContentWidth(), ioView.getBottom() - top };
}

void NewSceneWizard::focusGained (FocusChangeType)
{
    // Focus given to the dialog passes on to the name field; a component that is not showing
    // cannot take it.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
}

juce::String NewSceneWizard::kickerText() const { return tr ("NEW SCENE"); }
juce::String NewSceneWizard::titleText() const { return StartCards::cards[(size_t) cards.getChosen()].title; }
juce::String NewSceneWizard::descriptionText() const { return tr (StartCards::cards[(size_t) cards.getChosen()].description); }

// Paints the labels from the bounds of the controls they belong to, so a control moved in resized
// takes its label along.
void NewSceneWizard::paintPage (juce::Graphics& g)
{
    const int cx = getContentX();
    const int card = cards.getChosen();

    drawSectionLabel (g, tr ("Scene name"), nameEditor.getY() - 20);
    // The comparison is case-sensitive: "Intro" does not warn about "intro". It stays current
    // because each edit of the name triggers a repaint.
    if (const auto typed = nameEditor.getText().trim(); typed.isNotEmpty() && info.sceneNames.contains (typed))
        drawWarning (g, tr ("A scene with this name already exists"), { cx + 110, nameEditor.getY() - 20, 320, 16 });

    if (card == NewSceneRequest::copy)
        drawSectionLabel (g, tr ("Copy of"), sourceBox.getY() - 20);
    else if (card == NewSceneRequest::fromTemplate)
        drawSectionLabel (g, tr ("Template"), sourceBox.getY() - 20);

    if (card == NewSceneRequest::copy)
    {
        const auto box = identicalCopyBox();
        drawBox (g, box);
        const int middle = box.getY() + box.getHeight() / 2;
        drawBoxTitle (g, tr ("Identical copy"), { box.getX(), middle - 30, box.getWidth(), 24 });
        drawBoxText (g, tr ("Audio hardware, I/O names, channels, plug-ins and every setting come from the source scene, unchanged."),
                     { box.getX() + 60, middle - 2, juce::jmax (box.getWidth() - 120, 0), 44 });
    }
    else
    {
        drawSectionLabel (g, tr ("Audio hardware"), hardwareBox.getY() - 20);
        drawFieldLabel (g, tr ("Sample rate"), rateBox.getBounds());
        drawFieldLabel (g, tr ("Buffer size"), bufferBox.getBounds());
        drawFieldLabel (g, tr ("Master output"), masterBox.getBounds());
        drawSectionLabel (g, tr ("I/O names"), ioView.getY() - 36);
        const int c = (ioView.getWidth() - columnGap) / 2;
        drawColumnHeading (g, tr ("INPUTS"), { ioView.getX(), ioView.getY() - 16, c, 14 });
        drawColumnHeading (g, tr ("OUTPUTS"), { ioView.getX() + c + columnGap, ioView.getY() - 16, c, 14 });
    }

    drawSectionLabel (g, tr ("Insert"), placementBox.getY() - 20);
    drawSwitchLabel (g, tr ("Switch to new scene"), switchToSwitch.getBounds());
    // These labels belong to controls refresh hides for a copy, so they are left out with them.
    if (card != NewSceneRequest::copy)
    {
        const auto tempo = tempoEditor.getBounds();
        drawInlineLabel (g, tr ("Tempo"), { tempo.getX() - 56, tempo.getY(), 52, 26 });
        drawInlineLabel (g, tr ("BPM"), { tempo.getRight() + 6, tempo.getY(), 40, 26 });
        drawSwitchLabel (g, tr ("Keep Sample Pads kit"), keepPadsSwitch.getBounds());
    }
}

void openNewSceneWizardDialog (juce::Component* centreAround, NewSceneInfo info, NewSceneWizard::DoneCallback onDone)
{
    // The wizard's ownership passes to launch; nothing here keeps a pointer to it.
    WizardFrame::launch (std::make_unique<NewSceneWizard> (std::move (info), std::move (onDone)), tr ("New Scene"), centreAround);
}
