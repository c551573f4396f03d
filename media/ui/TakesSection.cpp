// The Media window's takes and Retrospective Record: the REC key's menu, the
// take recorder's messages turned into the status line, boxes, keys and the
// waveform overview, the conversion of finished takes and the hand-off of a
// finished recording to the song list and the player.

#include "media/ui/TakesSection.h"
#include "media/ui/RecorderContent.h"

#include "engine/core/AudioEngine.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace RecorderUi
{
namespace
{
constexpr int waveRefreshMs = 250;
// Menu results from here up belong to the MIDI learn items, so the menu's own ids must stay below
// 100.
constexpr int learnBase = 100;
// Marks that no peaks have been drawn for this take, which lets the first ones through without the
// 250 ms wait.
constexpr juce::uint32 noRefreshYet = 0;
} // namespace

// Gathers what the take recorder needs from the host. Parts the host does not offer stay null or
// at their defaults. The format callback captures this section, so the Env and its copies must not
// be used after the section is gone.
Recording::TakeRecorder::Env TakesSection::takeEnv()
{
    auto& host = content.host;
    Recording::TakeRecorder::Env env;
    env.retro = host.retroRecorder != nullptr ? &host.retroRecorder->retro : nullptr;
    if (host.armRecorder != nullptr)
        env.taps = Recording::TapTable::of (*host.armRecorder);
    env.folder = host.playerFolder;
    // The lambda holds its own copy of the host's function and runs it on each call, so the
    // recorder gets the channels armed at that moment rather than those armed when the Env was
    // built.
    if (host.armedChannels != nullptr)
        env.armedChannels = [list = host.armedChannels]
        {
            std::vector<Recording::TakeChannel> channels;
            for (const auto& option : list())
                channels.push_back ({ option.label, option.id });
            return channels;
        };
    env.multitrack = host.recordMultitrack;
    env.holdRetroRing = host.holdRetroRing;
    env.releaseRetroRing = host.releaseRetroRing;
    env.maxRecordSeconds = host.maxRecordSeconds;
    // Asked for at call time, so a format picked in the menu later is seen without building a new
    // Env.
    env.format = [this]
    { return takeFormat(); };
    env.freeBytes = takeFreeBytes;
    env.now = takeNow;
    return env;
}

Recording::TakeFormat TakesSection::takeFormat() const
{
    // recFormat is 0 for WAV, 1 for AIFF and 2 for M4A, as the menu sets it. The menu ties rec24
    // to WAV and recKbps to M4A.
    return { content.media.library.recFormat, content.media.library.rec24, content.media.library.recKbps };
}

void TakesSection::pumpTakes()
{
    if (takes != nullptr)
        takes->pump();
}

//==================================================================================================
void TakesSection::takeStatus (const juce::String& text, bool announce)
{
    if (announce)
        content.setStatus (text);
    else
    {
        content.statusLine.show (text, juce::Time::getMillisecondCounterHiRes());
        content.showStatusText (text);
    }
}

void TakesSection::takeBox (bool warning, const juce::String& title, const juce::String& text)
{
    // A showBox that is set replaces the notice entirely.
    if (showBox != nullptr)
    {
        showBox (warning, title, text);
        return;
    }
    DialogUtil::showNoticeNearMouse (warning, title, text, &content);
}

void TakesSection::takeRunning (bool on)
{
    // The key follows the recorder here; without dontSendNotification its listeners would hear
    // this as a change made on the key.
    content.recKey.setToggleState (on, juce::dontSendNotification);
    // A take of the retrospective ring records the source box's choice: it stays while it runs.
    const bool fallback = on && takes != nullptr && takes->paths().empty();
    // With on false, fallback is false too, so the end of a take unlocks the box before it is
    // rebuilt.
    content.sourceBox.setEnabled (! fallback);
    if (! on)
        content.rebuildSourceBox();
    content.recKey.repaint();
    content.showTransportState();
}

// Called with reset to start a new overview, then repeatedly while the take runs. The placeholder
// text stands until the recorder has its first peaks.
void TakesSection::takeWave (bool reset)
{
    if (reset)
    {
        lastWaveRefreshMs = noRefreshYet;
        content.waveform.showText (tr ("Recording"));
        return;
    }
    if (takes == nullptr || ! takes->recording() || takes->peaks().empty())
        return;
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction survives the counter's wrap: from 4294967040 to 16 it gives 272 ms, so
    // the refresh goes ahead.
    if (lastWaveRefreshMs != noRefreshYet && now - lastWaveRefreshMs < (juce::uint32) waveRefreshMs)
        return;
    lastWaveRefreshMs = now;
    content.waveform.setPeaks (takes->peaks(), takes->sampleRate(), takes->waveFrames(), Recording::TakeRecorder::samplesPerPeak);
}

void TakesSection::takeFinished (const juce::File& first, const std::vector<juce::File>& files)
{
    // The take is listed as WAV before any conversion starts, so it is there even if the
    // conversion fails. The first file alone is listed here, while the conversion gets all of
    // them.
    addRecording (first);
    content.repaint();
    if (takeFormat().recFormat != 0)
        convertTakes (files);
}

//==================================================================================================
void TakesSection::convertTakes (const std::vector<juce::File>& files)
{
    const auto format = takeFormat();
    if (files.empty() || format.recFormat == 0)
        return;
    // Checked before launching, so a format this computer cannot make leaves the files untouched
    // and tells the user.
    if (! Recording::canConvert (format.recFormat))
    {
        content.setStatus (tr ("This format cannot be made on this computer: the take stays WAV."));
        return;
    }
    content.setStatus (tr ("Saving the take as ") + takeFormatLabel());
    // The result arrives later, when the window may be closed. The callback therefore captures no
    // this, reaches everything through the safe pointer and owns a copy of the file list.
    const juce::Component::SafePointer<Content> safe (&content);
    Recording::launchConversion (files, format, conversionTools, [safe, files] (const Recording::ConversionResult& result)
                                 {
                                     if (safe == nullptr)
                                         return;
                                     // A WAV take the conversion replaced (and trashed) leaves the library
                                     // with it; one the Trash refused stays beside what was made from it.
                                     bool forgot = false;
                                     // forgetSong stands left of the || so that it runs for each
                                     // vanished file; the other way round, the first success would
                                     // skip the rest. The library is then saved once for all of
                                     // them.
                                     for (const auto& wav : files)
                                         if (! wav.existsAsFile())
                                             forgot = safe->media.forgetSong (safe->media.resolvePath (wav)) || forgot;
                                     if (forgot)
                                         safe->media.save();
                                     // Of several converted files the last one is passed on to the
                                     // song list and the player.
                                     if (! result.converted.empty())
                                         safe->recorder.addRecording (result.converted.back());
                                     safe->setStatus (Recording::conversionStatus (result, safe->recorder.takeFormatLabel())); });
}

//==================================================================================================
juce::PopupMenu TakesSection::retroMenu() const
{
    const bool on = content.host.retroRecordOn != nullptr && content.host.retroRecordOn();
    const bool busy = takes != nullptr && takes->recording();
    const auto format = takeFormat();
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Retrospective Record"));
    menu.addItem (1, tr ("Retrospective Record (keep the last 5 minutes)"), ! busy, on);
    menu.addItem (2, tr ("Save the Last 5 Minutes"), on && ! busy && content.host.saveRetroLast != nullptr, false);
    if (busy)
        menu.addItem (3, tr ("(not while REC records)"), false, false);
    menu.addSeparator();
    juce::PopupMenu formats;
    formats.addItem (9, tr ("WAV 32-bit float"), true, format.recFormat == 0 && ! format.rec24);
    formats.addItem (10, tr ("WAV 24-bit"), true, format.recFormat == 0 && format.rec24);
    formats.addItem (11, tr ("AIFF 24-bit"), true, format.recFormat == 1);
    const int rates[] = { 128, 192, 256, 320 };
    // Ids 12 to 15 stand for 128, 192, 256 and 320 kbps; the handler computes the rate from the
    // id, so the order and the even steps of 64 matter.
    for (int k = 0; k < 4; ++k)
        formats.addItem (12 + k, tr ("M4A (AAC) ") + juce::String (rates[k]) + " kbps", true,
                         format.recFormat == 2 && format.recKbps == rates[k]);
    menu.addSubMenu (tr ("Save Takes As"), formats, ! busy);
    menu.addSeparator();
    FaderMidi::addLearnItems (menu, "app/mediaRec", learnBase);
    return menu;
}

void TakesSection::showRetroMenu()
{
    if (content.host.retroRecordOn == nullptr)
        return;
    // Kept for the callback, so that the choice acts on the state the menu showed when it opened.
    const bool on = content.host.retroRecordOn();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    retroMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&content.recKey).withStandardItemHeight (30),
                               [safe = juce::Component::SafePointer<Content> (&content), on] (int result)
                               {
                                   // Result 0 means the menu was dismissed without a choice.
                                   if (safe != nullptr && result != 0)
                                       safe->recorder.handleRetroMenu (result, on); });
}

