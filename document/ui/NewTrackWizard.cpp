/*
 * Runs the page on which the user sets how many channels of each type to add and how they are
 * routed. The controls show one type's record at a time: choosing another card stores them into
 * the model and then loads the new record. Edits of the count go through refreshTotals, which
 * brings the Create button, the cards and the painted preview into line. The preview reads the
 * controls directly, so it shows values not yet stored. Create stores the controls once more and
 * wraps the resulting list in a completion for the caller's callback.
 */
#include "document/ui/NewTrackWizard.h"

#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int wizardWidth = 680, wizardHeight = 396;
// Four rows just fit the preview box: it is 100 high and the rows start 26 below its top, so they
// end at 26 + 4 * 18 = 98.
constexpr int maxPreviewRows = 4;
constexpr int previewRowHeight = 18;
constexpr juce::uint32 createColour = 0xff3a67b8;
// Short names for the preview rows, indexed by channel type, so their order must match TrackType.
const char* const rowNames[] = { "Audio", "Inst", "Aux", "Group", "Master" };

bool enabledWithParents (const juce::Component& c)
{
    return c.isEnabled(); // false when the component or any parent is disabled
}
} // namespace

// limitOf is copied into the model rather than moved, because the cards take it as well in the
// body.
NewTrackWizard::NewTrackWizard (std::function<int (int)> limitOf, std::function<int (int)> firstNumbers, CreateCallback createCallback)
    : WizardFrame (tr ("New Channel"), wizardWidth, wizardHeight), model (limitOf), firstNumberOf (std::move (firstNumbers)),
      onCreate (std::move (createCallback))
{
    typeCards.setTitle (tr ("Channel type"));
    typeCards.limitOf = limitOf;
    // Reads the field at the time of the call, so the card of the edited type shows what is being
    // typed and the others show their stored counts.
    typeCards.countOf = [this] (int card)
    { return model.countOf (card, countEditor.getText()); };
    typeCards.onSelect = [this] (int)
    { selectType(); };

    inputBox.setTitle (tr ("Input"));
    outputBox.setTitle (tr ("Output"));
    inputBox.onChange = [this]
    { repaint(); };
    outputBox.onChange = [this]
    { repaint(); };
    inputAscendingSwitch.setTitle (tr ("Input ascending"));
    outputAscendingSwitch.setTitle (tr ("Output ascending"));
    inputAscendingSwitch.onClick = [this]
    { repaint(); };
    outputAscendingSwitch.onClick = [this]
    { repaint(); };

    countEditor.setTitle (tr ("Number of channels of this type"));
    countEditor.setDescription (tr ("Every channel type keeps its own number. Create makes all of them at once."));
    // Four digits can exceed the limit. The field then keeps the typed text while the model counts
    // only up to the limit, so the button, the cards and the preview show the capped number.
    countEditor.setInputRestrictions (4, "0123456789");
    countEditor.setJustification (juce::Justification::centred);
    countEditor.setFont (juce::Font (15.0f, juce::Font::bold));
    countEditor.setText ("0", false);
    countEditor.onTextChange = [this]
    { refreshTotals(); };
    countEditor.onReturnKey = [this]
    { create(); };
    countEditor.onEscapeKey = [this]
    { endEnclosingDialog (*this); };

    lessButton.setTitle (tr ("One channel less"));
    moreButton.setTitle (tr ("One channel more"));
    lessButton.onClick = [this]
    { stepCount (-1); };
    moreButton.onClick = [this]
    { stepCount (1); };
    createButton.getProperties().set ("keepColours", true); // the look and feel keeps the blue below
    createButton.setColour (juce::TextButton::buttonColourId, juce::Colour (createColour));
    createButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &typeCards, &inputBox, &outputBox, &inputAscendingSwitch,
                                                                        &outputAscendingSwitch, &countEditor, &lessButton, &moreButton })
        addAndMakeVisible (*c);
    // Puts both buttons above the controls just added in the z-order, without giving either the
    // keyboard focus.
    cancelButton.toFront (false);
    createButton.toFront (false);

    // The inputs offered are the same for every type, so they are filled once here; the outputs
    // depend on the type and are refilled in selectType.
    fillInputChoices();
    typeCards.updateDescriptions();
    typeCards.setSelected (model.firstAvailableType());
    // On its first run editedType is still -1, so the store step does nothing and the still empty
    // controls cannot overwrite the records' defaults.
    selectType();
    // A resize during the base class constructor cannot reach this class's override, so the
    // controls are laid out here once they are set up.
    resized();
}

NewTrackWizard::~NewTrackWizard() = default;

