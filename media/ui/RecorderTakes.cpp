// The Media window's takes and Retrospective Record: the REC key and its
// menu, the take recorder's messages turned into the status line, boxes,
// keys and the waveform overview, the conversion of finished takes and the
// hand-off of a finished recording to the song list and the player.

#include "media/ui/RecorderContent.h"

#include "engine/core/AudioEngine.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace RecorderUi
{
namespace
{
// Shortest time between two redraws of the overview during a take, which holds a faster pump to
// about four redraws a second.
constexpr int waveRefreshMs = 250;
// Menu ids from here up belong to the learn items. The menu's own ids end at 15, so one comparison
// in handleRetroMenu tells the two apart.
constexpr int learnBase = 100;
// Doubles as the marker for no redraw so far. Should the millisecond counter itself read 0 at a
// redraw, the next call just redraws early.
constexpr juce::uint32 noRefreshYet = 0;

// Translates the host's services into what the take recorder works with. The format callback holds
// content by reference, so the recorder must not outlive the content that owns it.
Recording::TakeRecorder::Env takeEnv (Content& content)
{
    auto& host = content.host;
    Recording::TakeRecorder::Env env;
    env.retro = host.retroRecorder != nullptr ? &host.retroRecorder->retro : nullptr;
    if (host.armRecorder != nullptr)
        env.taps = Recording::TapTable::of (*host.armRecorder);
    env.folder = host.playerFolder;
    // The lambda keeps its own copy of the host's function and asks it at each call, so channels
    // armed later are seen. Without that function the callback stays unset.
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
    // Asked anew at each call, so a format chosen in the menu reaches a recorder that was made
    // long before.
    env.format = [&content]
    { return content.takeFormat(); };
    env.freeBytes = content.takeFreeBytes;
    env.now = content.takeNow;
    return env;
}
} // namespace

Recording::TakeFormat Content::takeFormat() const
{
    return { media.library.recFormat, media.library.rec24, media.library.recKbps };
}

void Content::startTakes()
{
    // Made at the first start and kept for later takes, so takeEnv reads the host once.
    if (takes == nullptr)
        takes = std::make_unique<Recording::TakeRecorder> (takeEnv (*this), static_cast<Recording::TakeRecorder::Listener&> (*this));
    takes->start();
    repaint();
}

void Content::finishTakes()
{
    if (takes != nullptr)
        takes->finish();
}

void Content::pumpTakes()
{
    if (takes != nullptr)
        takes->pump();
}

//==================================================================================================
void Content::takeStatus (const juce::String& text, bool announce)
{
    if (announce)
        setStatus (text);
    else
    {
        statusLine.show (text, juce::Time::getMillisecondCounterHiRes());
        statusLabel.setText (text, juce::dontSendNotification);
    }
}

void Content::takeBox (bool warning, const juce::String& title, const juce::String& text)
{
    if (showBox != nullptr)
    {
        showBox (warning, title, text);
        return;
    }
    DialogUtil::showNoticeNearMouse (warning, title, text, this);
}

void Content::takeRunning (bool on)
{
    recKey.setToggleState (on, juce::dontSendNotification);
    // A take of the retrospective ring records the source box's choice: it stays while it runs.
    const bool fallback = on && takes != nullptr && takes->paths().empty();
    sourceBox.setEnabled (! fallback);
    if (! on)
        rebuildSourceBox();
    recKey.repaint();
}

void Content::takeWave (bool reset)
{
    // A reset clears the throttle, so the first peaks that follow are drawn without a wait.
    if (reset)
    {
        lastWaveRefreshMs = noRefreshYet;
        waveform.showText (tr ("Recording"));
        return;
    }
    // Until the first peak exists the "Recording" text stays up.
    if (takes == nullptr || ! takes->recording() || takes->peaks().empty())
        return;
    const auto now = juce::Time::getMillisecondCounter();
    // The unsigned difference stays right when the counter wraps: a last redraw 100 ms before the
    // wrap and a now of 150 give 250, which is enough for a redraw.
    if (lastWaveRefreshMs != noRefreshYet && now - lastWaveRefreshMs < (juce::uint32) waveRefreshMs)
        return;
    lastWaveRefreshMs = now;
    waveform.setPeaks (takes->peaks(), takes->sampleRate(), takes->waveFrames(), Recording::TakeRecorder::samplesPerPeak);
}

void Content::takeFinished (const juce::File& first, const std::vector<juce::File>& files)
{
    // The WAV is listed and offered to the player before the conversion starts, so the take is at
    // hand whatever becomes of the conversion.
    addRecording (first);
    repaint();
    if (takeFormat().recFormat != 0)
        convertTakes (files);
}

//==================================================================================================
void Content::convertTakes (const std::vector<juce::File>& files)
{
    const auto format = takeFormat();
    if (files.empty() || format.recFormat == 0)
        return;
    if (! Recording::canConvert (format.recFormat))
    {
        setStatus (tr ("This format cannot be made on this computer: the take stays WAV."));
        return;
    }
    setStatus (tr ("Saving the take as ") + takeFormatLabel());
    // The conversion can finish after the window has gone, so its answer must test this pointer
    // before it touches the content.
    const juce::Component::SafePointer<Content> safe (this);
    Recording::launchConversion (files, format, conversionTools, [safe, files] (const Recording::ConversionResult& result)
                                 {
                                     if (safe == nullptr)
                                         return;
                                     // A WAV take the conversion replaced (and trashed) leaves the library
                                     // with it; one the Trash refused stays beside what was made from it.
                                     bool forgot = false;
                                     // forgetSong stands to the left of || so that it runs for
                                     // each replaced file. The other way round, the first success
                                     // would short-circuit the rest and leave their entries in the
                                     // library.
                                     for (const auto& wav : files)
                                         if (! wav.existsAsFile())
                                             forgot = safe->media.forgetSong (safe->media.resolvePath (wav)) || forgot;
                                     if (forgot)
                                         safe->media.save();
                                     if (! result.converted.empty())
                                         safe->addRecording (result.converted.back());
                                     // Set last, so the outcome replaces the "Saving the take as"
                                     // text.
                                     safe->setStatus (Recording::conversionStatus (result, safe->takeFormatLabel())); });
}

//==================================================================================================
juce::PopupMenu Content::retroMenu() const
{
    // These ids must match handleRetroMenu: 1 switches the ring, 2 saves it, 9 to 15 choose a
    // format, and 3 is a disabled note without an action.
    const bool on = host.retroRecordOn != nullptr && host.retroRecordOn();
    const bool busy = takes != nullptr && takes->recording();
    const auto format = takeFormat();
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Retrospective Record"));
    menu.addItem (1, tr ("Retrospective Record (keep the last 5 minutes)"), ! busy, on);
    menu.addItem (2, tr ("Save the Last 5 Minutes"), on && ! busy && host.saveRetroLast != nullptr, false);
    if (busy)
        menu.addItem (3, tr ("(not while REC records)"), false, false);
    menu.addSeparator();
    juce::PopupMenu formats;
    formats.addItem (9, tr ("WAV 32-bit float"), true, format.recFormat == 0 && ! format.rec24);
    formats.addItem (10, tr ("WAV 24-bit"), true, format.recFormat == 0 && format.rec24);
    formats.addItem (11, tr ("AIFF 24-bit"), true, format.recFormat == 1);
    const int rates[] = { 128, 192, 256, 320 };
    // Ids 12 to 15 follow the order of rates. handleRetroMenu does not see this table and computes
    // the rate from the id, which works because the rates lie 64 apart; a different rate needs a
    // change in both places.
    for (int k = 0; k < 4; ++k)
        formats.addItem (12 + k, tr ("M4A (AAC) ") + juce::String (rates[k]) + " kbps", true,
                         format.recFormat == 2 && format.recKbps == rates[k]);
    menu.addSubMenu (tr ("Save Takes As"), formats, ! busy);
    menu.addSeparator();
    FaderMidi::addLearnItems (menu, "app/mediaRec", learnBase);
    return menu;
}

void Content::showRetroMenu()
{
    if (host.retroRecordOn == nullptr)
        return;
    // Read as the menu opens and handed on with the answer, so item 1 reverses the state the user
    // saw in the menu.
    const bool on = host.retroRecordOn();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    retroMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&recKey).withStandardItemHeight (30),
                               [safe = juce::Component::SafePointer<Content> (this), on] (int result)
                               {
                                   if (safe != nullptr && result != 0)
                                       safe->handleRetroMenu (result, on); });
}

