// Shots of the wizards' shared parts: the frame at the new-scene size with
// the start cards (Template chosen, Duplicate hovered), a switch on and one
// disabled, the port name rows of a 8-in, 2-out device in a scrolling view
// and a summary box of three rows; the new-track wizard's type cards; the
// new-track and new-scene wizards on each of their cards.

#include "UiShotRegistry.h"

#include "document/ui/IoRows.h"
#include "document/ui/NewSceneWizard.h"
#include "document/ui/NewTrackWizard.h"
#include "document/ui/StartCards.h"
#include "document/ui/SwitchButton.h"
#include "document/ui/TypeCards.h"
#include "document/ui/WizardFrame.h"
#include "mixer/RouteNames.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
// Fills the wizard frame with shared parts that have fixed states, and drives them by calling
// their handlers directly, so the picture needs no user and no real pointer. The overrides below
// read the chosen card back from cards, so the heading and description follow the click made at
// the end of the constructor.
class FrameShot : public WizardFrame
{
public:
    FrameShot() : WizardFrame (tr ("New Scene"), 820, 800)
    {
        addAndMakeVisible (cards);
        juce::StringArray monoIns, monoOuts, pairIns, pairOuts;
        for (int i = 1; i <= 8; ++i)
            monoIns.add ("In " + juce::String (i));
        monoOuts.addArray ({ "Out 1", "Out 2" });
        pairIns.addArray ({ "In 1-2", "In 3-4", "In 5-6", "In 7-8" });
        pairOuts.add ("Out 1-2");
        // The width gives the rows something to be laid out in; resized() later replaces it with
        // the column's width and keeps whatever height the rows have by then.
        rows.setSize (576, 10);
        // The names pair with the labels by position: In 1 is Vocal, In 2 is Guitar, In 3 stays
        // empty and In 4 is Keys L.
        rows.addRows (rows.monoInRows, monoIns, { "Vocal", "Guitar", "", "Keys L" }, {}, {});
        rows.addRows (rows.monoOutRows, monoOuts, { "Main L", "Main R" }, {}, {});
        rows.addRows (rows.stereoInRows, pairIns, {}, {}, {});
        rows.addRows (rows.stereoOutRows, pairOuts, {}, {}, {});
        rows.setStereo (false);
        // The false leaves ownership here: rows is a member, and the viewport must not delete it.
        view.setViewedComponent (&rows, false);
        view.setScrollBarsShown (true, false);
        addAndMakeVisible (view);

        switchOn.setToggleState (true, juce::dontSendNotification);
        switchOff.setEnabled (false);
        // Also on, despite its name: what sets it apart from the other switch is that it is
        // disabled. The state is set without notification, so no click handling runs.
        switchOff.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (switchOn);
        addAndMakeVisible (switchOff);
        // Called by hand because a size set while the base class is being constructed can't reach
        // this override. The cards need their bounds before the mouse events below, whose
        // positions are looked up within them.
        resized();
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // Positions are relative to cards, not to the frame. In the 186 pixel high column, y 130
        // falls in the last third and y 70, used for the hover, in the middle third.
        const juce::MouseEvent press (mouse, { 20.0f, 130.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &cards, &cards, now, {}, now, 1, false);
        cards.mouseDown (press);
        const juce::MouseEvent hover (mouse, { 20.0f, 70.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &cards, &cards, now, {}, now, 1, false);
        cards.mouseMove (hover);
    }

    void resized() override
    {
        layoutColumn();
        cards.setBounds (cardsX, cardsY, cardsWidth, 186);
        view.setBounds (getContentX(), 110, getContentWidth(), 200);
        // The scroll bar's thickness is taken off the width so that the vertical bar doesn't cover
        // the ends of the rows; with the horizontal bar turned off, anything wider couldn't be
        // reached by one.
        rows.setSize (getContentWidth() - view.getScrollBarThickness(), rows.getHeight());
        switchOn.setBounds (getContentX(), 350, 30, 16);
        switchOff.setBounds (getContentX(), 390, 30, 16);
        setPreviewArea ({ getContentX(), 600, getContentWidth(), 120 });
        // The footer hangs from the bottom edge: at a height of 800 it starts at y 748, below the
        // preview area, which ends at 720.
        const auto footer = layoutFooter (getContentX(), getContentWidth(), getHeight() - 52);
        createButton.setBounds (footer.create);
        cancelButton.setBounds (footer.cancel);
    }

protected:
    std::function<void()> makeCompletion() override
    {
        return [] {};
    }
    juce::String kickerText() const override { return tr ("NEW SCENE"); }
    juce::String titleText() const override { return StartCards::cards[(size_t) cards.getChosen()].title; }
    juce::String descriptionText() const override { return tr (StartCards::cards[(size_t) cards.getChosen()].description); }
    std::vector<std::pair<juce::String, juce::String>> summaryRows() const override
    {
        // Fixed text, not counted from the rows above, so changing the names in the constructor
        // leaves this summary as it is.
        return { { tr ("Name"), "Scene 4" }, { tr ("I/O names"), "4" + tr (" renamed here, the rest default (In 1, In 1-2, Out 1)") }, { tr ("Tempo"), "120.0 BPM" } };
    }
    void paintPage (juce::Graphics& g) override
    {
        drawSectionLabel (g, tr ("Name your inputs and outputs"), 90);
        // The label takes its place from the switch's bounds, so moving a switch in resized()
        // moves its label too.
        drawSwitchLabel (g, tr ("Switch to new scene"), switchOn.getBounds());
        drawSwitchLabel (g, tr ("Keep pads"), switchOff.getBounds());
        drawWarning (g, tr ("A scene with this name already exists"), { getContentX(), 420, getContentWidth(), 16 });
    }

private:
    StartCards cards;
    // Declared before view, so it is destroyed after the viewport that points to it.
    IoRows rows;
    juce::Viewport view;
    SwitchButton switchOn, switchOff;
};

/** The new-track column: Group chosen with 6, Audio with 2, Master unavailable (one exists). */
class TypeCardsShot : public juce::Component
{
public:
    TypeCardsShot()
    {
        // Types are plain numbers here: 4 is the Master, whose limit of 0 makes it unavailable, 3
        // is Group and 0 is Audio.
        cards.limitOf = [] (int type)
        { return type == 4 ? 0 : 16; };
        cards.countOf = [] (int type)
        { return type == 3 ? 6 : type == 0 ? 2
                                           : 0; };
        cards.setSelected (3);
        addAndMakeVisible (cards);
        // Comes last because it runs resized() at once, which places the cards and then hovers one
        // of them.
        setSize (196, 360);
    }
    void resized() override
    {
        cards.setBounds (10, 44, 176, 310);
        const auto now = juce::Time::getCurrentTime();
        // Follows setBounds, since the hovered card is found from a position inside cards. It runs
        // again on each resize.
        cards.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 140.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                           0.0f, &cards, &cards, now, {}, now, 1, false));
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (stripAreaBg));
        fillGlassPanel (g, { 3, 3, 190, getHeight() - 6 }, 7.0f);
    }

