#include "media/ui/VideoWindow.h"

#include "platform/A11y.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <utility>

namespace RecorderUi
{
namespace
{
/** Comparisons of times read from frame counts allow for the rounding of their difference. */
constexpr double timeSlack = 1.0e-9;

bool over (double value, double limit)
{
    return value > limit + timeSlack;
}

bool under (double value, double limit)
{
    return value < limit - timeSlack;
}

struct KeyInfo
{
    const char* name;
    const char* tooltip;
    const char* learnTarget;
    int action;
};

/** The nine keys in bar order: name and title, tooltip, learn target, media action. */
const KeyInfo keyInfo[9] = {
    { "Previous song", "Previous song in this list", "app/mediaPrev", 0 },
    { "Back 5 seconds", "Back 5 seconds", "", 7 },
    { "Stop", "Stop (a second press goes back to the start of the song).", "app/mediaStop", 2 },
    { "Play", "Play / Pause", "app/mediaPlay", 1 },
    { "Record", "Record", "app/mediaRec", 3 },
    { "Forward 5 seconds", "Forward 5 seconds", "", 8 },
    { "Next song", "Next song in this list", "app/mediaNext", 4 },
    { "Loop", "Loop: play this song again and again", "app/mediaLoop", 5 },
    { "Shuffle", "Shuffle: the next song is a random one from this list", "app/mediaShuffle", 6 },
};

double secondsNow()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

double videoShownPosition (double playerPosition, bool playing, const std::function<double()>& outputLatency)
{
    double delay = 0.0;
    if (playing && outputLatency != nullptr)
    {
        const double reported = outputLatency();
        delay = std::isfinite (reported) ? juce::jlimit (0.0, 1.0, reported) : 0.0;
    }
    const double position = std::isfinite (playerPosition) ? playerPosition : 0.0;
    return std::max (0.0, position - delay);
}

//==================================================================================================
VideoWindow::Body::Body (platform::media::VideoPlayback::Clock pictureClock)
    : video (std::move (pictureClock)),
      previousKey (tr (keyInfo[0].name), ProKey::previous),
      back5Key (tr (keyInfo[1].name), ProKey::back5),
      stopKey (tr (keyInfo[2].name), ProKey::stop),
      playKey (tr (keyInfo[3].name), ProKey::play),
      recordKey (tr (keyInfo[4].name), ProKey::record),
      forward5Key (tr (keyInfo[5].name), ProKey::forward5),
      nextKey (tr (keyInfo[6].name), ProKey::next),
      loopKey (tr (keyInfo[7].name), ProKey::loop),
      shuffleKey (tr (keyInfo[8].name), ProKey::shuffle),
      onTopToggle (tr ("ON TOP")),
      pinToggle (tr ("PIN"))
{
    setTitle (tr ("Video"));
    video.setTitle (tr ("Video picture"));
    addAndMakeVisible (video);
    addAndMakeVisible (subtitles);
    subtitles.onActiveChanged = [this]
    { resized(); };
    for (auto* toggle : { &onTopToggle, &pinToggle })
        toggle->setClickingTogglesState (true);
}

std::array<ProKey*, 9> VideoWindow::Body::keys()
{
    return { &previousKey, &back5Key, &stopKey, &playKey, &recordKey, &forward5Key, &nextKey, &loopKey, &shuffleKey };
}

void VideoWindow::Body::resized()
{
    const int w = getWidth(), h = getHeight();
    subtitles.setVisible (subtitles.active);
    for (auto* key : keys())
        key->setVisible (! compact);
    positionBar.setVisible (! compact);

    const int b = std::min (h, compact ? 36 : 72);
    barArea = { 0, h - b, w, b };
    if (subtitles.isVisible())
    {
        const int s = std::min (h - b, 46);
        subtitles.setBounds (0, h - b - s, w, s);
        video.setBounds (0, 0, w, h - b - s);
    }
    else
    {
        video.setBounds (0, 0, w, h - b);
    }

    if (compact)
    {
        timeRow = elapsedArea = remainingArea = {};
        auto row = barArea.reduced (10, 4);
        const int pw = RecorderUi::toggleWidthFor (pinToggle, 52);
        pinToggle.setBounds (row.removeFromRight (pw).withSizeKeepingCentre (pw, 28));
        return;
    }

    auto bar = barArea;
    auto top = bar.removeFromTop (std::min (30, bar.getHeight())).reduced (10, 6);
    elapsedArea = top.removeFromLeft (56);
    remainingArea = top.removeFromRight (56);
    positionBar.setBounds (top.reduced (4, 2));
    timeRow = elapsedArea.isEmpty() ? remainingArea : remainingArea.isEmpty() ? elapsedArea
                                                                              : elapsedArea.getUnion (remainingArea);

    auto row = bar.reduced (10, 4);
    const int left = row.getX();
    const int pw = RecorderUi::toggleWidthFor (pinToggle, 52), tw = RecorderUi::toggleWidthFor (onTopToggle, 76);
    pinToggle.setBounds (row.removeFromRight (pw).withSizeKeepingCentre (pw, 28));
    row.removeFromRight (4);
    if (onTopToggle.isVisible())
    {
        onTopToggle.setBounds (row.removeFromRight (tw).withSizeKeepingCentre (tw, 28));
        row.removeFromRight (6);
    }
    const int room = row.getWidth();
    const int kw = room >= 210 ? std::min (40, (room - 48) / 9) : 18;
    const int g = kw >= 30 ? 5 : 2;
    const int kh = std::min (row.getHeight(), 34);
    const int span = 9 * kw + 8 * g + 8;
    int x = std::max (left, left + room / 2 - span / 2);
    int index = 0;
    for (auto* key : keys())
    {
        key->setBounds (x, row.getY(), kw, kh);
        x += kw + g + (index == 6 ? 8 : 0);
        ++index;
    }
}

void VideoWindow::Body::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    fillGlassPanel (g, barArea, 4.0f);
    if (compact)
        return;
    g.setColour (juce::Colour (textNormal));
    g.setFont (juce::Font (13.0f, juce::Font::plain));
    g.drawText (formatMinSec (shownPosition), elapsedArea, juce::Justification::centredLeft, true);
    g.drawText ("-" + formatMinSec (std::max (0.0, songLength - shownPosition)), remainingArea, juce::Justification::centredRight, true);
}

//==================================================================================================
VideoWindow::VideoWindow (platform::media::VideoPlayback::Clock pictureClock)
    : juce::DocumentWindow (tr ("Video"), juce::Colour (0xff000000), juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton),
      body (std::move (pictureClock)),
      clock (secondsNow)
{
    setContentNonOwned (&body, false);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    centreWithSize (defaultWidth, defaultHeight);

    auto& video = body.video;
    control.getPosition = [&video]
    { return video.getPlayPosition(); };
    control.setPosition = [&video] (double seconds)
    { video.setPlayPosition (seconds); };
    control.setPositionPlaying = [&video] (double target, double from)
    { video.setPlayPositionPlaying (target, from); };
    control.isPlaying = [&video]
    { return video.isPlaying(); };
    control.play = [&video]
    { video.play(); };
    control.pause = [&video]
    { video.stop(); };
    control.setRate = [&video] (double speed)
    { video.setPlaySpeed (speed); };
    control.align = [&video] (double seconds)
    { video.setClockPosition (seconds); };

    int index = 0;
    for (auto* key : body.keys())
    {
        const auto& info = keyInfo[index++];
        body.addAndMakeVisible (*key);
        key->learnTarget = info.learnTarget;
        key->setTooltip (tr (info.tooltip));
        key->onClick = [this, action = info.action]
        {
            if (onTransport != nullptr)
                onTransport (action);
        };
    }

    body.onTopToggle.setTitle (tr ("Video window on top"));
    body.onTopToggle.setTooltip (tr ("On top: the Video window stays above the mixer and the other windows."));
    body.pinToggle.setTitle (tr ("Pin the video to the sidebar"));
    body.pinToggle.setTooltip (tr ("Pin: the video with its keys goes into the right sidebar, under the Player or the Sample Pads. Click again to put it back in this window."));
    body.addAndMakeVisible (body.onTopToggle);
    body.addAndMakeVisible (body.pinToggle);
    body.onTopToggle.onClick = [this]
    {
        const bool on = body.onTopToggle.getToggleState();
        WindowFront::applyOnTopChoice (*this, on);
        if (onOnTopChanged != nullptr)
            onOnTopChanged (on);
        A11y::announce (on ? tr ("Video window on top") : tr ("Video window not on top"));
    };
    body.pinToggle.onClick = [this]
    {
        if (onPinChanged != nullptr)
            onPinChanged (body.pinToggle.getToggleState());
    };

    auto& bar = body.positionBar;
    bar.setSliderStyle (juce::Slider::LinearBar);
    bar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    bar.setRange (0.0, 1.0, 0.0);
    bar.setTitle (tr ("Video position"));
    bar.setTooltip (tr ("The position in the song: click or drag to move there"));
    bar.textFromValueFunction = [] (double value)
    { return formatMinSec (value); };
    body.addAndMakeVisible (bar);
    bar.onDragStart = [this]
    { dragging = true; };
    bar.onDragEnd = [this]
    {
        dragging = false;
        if (onSeek != nullptr)
            onSeek (body.positionBar.getValue());
    };
    bar.onValueChange = [this]
    {
        if (! dragging && onSeek != nullptr)
            onSeek (body.positionBar.getValue());
    };
    body.resized();
}

VideoWindow::~VideoWindow()
{
    // The body is a member: it leaves the window (or the sidebar, should its owner not have
    // taken it out) before it goes.
    clearContentComponent();
    if (auto* parent = body.getParentComponent())
        parent->removeChildComponent (&body);
}

void VideoWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}

