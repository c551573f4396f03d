// Construction of a channel strip: the children's defaults, the accessibility
// proxies and the callbacks the children call.
// The menus, dialogs and pickers these callbacks open belong to the strip's
// later parts; here they are the openers declared in the header.

#include "ui/strip/ChannelStrip.h"

#include "platform/JuceCompat.h"

#include "control/LearnHost.h"
#include "effects/core/InsertEffect.h"
#include "engine/core/RoutingIds.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelPreset.h"
#include "mixer/MixerModel.h"
#include "platform/A11y.h"
#include "platform/PlatformPaths.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/Mods.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripListQueue.h"
#include "ui/strip/StripToggles.h"

#include <cmath>

bool panSlider2 = true;
int stripWidth = 100;

void postToStrip (juce::Component::SafePointer<ChannelStrip> strip, std::function<void (ChannelStrip&)> fn)
{
    juce::MessageManager::callAsync ([strip, fn = std::move (fn)]
                                     {
                                         if (auto* s = strip.getComponent())
                                             fn (*s); });
}

std::shared_ptr<Channel> newDefaultChannel (int type, int index)
{
    auto channel = std::make_shared<Channel> (type, index);
    channel->editIdentity ([] (ChannelModel::Identity& id)
                           {
                               const auto kind = id.type;
                               id.name = ChannelTypes::defaultName (kind, id.index);
                               id.colour = kind >= ChannelStrip::Audio && kind <= ChannelStrip::Group ? ChannelTypes::defaultColour (kind) : 0xff4a4a50;
                               id.icon = ChannelTypes::defaultIcon (kind); });
    channel->runEdit (ChannelEdit::set ("input", RoutingIds::noInputId, 0, ChannelEdit::Reach::alone));
    channel->editExtras ([] (ChannelModel::Extras& x)
                         { x.presetName = "Default"; });
    return channel;
}

//==================================================================================================
ChannelStrip::ChannelStrip (ChannelType typeIn, int indexIn) : ChannelStrip (newDefaultChannel ((int) typeIn, indexIn)) {}

ChannelStrip::ChannelStrip (std::shared_ptr<Channel> channelIn)
    : channelHolder (std::move (channelIn))
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (channelHolder != nullptr);
    setBufferedToImage (true);

    StripListQueue::installListRebuildHooks();
    buildChildren();
    sync.attachSyncedControls();
    channel().model().addListener (this);
}

ChannelStrip::~ChannelStrip()
{
    // The order matters: nothing program-wide may reach the strip once it starts going, and the
    // editors close while their effects exist. The channel lives on with its other owners (it
    // left the engine when the mixer removed it).
    JUCE_ASSERT_MESSAGE_THREAD
    channel().model().removeListener (this);
    insertsSection.insertViewport.onViewChanged = sends.sendViewport.onViewChanged = nullptr;
    Channel::noteMadeOrGone();
    removeMouseListener (&presses.childClickSelect);
    // The "/" keeps channel 1:30's learn from looking like one of 1:3's.
    if (auto& learnHost = LearnHost::current(); learnHost.pendingLearnTargetHook().startsWith (identity.channelKey() + "/"))
        learnHost.cancelLearnHook();
    for (int n = 0; n < 4; ++n)
        insertsSection.insertWindows[(size_t) n].reset();
    editors.closeNameEditor (false);
    place.leaveMixer();
    if (StripSlots::slotDrag.source == this || StripSlots::slotDrag.target == this)
        StripSlots::slotDrag = {};
    if (SendsSection::sendSlotDrag.source == this)
        SendsSection::sendSlotDrag = {};

    for (auto* p : { identity.nameProxy.get(), identity.iconProxy.get(), identity.monoProxy.get(), identity.groupProxy.get(), identity.stackProxy.get() })
        if (p != nullptr)
            p->removeKeyListener (&stripMenu);
}