void NewTrackWizard::fillInputChoices()
{
    // The item ids follow the numbering consecutiveInput takes apart. With 10 inputs the singles
    // get 1 to 8, 1009 and 1010, and the pairs 9 to 12 and 2005. An id without a display name is
    // left out.
    const int n = juce::jmax (deviceInputCount, 0);
    inputBox.addItem (tr ("None"), 17);
    inputBox.addSeparator();
    for (int k = 1; k <= n; ++k)
        if (const int id = k <= 8 ? k : 1000 + k; inputDisplayName (id).isNotEmpty())
            inputBox.addItem (inputDisplayName (id), id);
    inputBox.addSeparator();
    for (int p = 1; p <= n / 2; ++p)
        if (const int id = p <= 4 ? 8 + p : 2000 + p; inputDisplayName (id).isNotEmpty())
            inputBox.addItem (inputDisplayName (id), id);
}

void NewTrackWizard::fillOutputChoices()
{
    const int m = juce::jmax (deviceOutputCount, 0);
    // Clearing also drops the selection, so the caller has to store it beforehand and select again
    // afterwards, as selectType does.
    outputBox.clear (juce::dontSendNotification);
    outputBox.addItem (tr ("Master"), 1);
    outputBox.addItem (tr ("- None -"), 26);
    outputBox.addSeparator();
    // A Group is not offered another Group as its output. For the other types 2 and 3 are only the
    // starting points on offer: an ascending run from 3 goes on to 4, 5 and then 14.
    if (model.editedType != TrackType::group)
    {
        for (int id : { 2, 3 })
            if (outputDisplayName (id).isNotEmpty())
                outputBox.addItem (outputDisplayName (id), id);
        outputBox.addSeparator();
    }
    // The numbering matches consecutiveOutput. With 6 outputs the singles get 6 to 9, 3005 and
    // 3006, and the pairs 10 to 12.
    for (int k = 1; k <= m; ++k)
        if (const int id = k <= 4 ? 5 + k : 3000 + k; outputDisplayName (id).isNotEmpty())
            outputBox.addItem (outputDisplayName (id), id);
    outputBox.addSeparator();
    for (int p = 1; p <= m / 2; ++p)
        if (const int id = p <= 4 ? 9 + p : 4000 + p; outputDisplayName (id).isNotEmpty())
            outputBox.addItem (outputDisplayName (id), id);
}

// Both the values and the enabled state of the boxes belong to the type still being edited, so
// this must run before either is changed for another type.
void NewTrackWizard::storeEditedType()
{
    // A box left without a selection (an id no longer offered) stores the default, not id 0.
    const int input = enabledWithParents (inputBox) && inputBox.getSelectedId() != 0 ? inputBox.getSelectedId() : NewTrackModel::noInput;
    const int output = enabledWithParents (outputBox) && outputBox.getSelectedId() != 0 ? outputBox.getSelectedId() : NewTrackModel::masterOutput;
    model.storeEditedType (countEditor.getText(), input, output, inputAscendingSwitch.getToggleState(),
                           outputAscendingSwitch.getToggleState());
}

void NewTrackWizard::selectType()
{
    // Store first, then switch editedType, then load. With "3" typed for Audio and Aux clicked,
    // the 3 goes into Audio's record; with editedType switched first it would land in Aux's.
    storeEditedType();
    model.editedType = typeCards.getSelected();
    const int t = model.editedType;
    const auto& settings = model.typeSettings[(size_t) t];

    // The list has to be rebuilt before the stored output is selected, since only an id in the
    // list can be selected.
    fillOutputChoices();
    inputBox.setSelectedId (settings.input, juce::dontSendNotification);
    outputBox.setSelectedId (settings.output, juce::dontSendNotification);

    // Only Audio and Aux take an input here. For the other types the box is disabled, which makes
    // storeEditedType record "no input" for them.
    const bool takesInput = t == TrackType::audio || t == TrackType::aux;
    inputBox.setEnabled (takesInput);
    inputAscendingSwitch.setEnabled (takesInput);
    // A disabled switch still shows its stored state. That does no harm to the result, because the
    // model clears the input flag for Instrument, Group and Master.
    inputAscendingSwitch.setToggleState (settings.inputAscending, juce::dontSendNotification);
    outputAscendingSwitch.setToggleState (settings.outputAscending, juce::dontSendNotification);
    outputBox.setEnabled (t != TrackType::master);
    outputAscendingSwitch.setEnabled (t != TrackType::master);

    // No change callback is sent; refreshTotals at the end does that work once all controls hold
    // the new type.
    countEditor.setText (juce::String (model.loadedCount (t)), false);
    inputNote = t == TrackType::instrument ? tr ("MIDI input is chosen on the channel strip.")
                : t == TrackType::group    ? tr ("Group channels have no input.")
                : t == TrackType::master   ? tr ("Master has no input.")
                                           : juce::String();
    refreshTotals();
}

