/*
 * Runs the engine's retrospective recorder and the playback of its take from five buttons. The
 * handlers act on the engine, and updateRecIndicators then sets the buttons from the engine's
 * state, not from a copy held here. Stop ends a playback or, when there is none, starts a save,
 * whose result arrives later in retroSaveDone. The source menu and the save both answer after the
 * call that started them, so they hold only a weak reference to the controller. setUp has to run
 * before the buttons do anything.
 */
#include "mainwindow/toolbar/RetroTransportController.h"

#include "engine/media/RecordSourceCodes.h"
#include "mainwindow/ToolbarLogic.h"
#include "mainwindow/media/MediaController.h"
#include "mainwindow/setup/SetupController.h"
#include "media/RecordFlags.h"
#include "media/recording/RetroSave.h"
#include "media/recording/TakeFormat.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int menuItemHeight = 30;
// Master takes id 300 and the other sources 301 to 399.
constexpr int firstRetroSourceId = 300, maxRetroSources = 99;

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (menuItemHeight);
}
} // namespace

RetroTransportController::RetroTransportController (Window window, AudioEngine& engineIn, const juce::OwnedArray<ChannelStrip>& stripsIn, Buttons buttons,
                                                    CommandTable& commands)
    : main (window), engine (engineIn), strips (stripsIn), retroRecordButton (buttons.record), retroPlayButton (buttons.play), retroStopButton (buttons.stop),
      retroRewindButton (buttons.rewind), retroForwardButton (buttons.forward), commandEntries (commands)
{
    commandEntries.add ("media.retroSave", [this]
                        { retroSaveLast(); });
    // The setup controller keeps a plain pointer to this object, so the destructor has to take it
    // back.
    main.setup.setRecorder (this);
}

RetroTransportController::~RetroTransportController() { main.setup.setRecorder (nullptr); }

void RetroTransportController::setUp()
{
    retroRecordButton.setTooltip (tr ("Record: while it is lit, the last 5 minutes of the chosen source (Master unless you chose another) are kept in memory. Right-click = choose the source. Stop shows what was recorded."));
    retroPlayButton.setTooltip (tr ("Play the recording through the INPUT \"Media\" of a channel."));
    retroStopButton.setTooltip (tr ("Stop: stops the playback. When nothing plays, it stops recording and shows the recording."));
    retroRewindButton.setTooltip (tr ("Rewind 5 seconds"));
    retroForwardButton.setTooltip (tr ("Forward 5 seconds"));
    retroRecordButton.onClick = [this]
    { retroRecord(); };
    retroRecordButton.onPopupMenu = [this]
    {
        // The result is matched against the list as it was when the menu opened, so strips added
        // or removed meanwhile cannot shift an id to another source.
        const auto items = retroSourceItems();
        buildRetroSourceMenu().showMenuAsync (menuOptions (retroRecordButton), [safe = juce::WeakReference<RetroTransportController> (this), items] (int result)
                                              {
                                                  if (safe != nullptr)
                                                      safe->handleRetroSourceResult (result, items); });
    };
    retroPlayButton.onClick = [this]
    { retroPlay(); };
    retroStopButton.onClick = [this]
    { retroStop(); };
    retroRewindButton.onClick = [this]
    { retroStep (-5.0); };
    retroForwardButton.onClick = [this]
    { retroStep (5.0); };
    updateRecIndicators();
}

void RetroTransportController::retroRecord()
{
    // Only a press that turns recording on rebuilds the recorder; a press while it is already on
    // leaves it alone.
    if (! engine.retro.enabled.load())
    {
        engine.retro.enabled.exchange (true);
        engine.retro.rebuild();
    }
    updateRecIndicators();
}

void RetroTransportController::retroPlay()
{
    if (! Toolbar::loadedTake (engine))
        return;
    Toolbar::retroPlay (engine);
    updateRecIndicators();
}

void RetroTransportController::retroStop()
{
    // True means that a playback was stopped, and the press ends there. The recording is saved
    // only by a press that finds nothing playing.
    if (Toolbar::retroStopPlayback (engine))
        updateRecIndicators();
    else
        retroSaveLast();
}

void RetroTransportController::retroStep (double seconds)
{
    Toolbar::retroStep (engine, seconds);
}

std::vector<std::pair<int, juce::String>> RetroTransportController::retroSourceItems() const
{
    std::vector<std::pair<int, juce::String>> items;
    for (auto* strip : strips)
        if ((unsigned) strip->channel().identity().type <= 3u)
            if (const int code = RecordSourceCodes::encodeChannel (strip->channel().identity().type, strip->channel().identity().index); code != 0)
                items.emplace_back (code, strip->channel().identity().name);
    for (int bus = 1; bus <= 4; ++bus)
        items.emplace_back (RecordSourceCodes::encodeSumBus (bus), "Bus " + juce::String (bus));
    return items;
}