void ChannelStrip::buildChildren()
{
    // The accessibility proxies over the painted parts: name, icon, group, peak, mono, stack, sections.
    identity.buildProxies();

    // A click on any child selects the strip, which marks itself as a strip (the titles and help of
    // every control are written once all exist, below).
    addMouseListener (&presses.childClickSelect, true);
    getProperties().set ("channelStrip", true);

    // The preset row, showing the preset the channel names (one the folder lacks, a preset of
    // another machine or one since deleted, as it is).
    const auto presetName = channel().model().extras().presetName;
    presets.fillPresetList (presetName);
    if (presetName.isNotEmpty() && presetBox.getText() != presetName)
        presetBox.setText (presetName, juce::dontSendNotification);
    presetBox.getProperties().set ("recessed", true);
    // The strip's choosers are narrow: each keeps its text close to its edges and sets a text
    // too wide for it a size smaller (the look's "compact" chooser).
    presetBox.getProperties().set ("compact", true);
    addAndMakeVisible (presetBox);
    addAndMakeVisible (presetPrevButton);
    addAndMakeVisible (presetNextButton);

    // The input band (its controls are its own children, the mono/stereo badge's proxy among
    // them beneath the controls, so focus and the screen reader meet them in the same order).
    addAndMakeVisible (inputSection);
    inputSection.addChildComponent (*identity.monoProxy, 0);
    // The routing lists, showing the channel's input and output (a strip made over a channel
    // writes nothing to it: a new channel starts at no input, newDefaultChannel).
    routingLists.showChannelChoices();
    routingLists.refreshExtraApps();
    routingLists.refreshMidiPortMenu();

    // The filter band.
    addAndMakeVisible (filterSection);

    // The insert area: the instrument outputs button and four slots with their bypass buttons.
    insertsSection.addControlsTo();
    Channel::noteMadeOrGone();
    for (int i = 0; i < 4; ++i)
    {
        auto& bypass = insertsSection.bypassButtons[(size_t) i];
        bypass.addMouseListener (&hoverRelays[(size_t) i], false);
        // Learn names stay English: a mapping learned in one language must match in the other.
        identity.registerLearnable (bypass, ChannelControls::byId ("bypass")->learnWord + juce::String (i));
    }

    // The send viewport and the dividers: inserts against sends, and the six section heights.
    sends.sendViewport.setViewedComponent (&sends.sendContent, false);
    sends.sendViewport.setScrollBarsShown (false, false, true, false);
    sends.sendViewport.allowVerticalWithoutScrollbar = sends.sendViewport.passHorizontalGestures = true;
    addAndMakeVisible (sends.sendViewport);
    // The scroll hints follow the views as they move or resize, not the sync tick.
    insertsSection.insertViewport.onViewChanged = sends.sendViewport.onViewChanged = [this]
    { sync.syncScrollHints(); };
    insertSendsSplitHandle = std::make_unique<SplitHandle> (
        []
        { return StripView::insertSendsSplit; },
        [] (int v)
        { StripView::setInsertSendsSplit (v); },
        []
        {
            const auto o = StripView::insertSendsSplit;
            int s = 0;
            for (auto e : StripView::sectionSizes)
                s += e;
            return tr ("Insert shows ") + juce::String ((o - s + s / 2 + 90) / 22) + tr (" slots, sends ")
                   + juce::String ((90 - s / 2 - o) / 22) + tr (" slots");
        },
        juce::String(), juce::String(), 10, 1, 22);
    insertSendsSplitHandle->bubbleText = [this]
    { return "INS " + juce::String (bands.insertArea.getHeight()) + " / SND " + juce::String (bands.sendsArea.getHeight()) + " px"; };
    addAndMakeVisible (*insertSendsSplitHandle);
    static const char* const handleTitles[6] = { "PAN size divider", "Icon size divider", "Fader size divider",
                                                 "Preset size divider", "Input size divider", "Filter size divider" };
    static const char* const handleLabels[6] = { "PAN", "ICON", "FADER", "PRESET", "INPUT", "FILTER" };
    for (int k = 0; k < 6; ++k)
    {
        auto handle = std::make_unique<SplitHandle> (
            [k]
            { return StripView::sectionSizes[(size_t) k]; },
            [k] (int v)
            { StripView::setSectionSize (k, v); },
            [this, k]
            {
                if (k == 2)
                    return tr ("Fader height ") + juce::String (bands.faderArea.getHeight()) + tr (" pixels");
                return tr ("Height ") + juce::String (StripView::sectionBaseHeight (k) + StripView::sectionSizes[(size_t) k]) + tr (" pixels");
            },
            tr (handleTitles[k]),
            tr ("Drag up or down, or use the Up and Down arrow keys, to change the height; Option + click for the default size."),
            0, k <= 2 ? -1 : 1, 4);
        handle->bubbleText = [this, k]
        {
            const juce::Rectangle<int>* areas[6] = { &bands.panArea, &iconArea, &bands.faderArea, &bands.presetArea, &bands.inputArea, &bands.filterArea };
            return juce::String (handleLabels[k]) + " " + juce::String (areas[k]->getHeight()) + " px";
        };
        addChildComponent (*handle);
        sectionSplitHandles[(size_t) k] = std::move (handle);
    }
    // The send area: four sends, each a destination, a level knob, pre/post and mute.
    sends.makeControls();
    for (int i = 0; i < 4; ++i)
        identity.registerLearnable (sends.sendMuteButtons[(size_t) i], ChannelControls::byId ("sendMute")->learnWord + juce::String (i));

    // The output, Master 1 until the channel is routed.
    outputSection.outputBox.addItem ("Master 1", RoutingIds::masterOneOutput);
    outputSection.outputBox.setSelectedId (RoutingIds::masterOneOutput, juce::dontSendNotification);
    addAndMakeVisible (outputSection);

    // The pan knob, the fader and its value box and steps, the peak readout and the switches.
    faderSection.addControlsTo (*this, StripView::fadersAsKnobs);

    // The learn names of the buttons, filters and gain knob: their controls' words in the table
    // (never translated).
    const std::pair<juce::Component*, const char*> learnable[] = {
        { &faderSection.muteButton, "mute" },
        { &faderSection.soloButton, "solo" },
        { &faderSection.safeButton, "safe" },
        { &faderSection.armButton, "arm" },
        { &inputSection.invButton, "phase" },
        { &filterSection.hpfKnob, "hpf" },
        { &filterSection.lpfKnob, "lpf" },
        { &inputSection.gainKnob, "inputGain" },
    };
    for (const auto& [control, id] : learnable)
        identity.registerLearnable (*control, ChannelControls::byId (id)->learnWord);

    // The latency readout.
    latencyLabel.setText ("0.0 ms", juce::dontSendNotification);
    latencyLabel.setJustificationType (juce::Justification::centred);
    latencyLabel.setFont (juce::Font (juce::FontOptions (12.0f, juce::Font::bold)));
    StripPaint::styleLatencyReadout (latencyLabel, false);
    latencyLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (latencyLabel);

    wireCallbacks();
    identity.refreshAccessibleTitles();
    identity.refreshHelpTexts();
}