void VideoWindow::resetFollow()
{
    wasPlaying = seekPending = seekWhilePlaying = following = false;
    catchUpSeeks = 0;
    lastPlayerPosition = lastTickTime = lastSeekTime = lastPlayTime = seekSentTime = 0.0;
    rate = 1.0;
    seekLead = 0.25;
}

void VideoWindow::showFile (const juce::File& song)
{
    file = song.getFullPathName();
    loaded = false;
    body.video.closeVideo();
    resetFollow();
    if (! song.hasFileExtension (videoExtensions))
        return;
    body.video.loadAsync (juce::URL (song),
                          [safe = juce::Component::SafePointer<VideoWindow> (this), path = file] (const juce::URL&, juce::Result result)
                          {
                              if (safe != nullptr)
                                  safe->loadFinished (path, result);
                          });
}

juce::Rectangle<int> VideoWindow::sizeForVideo (int vw, int vh)
{
    if (vw <= 0 || vh <= 0)
        return {};
    const int width = std::min (vw, 960);
    return { width, (int) ((juce::int64) vh * width / vw) + barHeight };
}

void VideoWindow::loadFinished (const juce::String& path, juce::Result result)
{
    if (file != path)
        return;
    if (result.failed())
    {
        // The sound still comes from the player; the picture says why it stays black.
        body.video.setMessage (tr ("The picture of this video cannot be shown.") + "\n" + tr (result.getErrorMessage()));
    }
    else
    {
        loaded = true;
        body.video.setAudioVolume (0.0f);
        const auto native = body.video.getVideoNativeSize();
        if (const auto size = sizeForVideo (native.getWidth(), native.getHeight()); ! size.isEmpty())
            setBounds (getX(), getY(), size.getWidth(), size.getHeight());
    }
    if (onLoaded != nullptr)
        onLoaded (result);
}

