// The main window's Media window (MediaController.h): its factory and the
// host record it is handed, the video body pinned into the right column, the
// learned media actions and the media player's direct outputs.

#include "mainwindow/media/MediaController.h"

#include "engine/media/RecordSourceCodes.h"
#include "hardware/routing/PlayerOutItems.h"
#include "mainwindow/MainPanels.h"
#include "media/ui/RecorderWindow.h"
#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr int onlyThroughChannelItem = PlayerOutItems::onlyThroughChannel;
// Counted from the window's creation, so 20 seconds; setPlayerPinned adds no Media channel before
// then.
constexpr juce::uint32 mediaChannelAfterMs = 20000;
} // namespace

// Hands itself to the recording settings as their media controller, which the destructor takes
// back. The three command entries hold a plain this, so they may run only while the controller
// lives.
MediaController::MediaController (Window h, AudioEngine& e, PanelRegistry& r, SideDocks::RightBar& bar,
                                  const juce::OwnedArray<ChannelStrip>& s, CommandTable& commands)
    : main (std::move (h)), engine (e), panels (r), rightBar (bar), strips (s), commandEntries (commands)
{
    main.recordSettings.setMedia (this);
    // The window is made hidden first when there is none, so the action reaches its player.
    for (const auto& [id, action] : { std::pair { "media.play", 1 }, std::pair { "media.loop", 5 }, std::pair { "media.shuffle", 6 } })
        commandEntries.add (id, [this, action = action]
                            {
                                showRecorder (false);
                                runMediaAction (action); });
}

// Clears the pointer given out in the constructor, so the recording settings are not left with the
// address of a destroyed controller.
MediaController::~MediaController() { main.recordSettings.setMedia (nullptr); }

void MediaController::showRecording (PanelRegistry& panels, const juce::File& file)
{
    // The window is placed before its content is looked up, because without a window there is no
    // content to take the recording.
    panels.place (PanelNames::mediaWindow);
    if (auto* content = recorderContentOf (panels))
        content->recorder.addRecording (file);
}

void MediaController::showRecorder (bool show)
{
    // Without show the window is made hidden when there is none; an existing one stays as it is.
    if (show)
        panels.place (PanelNames::mediaWindow);
    else
        panels.make (PanelNames::mediaWindow);
}

// A visible window counts as use even when nothing plays; a hidden one counts only while its
// player is playing. Asking does not build a window.
bool MediaController::playerInUse() const
{
    if (auto* window = panels[PanelNames::mediaWindow].get(); window != nullptr && window->isVisible())
        return true;
    const auto* content = recorderContent();
    return content != nullptr && content->playerPlaying();
}

// Builds the window and gives it to the caller, which owns it from then on. It is centred on the
// main window but not shown here.
std::unique_ptr<juce::DocumentWindow> MediaController::makeMediaWindow()
{
    auto window = std::make_unique<RecorderUi::Window> (makeRecorderHost());
    const auto area = main.window.getScreenBounds();
    window->setTopLeftPosition (RecorderUi::Window::centredOn (area));
    // The closing is posted rather than done in the callback, because the callback runs inside the
    // window it would delete. The weak reference covers a controller that is destroyed before the
    // message arrives.
    window->onClose = [safe = juce::WeakReference<MediaController> (this)]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             // Both are tested again here, since the controller or
                                             // the window may have gone between the posting and
                                             // this call.
                                             if (safe == nullptr || safe->panels[PanelNames::mediaWindow] == nullptr)
                                                 return;
                                             // A pinned player must outlive the closing of its
                                             // window, so the window is hidden and its content
                                             // stays alive for the sidebar.
                                             if (safe->playerPinned)
                                             {
                                                 safe->panels[PanelNames::mediaWindow]->setVisible (false);
                                                 return;
                                             }
                                             // The pointer is cleared before the window goes, so nothing reaches a window being deleted.
                                             auto closing = safe->panels[PanelNames::mediaWindow].take();
                                             closing.reset(); });
    };
    return window;
}

// Gives null both when there is no window and when the window's content is of another type.
RecorderUi::Content* MediaController::recorderContentOf (PanelRegistry& panels)
{
    return panels[PanelNames::mediaWindow] != nullptr ? dynamic_cast<RecorderUi::Content*> (panels[PanelNames::mediaWindow]->getContentComponent()) : nullptr;
}