private:
    TypeCards cards;
};

// Built during static initialisation, but the component itself is made only when the lambda is
// called. The size repeats the one set in TypeCardsShot's constructor, so change both together.
const uishot::Registration typeCards ({ "wizard-type-cards", { 196, 360 }, uishot::Placement::window, []
                                        { return std::make_unique<TypeCardsShot>(); } });
const uishot::Registration frame ({ "wizard-frame", { 820, 800 }, uishot::Placement::window, []
                                    { return std::make_unique<FrameShot>(); } });
} // namespace

namespace
{
/** The new-track wizard on an 8-in, 8-out device with one Master: Audio 2 (inputs 1 and 2,
    ascending) and Aux 1 chosen, Aux shown; or Group at 6 with the preview's "+ 2 more". */
std::unique_ptr<juce::Component> newTrackWizard (bool group)
{
    // These are not locals: they keep the value 8 after this function returns, for whatever reads
    // them next.
    deviceInputCount = 8;
    deviceOutputCount = 8;
    auto wizard = std::make_unique<NewTrackWizard> ([] (int type)
                                                    { return type == TrackType::master ? 0 : type == TrackType::group ? 16
                                                                                                                      : 128; },
                                                    [] (int type)
                                                    { return type == TrackType::audio ? 3 : 1; },
                                                    nullptr);
    // The count is written after selectType(), so nothing the change of type does to the editor
    // can replace it. setText is told not to send a change message, hence the explicit
    // refreshTotals().
    auto choose = [&] (int card, const char* count)
    {
        wizard->typeCards.setSelected (card);
        wizard->selectType();
        wizard->countEditor.setText (count, false);
        wizard->refreshTotals();
    };
    if (group)
    {
        choose (TrackType::group, "6");
        wizard->outputAscendingSwitch.setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        choose (TrackType::audio, "2");
        // Set while Audio is the selected type, before the move to Aux. The type chosen last is
        // the one shown.
        wizard->inputBox.setSelectedId (1, juce::dontSendNotification);
        choose (TrackType::aux, "1");
    }
    return wizard;
}

const uishot::Registration newTrack ({ "new-track-wizard", { 680, 396 }, uishot::Placement::window, []
                                       { return newTrackWizard (false); } });
const uishot::Registration newTrackGroup ({ "new-track-wizard-group", { 680, 396 }, uishot::Placement::window, []
                                            { return newTrackWizard (true); } });
} // namespace