void NewTrackWizard::refreshTotals()
{
    const int total = model.total (countEditor.getText());
    createButton.setButtonText (createButtonText (total));
    // The total covers every type, so Create stays enabled while the shown type is at 0. With 2
    // Audio stored and Aux showing 0, the button reads "Create 2".
    createButton.setEnabled (total > 0);
    typeCards.updateDescriptions();
    typeCards.repaint();
    repaint();
}

void NewTrackWizard::setCount (int n)
{
    // The text is set without a change callback, so refreshTotals has to be called explicitly. The
    // clamp keeps the field itself within the limit, unlike typed text.
    countEditor.setText (juce::String (juce::jlimit (0, model.limitFor (editedTypeOrFirst()), n)), false);
    refreshTotals();
}

void NewTrackWizard::stepCount (int delta)
{
    setCount (model.steppedCount (countEditor.getText(), delta));
    // Reads the count back from the field, so the number spoken is the one after clamping: "+" at
    // the limit announces the limit again.
    A11y::announce (juce::String (model.liveCount (countEditor.getText())) + " " + typeCardTable[(size_t) editedTypeOrFirst()].name,
                    A11y::defaultPriority);
}

std::function<void()> NewTrackWizard::makeCompletion()
{
    // The edited type's latest values exist only in the controls until now, and requests reads
    // only the records.
    storeEditedType();
    auto list = model.requests();
    if (list.empty())
    {
        A11y::announce (tr ("Nothing to create. Set a number of channels for at least one type."), A11y::defaultPriority);
        return {};
    }
    // Captures copies of the callback and the list but not this, so the completion can run after
    // the wizard has been destroyed.
    return [callback = onCreate, list]
    {
        if (callback)
            callback (list);
    };
}

void NewTrackWizard::resized()
{
    layoutColumn();
    const int cx = getContentX(), cw = getContentWidth();
    typeCards.setBounds (cardsX, cardsY, cardsWidth, 310);
    inputBox.setBounds (cx, 94, cw, 30);
    outputBox.setBounds (cx, 170, cw, 30);
    // Each switch sits at the right end above its box; paintPage places the captions relative to
    // these bounds, so they move along.
    inputAscendingSwitch.setBounds (cx + cw - 30, 72, 30, 18);
    outputAscendingSwitch.setBounds (cx + cw - 30, 148, 30, 18);
    setPreviewArea ({ cx, 218, cw, 100 });

    // paintPage draws the type's name at this same height, in the space left free at the start of
    // the footer.
    const int y = getHeight() - 56;
    const auto footer = layoutFooter (cx, cw, y);
    createButton.setBounds (footer.create);
    cancelButton.setBounds (footer.cancel);
    int r = footer.remaining, x = cx;
    // Hands out the footer from left to right and never more than is left, so controls in a narrow
    // footer shrink, down to zero width, instead of running into the buttons. With 190 or more the
    // "-" button starts at cx + 74, the field at cx + 108 and "+" at cx + 160. With 100 left, "-"
    // gets 26 and the rest nothing.
    auto take = [&] (int width)
    {
        const int w = juce::jmin (r, width);
        r -= w;
        x += w;
        return w;
    };
    take (74);
    lessButton.setBounds (x, y, juce::jmin (r, 30), footerHeight);
    take (30);
    take (4);
    countEditor.setBounds (x, y, juce::jmin (r, 48), footerHeight);
    take (48);
    take (4);
    moreButton.setBounds (x, y, juce::jmin (r, 30), footerHeight);
}

void NewTrackWizard::focusFirstField()
{
    countEditor.grabKeyboardFocus();
    // With the old number selected, the first digit typed replaces it instead of being added to
    // it.
    countEditor.selectAll();
}

void NewTrackWizard::focusGained (FocusChangeType)
{
    // Focus that lands on the page itself is passed on to the chosen card's proxy; without a proxy
    // it stays here.
    if (auto* proxy = typeCards.getProxy (typeCards.getSelected()))
        proxy->grabKeyboardFocus();
}

juce::String NewTrackWizard::kickerText() const { return tr ("NEW TRACK"); }
juce::String NewTrackWizard::titleText() const { return typeCardTable[(size_t) typeCards.getSelected()].name; }
juce::String NewTrackWizard::descriptionText() const { return tr (typeCardTable[(size_t) typeCards.getSelected()].description); }