// Fills the record of callbacks through which the Media window reaches the main window. Each
// callback holds a weak reference and returns a neutral value (an empty file, 0, false, "Channel
// only") or does nothing once the controller is gone. The engine is handed over as plain pointers,
// so it must outlive the window.
RecorderUi::Host MediaController::makeRecorderHost()
{
    using Safe = juce::WeakReference<MediaController>;
    const Safe safe (this);
    RecorderUi::Host host;
    host.retroRecorder = &engine;
    host.mediaInput = &engine;
    host.armRecorder = &engine;
    host.playerFolder = [safe]
    {
        if (safe == nullptr)
            return juce::File();
        return safe->main.recordSettings.retroFolder();
    };
    host.retroSources = [safe]
    {
        // Master comes first with code 0, the same code retroSource falls back to, so the list
        // holds an entry for that fallback even without a controller.
        std::vector<RecorderUi::SourceOption> list { { tr ("Master"), 0 } };
        if (safe != nullptr)
            for (const auto& [code, name] : safe->main.recorder.retroSourceItems())
                list.push_back ({ name, code });
        return list;
    };
    host.retroSource = [safe]
    { return safe != nullptr ? (int) safe->engine.retro.source.load() : 0; };
    host.setRetroSource = [safe] (int code)
    {
        if (safe != nullptr)
            safe->main.recorder.setRetroSource (code);
    };
    host.showOutputsMenu = [safe] (juce::Component* anchor)
    {
        if (safe != nullptr)
            safe->showPlayerOutputsMenu (anchor);
    };
    // Turns the setting from minutes into seconds: 2.5 gives 150. A missing settings file and a
    // value that is zero, negative or not finite all give 0.
    host.maxRecordSeconds = [safe]
    {
        auto* s = safe != nullptr ? safe->main.settings.get() : nullptr;
        const double minutes = s != nullptr ? s->getDoubleValue ("recorderMaxMinutes", 0.0) : 0.0;
        return std::isfinite (minutes) && minutes > 0.0 ? minutes * 60.0 : 0.0;
    };
    host.outputsSummary = [safe]
    {
        if (safe == nullptr)
            return tr ("Channel only");
        // An id of 0 marks an empty output slot and is left out. No ids gives "Channel only", one
        // gives that output's name, and three give "3 outputs".
        std::vector<int> ids;
        for (const auto& id : safe->engine.playerOutIds)
            if (const int v = id.load(); v != 0)
                ids.push_back (v);
        if (ids.empty())
            return tr ("Channel only");
        if (ids.size() == 1)
            return outputDisplayName (ids.front());
        return juce::String ((int) ids.size()) + tr (" outputs");
    };
    // A take turns the ring on only when it was off, and turns off only what it turned on: a
    // ring the user started (the toolbar's Record) keeps its minutes.
    auto ringHeldByTake = std::make_shared<bool> (false);
    // The flag is shared through the heap because the hold and release callbacks both need it
    // after this function has returned, and copies of the host must see the same one.
    host.holdRetroRing = [safe, ringHeldByTake]
    {
        if (safe != nullptr && ! safe->engine.retro.enabled.load())
        {
            safe->engine.retro.enabled.store (true);
            safe->engine.retro.rebuild();
            *ringHeldByTake = true;
        }
    };
    host.releaseRetroRing = [safe, ringHeldByTake]
    {
        auto* s = safe != nullptr ? safe->main.settings.get() : nullptr;
        // Reading the flag also clears it, so a second release without a new hold leaves the ring
        // alone.
        const bool heldByTake = std::exchange (*ringHeldByTake, false);
        // The retroRecord setting is read at the release, not at the hold: if the user switched
        // recording on during the take, the ring stays on. Without a settings file the take's own
        // ring is switched off.
        if (safe != nullptr && heldByTake && safe->engine.retro.enabled.load() && (s == nullptr || ! s->getBoolValue ("retroRecord", false)))
        {
            safe->engine.retro.enabled.store (false);
            safe->engine.retro.rebuild();
        }
        // The indicators are refreshed even when the ring was left as it was.
        if (safe != nullptr)
            safe->main.recorder.updateRecIndicators();
    };
    host.setRetroRecord = [safe] (bool on)
    {
        if (safe != nullptr)
            safe->main.recordSettings.setRetroRecord (on);
    };
    host.retroRecordOn = [safe]
    { return safe != nullptr && safe->engine.retro.enabled.load(); };
    host.saveRetroLast = [safe]
    {
        if (safe != nullptr)
            safe->main.recorder.retroSaveLast();
    };
    host.armedChannels = [safe]
    {
        std::vector<RecorderUi::SourceOption> list;
        if (safe != nullptr)
            for (auto* strip : safe->strips)
            {
                // Leaves out the head of a VCA folder, channel types above 4 and channels that are
                // not armed. The rest keep the order of the strips.
                if ((strip->channel().links().vcaHead && strip->channel().links().vcaFolder) || strip->channel().identity().type > 4 || ! strip->channel().model().switches().arm)
                    continue;
                // The code carries the channel's type and index, so the choice does not depend on
                // the strip's place in the list.
                list.push_back ({ strip->channel().identity().name, (int) RecordSourceCodes::encodeChannel (strip->channel().identity().type, strip->channel().identity().index) });
            }
        return list;
    };
    host.recordMultitrack = [safe]
    {
        auto* s = safe != nullptr ? safe->main.settings.get() : nullptr;
        // Multitrack is the default, both without a settings file and when the key was not yet
        // written.
        return s == nullptr || s->getBoolValue ("recMultitrack", true);
    };
    host.playerPinned = [safe]
    { return safe != nullptr && safe->playerPinned; };
    host.setPlayerPinned = [safe] (bool pinned)
    {
        if (safe != nullptr)
            safe->setPlayerPinned (pinned);
    };
    host.pinVideo = [safe] (juce::Component* body)
    {
        if (safe != nullptr)
            safe->pinVideoBody (body);
    };
    // Tells how far the sound at the outputs lags behind the player's position, in seconds; 0 when
    // nothing is playing or loaded.
    host.outputDelaySeconds = [safe]
    {
        if (safe == nullptr)
            return 0.0;
        auto& e = safe->engine;
        const bool loaded = e.takeHolder != nullptr || e.streamHolder != nullptr;
        // Written as a negated comparison so that a sample rate of NaN is refused along with 0 and
        // negative ones, before it is divided by.
        if (! e.mediaPlaying.load() || ! loaded || ! (e.sampleRate > 0.0))
            return 0.0;
        // Both latencies are in samples: 480 and 960 at 48000 Hz make 0.030 s.
        const double path = (double) (e.mediaPathLatency + e.outputLatency.load()) / e.sampleRate;
        // The player's position moves once a block, while the sound at the outputs goes on: it is
        // as far past the block that set the position as the time since that block started (at
        // most a block of the size the device runs at now, which a late callback on a busy
        // machine would otherwise pass; a device that stops calls adds nothing more).
        double since = 0.0;
        // Zero means that no block start has been noted, so nothing is subtracted. The factor
        // 1.0e-6 brings the ticks to the clock's milliseconds, and the division by 1000 gives
        // seconds.
        if (const auto started = e.previousCallbackTicks.load(); started != 0)
            since = (e.clockNowMs() - (double) started * 1.0e-6) / 1000.0;
        const double block = (double) e.outputBlock.load() / e.sampleRate;
        // With a block of 480 samples at 48000 Hz the limit is 0.010 s. Against a path of 0.030 s,
        // 4 ms since the block started leaves 0.026 s, while 25 ms is cut to 10 and leaves 0.020
        // s.
        since = std::isfinite (since) ? juce::jlimit (0.0, block, since) : 0.0;
        return std::max (0.0, path - since);
    };
    host.savePlayerVolume = [safe] (double db)
    {
        // A volume that is not finite is dropped, so the last good one stays in the settings. The
        // file is not saved here, unlike after a change of the outputs or the pin.
        if (safe != nullptr && std::isfinite (db))
            if (auto* s = safe->main.settings.get())
                s->setValue ("playerVolumeDb", db);
    };
    return host;
}