namespace
{
/** The new-scene wizard over three scenes on an 8-in, 8-out device with two saved templates:
    card 0 with two inputs named; the copy card; or the template card with a saved one chosen. */
std::unique_ptr<juce::Component> newSceneWizard (int card)
{
    NewSceneInfo info;
    info.defaultName = tr ("Scene ") + "4";
    info.sceneNames = { "Soundcheck", "Live set", "Encore" };
    info.currentScene = 1;
    info.deviceNames = { "Studio Interface", "Built-in Audio" };
    info.currentDevice = "Studio Interface";
    for (int n = 1; n <= 8; ++n)
    {
        info.monoInLabels.add ("In " + juce::String (n));
        info.monoOutLabels.add (tr ("Out ") + juce::String (n));
    }
    for (int j = 1; j <= 4; ++j)
    {
        // Pairs count from 1: j = 1 gives "1-2" and j = 4 gives "7-8", so four pairs cover the
        // eight channels.
        const auto pair = juce::String (2 * j - 1) + "-" + juce::String (2 * j);
        info.stereoInLabels.add ("In " + pair);
        info.stereoOutLabels.add (tr ("Out ") + pair);
    }
    info.sampleRates = { "44100 Hz", "48000 Hz", "96000 Hz" };
    info.bufferSizes = { "64", "128", "256", "512" };
    info.currentSampleRate = "48000 Hz";
    info.currentBufferSize = "256";
    info.builtinTemplates = { tr ("Live stream"), tr ("Band recording"), tr ("Podcast (4 mics)") };
    info.userTemplates = { "Church service", "Quiz night" };
    // Spelled the same way as the first stereo output label, "Out 1-2".
    info.masterOutputName = tr ("Out ") + "1-2";

    // info is moved from here and must not be read afterwards.
    auto wizard = std::make_unique<NewSceneWizard> (std::move (info), nullptr);
    wizard->cards.choose (card);
    if (card == 0)
    {
        // Indexes 0 and 1 rely on the eight mono input labels filled in above.
        wizard->ioRows.monoInRows[0]->setText ("Vocal");
        wizard->ioRows.monoInRows[1]->setText ("Guitar");
        // An item id, not an index. Without a notification argument the box reports the change
        // asynchronously, so its handler runs only once messages are dispatched, after this
        // function has returned.
        wizard->rateBox.setSelectedId (4);
    }
    // Saved templates take ids from firstUserTemplateId on, so adding 1 picks the second, "Quiz
    // night".
    if (card == 2)
        wizard->sourceBox.setSelectedId (NewSceneWizard::firstUserTemplateId + 1);
    return wizard;
}

// The three registrations differ only in the card passed: 0, 1 for the copy and 2 for the
// template.
const uishot::Registration newScene ({ "new-scene-wizard", { 820, 800 }, uishot::Placement::window, []
                                       { return newSceneWizard (0); } });
const uishot::Registration newSceneCopy ({ "new-scene-wizard-copy", { 820, 800 }, uishot::Placement::window, []
                                           { return newSceneWizard (1); } });
const uishot::Registration newSceneTemplate ({ "new-scene-wizard-template", { 820, 800 }, uishot::Placement::window, []
                                               { return newSceneWizard (2); } });
} // namespace