juce::PopupMenu RetroTransportController::buildRetroSourceMenu() const
{
    const int current = engine.retro.source.load();
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Recording source"));
    menu.addItem (firstRetroSourceId, tr ("Master"), true, current == 0);
    const auto items = retroSourceItems();
    // Entry j gets id 301 + j. The limit of 99 entries ends the ids at 399.
    for (size_t j = 0; j < items.size() && (int) j < maxRetroSources; ++j)
        menu.addItem (firstRetroSourceId + 1 + (int) j, items[j].second, true, current == items[j].first);
    return menu;
}

void RetroTransportController::handleRetroSourceResult (int result, const std::vector<std::pair<int, juce::String>>& items)
{
    // Id 303 picks entry 2 of the list. A dismissed menu returns 0, which matches neither branch
    // and keeps the source.
    if (result == firstRetroSourceId)
        setRetroSource (0);
    else if (result > firstRetroSourceId && result - firstRetroSourceId - 1 < (int) items.size())
        setRetroSource (items[(size_t) (result - firstRetroSourceId - 1)].first);
}

void RetroTransportController::setRetroSource (int code)
{
    // Choosing the current source again does not rebuild the recorder, but the choice is still
    // written to the settings.
    if (engine.retro.source.exchange (code) != code)
        engine.retro.rebuild();
    if (auto* s = main.settings.get())
    {
        s->setValue ("retroSource", code);
        s->saveIfNeeded();
    }
}

// Collects the folder, format and free space and starts the save. Only a refused start is reported
// here; the outcome of a started save comes through the callback.
void RetroTransportController::retroSaveLast()
{
    Recording::RetroSaveRequest request;
    request.recorder = &engine.retro;
    request.folder = main.setup.retroFolder();
    request.aif = main.setup.retroFormatIsAif();
    request.float32 = RecordFlags::float32Files.load();
    // The folder is created before its free space is asked for, so that the question is not put to
    // a folder that has yet to be made.
    request.folder.createDirectory();
    // The hook, when set, supplies the number in place of the disk.
    request.freeBytes = retroFreeBytes != nullptr ? retroFreeBytes (request.folder) : Recording::bytesFreeFor (request.folder);
    const juce::WeakReference<RetroTransportController> safe (this);
    const auto start = Recording::startRetroSave (request, [safe] (const juce::String& error, const juce::File& file)
                                                  {
                                                      if (safe != nullptr)
                                                          safe->retroSaveDone (error, file); });
    using Outcome = Recording::RetroSaveStart::Outcome;
    if (start.outcome == Outcome::nothingRecorded)
        retroBox (false, tr ("Retrospective Record"), start.message);
    else if (start.outcome == Outcome::diskLow)
        showRecordingDiskWarning (start.message);
    updateRecIndicators();
}

void RetroTransportController::retroSaveDone (const juce::String& error, const juce::File& file)
{
    auto* s = main.settings.get();
    // Recording is turned on again if the settings ask for it and it is off. This comes before the
    // error is looked at, so a failed save does not leave it off. Without a settings file it stays
    // as it is.
    if (s != nullptr && s->getBoolValue ("retroRecord", false) && ! engine.retro.enabled.load())
    {
        engine.retro.enabled.store (true);
        engine.retro.rebuild();
    }
    updateRecIndicators();
    if (error.isNotEmpty())
    {
        retroBox (true, tr ("Retrospective Record"), error);
        return;
    }
    MediaController::showRecording (main.panels, file);
}

void RetroTransportController::retroBox (bool warning, const juce::String& title, const juce::String& text)
{
    // A hook that is set receives the message and no dialog opens.
    if (retroBoxHook != nullptr)
    {
        retroBoxHook (warning, title, text);
        return;
    }
    DialogUtil::showNoticeNearMouse (warning, title, text, &main.frame);
}

juce::String RetroTransportController::checkRecordingDiskSpace (int64_t freeBytes) const
{
    return Recording::diskSpaceText (freeBytes);
}

void RetroTransportController::showRecordingDiskWarning (const juce::String& text)
{
    retroBox (true, tr ("Recording disk"), text);
}

void RetroTransportController::updateRecIndicators()
{
    // A take can be held in either of two places, and one is enough for playing and stepping.
    const bool hasMedia = engine.takeHolder != nullptr || engine.streamHolder != nullptr;
    retroRecordButton.setActive (engine.retro.enabled.load());
    retroPlayButton.setActive (engine.mediaPlaying.load() && hasMedia);
    // Record and Stop are not disabled here, since both have work to do with nothing loaded:
    // Record starts the recorder and Stop saves what it holds.
    for (auto* b : { &retroPlayButton, &retroRewindButton, &retroForwardButton })
        if (b->isEnabled() != hasMedia)
            b->setEnabled (hasMedia);
}