namespace
{
/** The strip's ground under the readout as paint fills it, plain or selected. */
juce::Colour latencyGround (bool onSelectedStrip)
{
    auto ground = juce::Colour (stripAreaBg);
    if (onSelectedStrip)
        ground = perceivedBrightness (ground) < 0.07f ? ground.interpolatedWith (juce::Colour (::selection), 0.45f) : ground.brighter (0.4f);
    return ground;
}
} // namespace

juce::Colour StripPaint::latencyTextColour (bool onSelectedStrip)
{
    // White on the dark themes; a light theme's bright text is dark, so the readout stays legible.
    // Either is moved until it reads on the strip's ground as paint fills it, plain or selected (a
    // steel theme's selected ground is light enough to need dark text).
    return readableOn (isLightTheme() ? juce::Colour (::textNormal) : juce::Colours::white, latencyGround (onSelectedStrip), bodyTextContrast);
}

juce::Colour StripPaint::latencyPlateColour (bool onSelectedStrip)
{
    // The readout's small figures show lighter than their colour where their strokes are thin
    // (at 125 % black on a steel theme's selected ground stands at 4.67:1 as colours and shows
    // 4.48:1): where the ink reads on the ground with less room than that, a plate lifts it.
    constexpr double withRoom = bodyTextContrast + 0.7;
    const auto ground = latencyGround (onSelectedStrip), ink = latencyTextColour (onSelectedStrip);
    if (colourContrast (ink, ground) >= withRoom)
        return juce::Colours::transparentBlack;
    const auto away = ink.getPerceivedBrightness() < ground.getPerceivedBrightness() ? juce::Colours::white : juce::Colours::black;
    auto plate = ground;
    for (float step = 0.05f; step <= 1.0f && colourContrast (ink, plate) < withRoom; step += 0.05f)
        plate = ground.interpolatedWith (away, step);
    return plate;
}

void StripPaint::styleLatencyReadout (juce::Label& readout, bool onSelectedStrip)
{
    readout.setColour (juce::Label::textColourId, latencyTextColour (onSelectedStrip));
    readout.setColour (juce::Label::backgroundColourId, latencyPlateColour (onSelectedStrip));
}

//==================================================================================================
//==================================================================================================
// Filters.

void ChannelStrip::wireCallbacks()
{
    // Each section wires its own controls over the strip's hosts; the preset row and the
    // insert slots are the strip's.
    wirePresetRow();
    inputSection.wireControls();
    filterSection.wireControls();
    wireInsertSlots();
    sends.wireControls();
    outputSection.wireControls();
    insertsSection.outsButton.onClick = [this]
    {
        if (hooks.onShowInstrumentOutputs != nullptr)
            hooks.onShowInstrumentOutputs (this);
    };
    faderSection.wireControls (hosts, channel().model());
}