void TakesSection::handleRetroMenu (int result, bool on)
{
    // Learn ids are taken out first, since FaderMidi numbers its items from learnBase.
    if (result >= learnBase)
    {
        FaderMidi::handleMenuResult ("app/mediaRec", result, learnBase);
        return;
    }
    if (result >= 9 && result <= 15)
    {
        auto& library = content.media.library;
        if (result <= 10)
        {
            // rec24 changes with the two WAV items alone, so picking AIFF or M4A leaves the last
            // WAV depth stored.
            library.recFormat = 0;
            library.rec24 = result == 10;
        }
        else if (result == 11)
            library.recFormat = 1;
        else
        {
            library.recFormat = 2;
            // The reverse of the menu's numbering: id 14 gives 128 + 64 * 2 = 256 kbps.
            library.recKbps = 128 + 64 * (result - 12);
        }
        content.saveLibraryNow();
        content.syncKaraoke();
        content.setStatus (tr ("Takes are saved as ") + takeFormatLabel());
        return;
    }
    if (result == 1 && content.host.setRetroRecord != nullptr)
    {
        content.host.setRetroRecord (! on);
        // on is the state before the switch, which is why a true value reports that it is now off.
        content.setStatus (on ? tr ("Retrospective Record is off.") : tr ("Retrospective Record is on: the last 5 minutes of the Master are kept."));
    }
    else if (result == 2 && content.host.saveRetroLast != nullptr)
        content.host.saveRetroLast();
    // Reads the host's state again instead of assuming that the switch took effect.
    updateRetroKey();
}