// Puts body into the right column in place of the one there; null just empties the place. The bar
// keeps a plain pointer and does not own the body, so its owner must unpin it before deleting it.
void MediaController::pinVideoBody (juce::Component* body)
{
    // The old body is removed only while it is still the bar's child, since it may have been given
    // to another parent in the meantime.
    if (auto* old = rightBar.video; old != nullptr && old != body && old->getParentComponent() == &rightBar)
        rightBar.removeChildComponent (old);
    // The pointer is set before resized(), so the layout already works with the new body.
    // Listeners are told after the layout is done.
    rightBar.video = body;
    if (body != nullptr)
    {
        rightBar.addAndMakeVisible (*body);
        body->toFront (false);
    }
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
}

void MediaController::showPlayerOutputsMenu (juce::Component* anchor)
{
    auto menu = fillPlayerOutMenu();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    options = anchor != nullptr ? options.withTargetComponent (anchor) : options.withMousePosition();
    // The menu returns at once and answers later, when the controller may be gone, hence the weak
    // reference. A result of 0 means that it was dismissed without a choice.
    menu.showMenuAsync (options, [safe = juce::WeakReference<MediaController> (this)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                safe->togglePlayerOut (result); });
}

void MediaController::runMediaAction (int action)
{
    // A learned action with no Media window builds it hidden: the player works without it shown.
    showRecorder (false);
    if (auto* content = recorderContent())
        content->runMediaAction (action);
}