//==================================================================================================
void VideoWindow::seekPicture (double target, double now)
{
    control.setPosition (target);
    seekTarget = target;
    lastSeekTime = seekSentTime = now;
    seekPending = true;
    seekWhilePlaying = false;
}

void VideoWindow::seekPicturePlaying (double target, double p, double now)
{
    // A seek aimed ahead by a guess of its own time must not show its frame before the sound
    // gets there, nor drop the frames on the way: after an opening the guess is 0.25 s, and a
    // flash 0.2 s after a loop's restart came early and stayed, or never showed.
    if (control.setPositionPlaying == nullptr)
    {
        seekPicture (target, now);
        return;
    }
    control.setPositionPlaying (target, p);
    seekTarget = target;
    lastSeekTime = seekSentTime = now;
    seekPending = seekWhilePlaying = true;
}

void VideoWindow::alignPicture (double position)
{
    if (control.align != nullptr)
        control.align (position);
}

double VideoWindow::pictureDrift (double p) const
{
    const double v = control.getPosition();
    return std::isfinite (v) ? v - p : -p;
}

void VideoWindow::synchronise (double now, double p, bool playing)
{
    bool jumped = false;
    // The sound stands while the player still plays (the engine prepared again for a larger
    // buffer, a decoder that fell behind): the player's position has moved less than a fifth of
    // the time since the last tick. The picture waits with it.
    bool soundStands = false;
    double elapsed = 0.0;
    if (lastTickTime > 0.0)
    {
        elapsed = now - lastTickTime;
        const double expected = lastPlayerPosition + (wasPlaying ? elapsed : 0.0);
        jumped = over (std::abs (p - expected), 0.3);
        // A position that went back (a larger output delay) is a step of the sound, met below.
        const double moved = p - lastPlayerPosition;
        soundStands = wasPlaying && playing && ! jumped && over (elapsed, 0.03) && ! under (moved, 0.0) && under (moved, 0.2 * elapsed);
    }
    lastPlayerPosition = p;
    lastTickTime = now;
    wasPlaying = playing;

    double v = control.getPosition();
    if (! std::isfinite (v))
        v = 0.0;
    // The last tick followed by speed alone: its drift, carried on at the speed given then, is
    // where this one's should be.
    const bool wasFollowing = std::exchange (following, false);
    const double expectedDrift = drift + (rate - 1.0) * elapsed;
    drift = v - p;
    const double off = std::abs (drift);

    if (seekPending)
    {
        // A seek made while the sound plays lands where the sound is by then, short of its target
        // when it took less than its lead: a lead learned from slow seeks comes down again.
        const double err = seekWhilePlaying ? std::min (std::abs (v - seekTarget), std::abs (v - std::min (seekTarget, p))) : std::abs (v - seekTarget);
        const double since = now - seekSentTime;
        if (under (err, 0.25) || over (since, 1.5))
        {
            seekPending = false;
            const bool inTime = ! over (since, 1.5);
            if (inTime)
                seekLead = juce::jlimit (0.05, 1.5, 0.6 * seekLead + 0.4 * since);
            if (playing && catchUpSeeks > 0 && over (off, 0.25) && inTime)
            {
                --catchUpSeeks;
                seekPicturePlaying (p + since, p, now);
                return;
            }
            // Arrived while both play: the seek aimed ahead by a guess of its own time, and the
            // picture runs from its target. Its clock takes the player's position now, so the
            // picture is in step from here (it waits on its frame or skips the few it passed)
            // rather than ahead or behind by the guess's error until the speed takes it back.
            if (playing && control.isPlaying() && ! jumped && ! over (off, 0.25))
            {
                alignPicture (p);
                drift = pictureDrift (p);
                if (rate != 1.0)
                {
                    rate = 1.0;
                    control.setRate (1.0);
                }
                return;
            }
        }
        else if (! jumped)
        {
            return;
        }
    }

    if (! playing)
    {
        if (control.isPlaying())
            control.pause();
        if (over (off, 0.04) && (jumped || over (now - lastSeekTime, 0.3)))
            seekPicture (p, now);
        return;
    }

    if (! control.isPlaying())
    {
        if (soundStands)
            return;
        if (over (off, 0.1))
        {
            catchUpSeeks = 1;
            seekPicturePlaying (p + seekLead, p, now);
        }
        else
        {
            // Close enough to start from the frames there: started on the player's position.
            alignPicture (p);
        }
        rate = 1.0;
        control.setRate (1.0);
        control.play();
        lastPlayTime = now;
        return;
    }

    if (soundStands)
    {
        control.pause();
        return;
    }

    if (jumped || (over (off, 1.0) && over (now - lastSeekTime, 3.0) && over (now - lastPlayTime, 1.0)))
    {
        if (rate != 1.0)
        {
            rate = 1.0;
            control.setRate (1.0);
        }
        catchUpSeeks = 1;
        seekPicturePlaying (p + seekLead, p, now);
        return;
    }

    // The picture stays at normal speed while it is within half a frame of a 25 fps video of the
    // sound; a correction runs until it is within a fifth of that.
    constexpr double toleratedDrift = 0.02, settledDrift = 0.005;

    // The sound stepped against the picture since the last tick by more than twice that (it
    // stood for less than a tick, or while the message thread was held up, as a sound server
    // changes its buffer): the drift did not creep there, and the speed would take seconds to
    // bring it back. The picture's clock takes the player's position at once.
    if (wasFollowing && over (std::abs (drift - expectedDrift), 2.0 * toleratedDrift) && over (off, toleratedDrift) && ! over (off, 0.3))
    {
        alignPicture (p);
        drift = pictureDrift (p);
        if (rate != 1.0)
        {
            rate = 1.0;
            control.setRate (1.0);
        }
        following = true;
        return;
    }

    double next = 1.0;
    if (under (off, settledDrift))
        next = 1.0;
    else if (under (off, toleratedDrift) && rate == 1.0)
        next = 1.0;
    else if ((drift > 0.0 && rate > 1.0) || (drift < 0.0 && rate < 1.0))
        next = 1.0;
    else
    {
        // A larger drift (the sound held up while the engine was prepared for a larger buffer,
        // say) is taken back at the larger step, within about a second and a half.
        const double step = over (off, 0.1) ? 0.15 : 0.05;
        next = drift > 0.0 ? 1.0 - step : 1.0 + step;
    }
    if (next != rate)
    {
        rate = next;
        control.setRate (next);
    }
    following = true;
}
} // namespace RecorderUi