void TakesSection::updateRetroKey()
{
    const bool on = content.host.retroRecordOn != nullptr && content.host.retroRecordOn();
    // The key's property doubles as the memory of what is shown, so calls without a change cost no
    // repaint and no new description.
    if ((bool) content.recKey.getProperties()[ProKey::retroProperty] == on)
        return;
    content.recKey.getProperties().set (ProKey::retroProperty, on);
    content.recKey.repaint();
    content.recKey.setDescription (on ? tr ("Retrospective Record is on: the last 5 minutes are kept. Open the menu of this key to switch it off or to save them.")
                                      : tr ("Retrospective Record is off. Open the menu of this key to switch it on."));
}

//==================================================================================================
void TakesSection::addRecording (const juce::File& file)
{
    // The list reads the take's length (its tags) whether or not the player takes it below.
    content.songImport.readTagsAgain (content.media.resolvePath (file));
    // From here on the list has the file; each return below skips just the loading into the
    // player.
    content.media.refreshSongList (file.getFullPathName());
    if ((takes != nullptr && takes->recording()) || content.closing)
        return;
    auto* engine = content.host.mediaInput;
    if (engine == nullptr)
        return;
    // A take or stream that is playing is not cut off by the new recording.
    if (engine->mediaPlaying.load() && (engine->takeHolder != nullptr || engine->streamHolder != nullptr))
        return;
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    // A copy of the whole StatusLine, held message and time included, is put back after
    // startStream, so loading the take cannot displace what was being reported. textAt then picks
    // the latest or the held text for the present time.
    const auto status = content.statusLine;
    content.startStream (file.getFullPathName(), false);
    content.statusLine = status;
    content.showStatusText (content.statusLine.textAt (juce::Time::getMillisecondCounterHiRes()));
}
} // namespace RecorderUi