//==================================================================================================
juce::PopupMenu MediaController::fillPlayerOutMenu()
{
    std::vector<int> list;
    for (const auto& id : engine.playerOutIds)
        if (const int v = id.load(); v != 0)
            list.push_back (v);
    // Stays 0 when the mixer has no group, and otherwise tells the menu how far the group entries
    // must reach.
    int highestGroup = 0;
    for (const auto* strip : strips)
        if (strip->channel().identity().type == ChannelTypes::Group)
            highestGroup = std::max (highestGroup, strip->channel().identity().index);

    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Tick one or more"));
    // This item is ticked exactly when no output id is set, so an empty list shows up as a choice
    // of its own.
    menu.addItem (onlyThroughChannelItem, tr ("Only through a channel (INPUT Media)"), true, list.empty());
    for (const auto& entry : PlayerOutItems::menuEntries (highestGroup, deviceOutputCount))
    {
        if (entry.separatorBefore)
            menu.addSeparator();
        // The tick is decided by the routing id, which is what the engine's slots hold. The menu
        // answers with the item number instead, and togglePlayerOut passes that to PlayerOutItems
        // for translation.
        const bool ticked = std::find (list.begin(), list.end(), entry.routingId) != list.end();
        menu.addItem (entry.item, outputDisplayName (entry.routingId), true, ticked);
    }
    return menu;
}

void MediaController::togglePlayerOut (int item)
{
    // The change is made on a list without the empty slots and then written back, so the engine's
    // slots are packed from the front.
    std::vector<int> list;
    for (const auto& id : engine.playerOutIds)
        if (const int v = id.load(); v != 0)
            list.push_back (v);
    PlayerOutItems::toggle (list, item);
    // Slots past the end of the list must be set to 0, or an output just unticked would go on
    // being used. In three slots, a list of 5 and 9 is stored as 5, 9, 0.
    for (size_t i = 0; i < engine.playerOutIds.size(); ++i)
        engine.playerOutIds[i].store (i < list.size() ? list[i] : 0);
    if (auto* s = main.settings.get())
    {
        s->setValue ("playerOutIds", PlayerOutItems::format (list));
        s->saveIfNeeded();
    }
}

// Saves the choice, makes sure a player exists or lets a hidden one go, and only then changes the
// flags and the layout that depend on it.
void MediaController::setPlayerPinned (bool pinned)
{
    if (auto* s = main.settings.get())
    {
        s->setValue ("mediaPinned", pinned);
        s->saveIfNeeded();
    }
    if (pinned)
    {
        // Right after start the saved state is being restored: its channels come with it.
        if (juce::Time::getMillisecondCounter() - main.createdAtMs >= mediaChannelAfterMs)
            main.ensureMediaChannel();
        // Builds the window hidden if there is none, so there is a player to pin; a window that
        // exists keeps its visibility.
        showRecorder (false);
    }
    else if (panels[PanelNames::mediaWindow] != nullptr && ! panels[PanelNames::mediaWindow]->isVisible() && ! recorderContent()->recorder.isRecordingTakes())
    {
        // A hidden Media window is built afresh next time, unless it is recording takes.
        panels[PanelNames::mediaWindow].reset();
    }
    // The content is looked up after the branches because pinning may have just built the window
    // and unpinning may have deleted it. The key is set without a notification, so it does not
    // call back into this method.
    if (auto* content = recorderContent())
        content->pinKey.setToggleState (pinned, juce::dontSendNotification);

    // The state is held twice: this copy answers the window's close handler and the host's query,
    // the other belongs to the bar. Both are set before the bar is laid out again.
    playerPinned = pinned;
    rightBar.playerPinned = pinned;
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
    // The panel is brought up after the layout, and only for a pin; unpinning leaves the bar on
    // the panel it shows.
    if (pinned)
        rightBar.showPanel (0);
    A11y::announce (pinned ? tr ("Player pinned to the sidebar") : tr ("Player unpinned"));
}