void ChannelStrip::wirePresetRow()
{
    const auto self = weakSelf;
    presetBox.isStored = [this] (const juce::String& presetName)
    { return presets.presetFolder().getChildFile (juce::File::createLegalFileName (presetName) + ".plist").existsAsFile(); };
    presetBox.onDelete = [self] (const juce::String& presetName)
    { postToStrip (self, [presetName] (ChannelStrip& s)
                   { s.presetDialogs.confirmAndDeletePreset (presetName); }); };
    presetBox.onRename = [self] (const juce::String& presetName)
    { postToStrip (self, [presetName] (ChannelStrip& s)
                   { s.presetDialogs.showRenamePresetDialog (presetName); }); };
    presetBox.onSave = [this]
    { presetDialogs.showSavePresetDialog(); };
    presetBox.onReveal = [this]
    {
        const auto folder = presets.presetFolder();
        if (! folder.isDirectory())
            folder.createDirectory();
        WindowHost::revealInFileManager (folder);
    };
    presetBox.onChange = [this]
    {
        const auto id = presetBox.getSelectedId();
        if (id <= 0)
            return;
        presets.presetSelectedId = id;
        const auto presetName = presetBox.getText();
        presets.loadPresetFile (presetName);
        StripPresets::refreshPresetTooltip (this);
        // The linked channels take it from their own folder (an Instrument channel's is its
        // own), through the channel as this strip's did; their strips show what they took. A
        // linked channel that has no such preset keeps its settings and the name it shows.
        if (place.mixer == nullptr)
            return;
        for (auto* c : ChannelPreset::loadIntoLinked (*place.mixer, channel(), presetName))
            if (auto* s = place.stripFor != nullptr ? place.stripFor (*c) : nullptr; s != nullptr)
            {
                s->document.showSettings();
                s->presetBox.setText (presetName, juce::dontSendNotification);
                s->sync.writePresetToModel();
                StripPresets::refreshPresetTooltip (s);
            }
    };
    // The model names the preset stepped to before the chooser's change loads it.
    const auto choosePreset = [this] (int id)
    {
        presetBox.showTaken (id, juce::sendNotificationSync, [this, id]
                             { channel().editExtras ([name = sync.presetNameOf (id)] (ChannelModel::Extras& x)
                                                     { x.presetName = name; }); });
    };
    auto stepPreset = [this, choosePreset] (int direction)
    {
        const auto n = presets.presetCount;
        if (n <= 0)
            return;
        juce::Array<int> ids;
        for (int i = 0; i < presetBox.getNumItems(); ++i)
            if (presetBox.getItemId (i) != 0)
                ids.add (presetBox.getItemId (i));
        if (ids.isEmpty())
        {
            choosePreset (0);
            return;
        }
        const auto c = std::max (0, ids.indexOf (presetBox.getSelectedId()));
        const auto count = ids.size();
        const auto next = ((count + c + direction) % count + count) % count;
        choosePreset (ids[next]);
    };
    presetPrevButton.onClick = [stepPreset]
    { stepPreset (-1); };
    presetNextButton.onClick = [stepPreset]
    { stepPreset (1); };
}

void ChannelStrip::wireInsertSlots()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& box = insertsSection.insertBoxes[(size_t) i];
        box.onBeforePopup = [this, i]
        {
            insertsSection.insertChosenByUser[(size_t) i] = true;
            insertMenus.refreshInsertSlotMenu (i);
        };
        box.onChange = [this, i]
        { insertsSection.insertSlotChanged (i); };
        box.onSlotClick = [this, i]
        { return insertsSection.openInsertEditor (i); };
        box.onSlotMenu = [this, i]
        { return insertMenus.showInsertSlotMenu (i); };
        box.commandPressHook = [this, i] (const juce::MouseEvent& e)
        { switches.beginToggleSwipe (false, i, e); };
        box.commandDragHook = [this] (const juce::MouseEvent& e)
        { switches.continueToggleSwipe (e.getScreenPosition()); };
        box.commandReleaseHook = [this]
        { switches.resetToggleSwipe(); };
        box.hoverHook = [this, i]
        {
            insertsSection.bypassButtons[(size_t) i].setAlpha (0.0f);
            insertsSection.bypassButtons[(size_t) i].setInterceptsMouseClicks (false, false);
        };
        hoverRelays[(size_t) i].callback = box.hoverHook;
        box.onShiftClick = [this, i]
        { slots.toggleSlotSelected (false, i); };
        box.onClickRelease = [this]
        { slots.clearSlotSelection(); };
        box.onSlotDragStart = [this, i] (const juce::MouseEvent& e)
        { slots.beginInsertSlotDrag (i, e); };
        box.onSlotDragMove = [this, i] (const juce::MouseEvent& e)
        { slots.trackInsertSlotDrag (i, e); };
        box.onSlotDrop = [this, i] (const juce::MouseEvent& e)
        { slots.dropInsertSlots (i, e); };
        insertsSection.bypassButtons[(size_t) i].onClick = [this, i]
        {
            const auto state = insertsSection.bypassButtons[(size_t) i].getToggleState();
            insertsSection.setInsertBypass (i, state);
            if (Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()))
                switches.setAllSlotSwitches (false, state);
        };
    }
}