void NewTrackWizard::paintPage (juce::Graphics& g)
{
    const int cx = getContentX(), cw = getContentWidth();
    const int type = typeCards.getSelected();
    // The page's texts lie on its glass panel: each reads on the band of the shading where it sits.
    const auto panel = pagePanel();
    // Adjusts each colour to the part of the panel behind its box and to the contrast the font
    // calls for. Text too long for its box ends in an ellipsis.
    auto text = [&g, panel] (const juce::String& s, juce::Rectangle<int> box, juce::uint32 colour, juce::Font font,
                             juce::Justification j = juce::Justification::centredLeft)
    {
        g.setColour (readableOnGlassIn (juce::Colour (colour), textContrastFor (font), panel, box));
        g.setFont (font);
        g.drawText (s, box, j, true);
    };
    text (tr ("Input"), { cx, inputBox.getY() - 20, 200, 16 }, textNormal, juce::Font (12.0f, juce::Font::bold));
    text (tr ("Output"), { cx, outputBox.getY() - 20, 200, 16 }, textNormal, juce::Font (12.0f, juce::Font::bold));
    for (auto* sw : { &inputAscendingSwitch, &outputAscendingSwitch })
        text (tr ("Ascending"), { sw->getX() - 70, sw->getY(), 66, sw->getHeight() }, textDim, juce::Font (11.0f), juce::Justification::centredRight);
    if (inputNote.isNotEmpty())
        text (inputNote, { cx, inputBox.getBottom() + 2, cw, 14 }, textDim, juce::Font (10.5f));
    text (juce::String (typeCardTable[(size_t) type].name) + "s", { cx, getHeight() - 56, 70, 34 }, textNormal, juce::Font (12.0f, juce::Font::bold));

    const auto box = getPreviewArea();
    const auto field = countEditor.getText();
    text (model.summary (field), { box.getX() + 100, box.getY() + 8, box.getWidth() - 112, 12 }, textNormal, juce::Font (11.0f, juce::Font::bold),
          juce::Justification::centredRight);

    const int live = model.liveCount (field);
    // With more channels than rows, the last row's place tells how many more there are (drawn
    // over the fourth row, the count hid it and ran past the box).
    const int rows = live > maxPreviewRows ? maxPreviewRows - 1 : live;
    const int areaX = box.getX() + 12, areaY = box.getY() + 26, areaW = juce::jmax (box.getWidth() - 24, 0);
    const int labelW = juce::jmin (areaW, 92);
    // A disabled input box counts as "no input", just as it is stored. The output needs no such
    // check: its box is disabled only for Master, whose rows leave the loop before the route is
    // drawn.
    const int baseIn = enabledWithParents (inputBox) ? inputBox.getSelectedId() : NewTrackModel::noInput;
    const int baseOut = outputBox.getSelectedId();
    for (int i = 0; i < rows; ++i)
    {
        const int y = areaY + previewRowHeight * i;
        // Numbers go on from the first one the caller gives for the type: 5 labels the rows 5, 6,
        // 7. Without that function they start at 1.
        const int number = firstNumberOf ? firstNumberOf (type) + i : i + 1;
        const juce::String label = type == TrackType::master ? juce::String ("Master") : juce::String (rowNames[type]) + " " + juce::String (number);
        text (label, { areaX, y, labelW, previewRowHeight }, textBright, juce::Font (12.0f, juce::Font::bold));
        if (type == TrackType::master)
            continue;
        // Without ascending every row shows the same route. With it, a run from input 7 on an
        // 8-input device shows inputs 7 and 8, and then no input in the third row.
        const int in = inputAscendingSwitch.getToggleState() ? consecutiveInput (baseIn, i, deviceInputCount) : baseIn;
        const int out = outputAscendingSwitch.getToggleState() ? consecutiveOutput (baseOut, i, deviceOutputCount) : baseOut;
        const juce::String source = type == TrackType::instrument ? juce::String ("MIDI") : inputDisplayName (in);
        text (source + juce::String::fromUTF8 ("  \xe2\x86\x92  ") + outputDisplayName (out), { areaX + labelW, y, areaW - labelW, previewRowHeight },
              textNormal, juce::Font (12.0f));
    }
    // With 10 channels three rows are drawn and the fourth place reads "+ 7 more"; with exactly
    // four, all four are drawn and this is skipped.
    if (live > maxPreviewRows)
    {
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (11.0f, juce::Font::italic));
        g.drawText ("+ " + juce::String (live - rows) + tr (" more"), areaX, areaY + previewRowHeight * rows, areaW, previewRowHeight,
                    juce::Justification::centredLeft, false);
    }
}

void openNewTrackWizardDialog (juce::Component* parent, std::function<int (int)> limitOf, std::function<int (int)> firstNumberOf,
                               NewTrackWizard::CreateCallback onCreate)
{
    // Ownership of the wizard is passed on with the unique_ptr, so nothing here keeps a reference
    // to it.
    WizardFrame::launch (std::make_unique<NewTrackWizard> (std::move (limitOf), std::move (firstNumberOf), std::move (onCreate)), tr ("New Channel"),
                         parent);
}