void Content::handleRetroMenu (int result, bool on)
{
    if (result >= learnBase)
    {
        FaderMidi::handleMenuResult ("app/mediaRec", result, learnBase);
        return;
    }
    if (result >= 9 && result <= 15)
    {
        auto& library = media.library;
        if (result <= 10)
        {
            library.recFormat = 0;
            library.rec24 = result == 10;
        }
        else if (result == 11)
            library.recFormat = 1;
        else
        {
            library.recFormat = 2;
            // The reverse of the id given in retroMenu: 14 gives 128 + 64 * 2 = 256 kbps.
            library.recKbps = 128 + 64 * (result - 12);
        }
        saveLibraryNow();
        syncKaraoke();
        setStatus (tr ("Takes are saved as ") + takeFormatLabel());
        return;
    }
    if (result == 1 && host.setRetroRecord != nullptr)
    {
        // Here on is still the state before the switch, which is why the message for "off" belongs
        // to on being true.
        host.setRetroRecord (! on);
        setStatus (on ? tr ("Retrospective Record is off.") : tr ("Retrospective Record is on: the last 5 minutes of the Master are kept."));
    }
    else if (result == 2 && host.saveRetroLast != nullptr)
        host.saveRetroLast();
    updateRetroKey();
}

void Content::updateRetroKey()
{
    const bool on = host.retroRecordOn != nullptr && host.retroRecordOn();
    // The key's property remembers the state last shown, so repeated calls without a change cost
    // no repaint and no new description. A key that never got the property counts as off.
    if ((bool) recKey.getProperties()[ProKey::retroProperty] == on)
        return;
    recKey.getProperties().set (ProKey::retroProperty, on);
    recKey.repaint();
    recKey.setDescription (on ? tr ("Retrospective Record is on: the last 5 minutes are kept. Open the menu of this key to switch it off or to save them.")
                              : tr ("Retrospective Record is off. Open the menu of this key to switch it on."));
}

//==================================================================================================
void Content::addRecording (const juce::File& file)
{
    // The list is refreshed in any case; the checks below decide just whether the file is also
    // loaded into the player.
    media.refreshSongList (file.getFullPathName());
    if ((takes != nullptr && takes->recording()) || closing)
        return;
    auto* engine = host.mediaInput;
    if (engine == nullptr)
        return;
    // A song that is playing is not cut off by a new recording. The playing flag alone does not
    // count: a take or a stream must also be held.
    if (engine->mediaPlaying.load() && (engine->takeHolder != nullptr || engine->streamHolder != nullptr))
        return;
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    // Loading the file may write its own text to the status line. The copy is put back afterwards,
    // so the message about the take stays readable.
    const auto status = statusLine;
    startStream (file.getFullPathName(), false);
    statusLine = status;
    statusLabel.setText (statusLine.textAt (juce::Time::getMillisecondCounterHiRes()), juce::dontSendNotification);
}
} // namespace RecorderUi
