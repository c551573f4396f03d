// avsync: how far the Video window's picture is from the player's sound.
//
//   avsync [--sizes 256,4096,256] [--seconds S] [--settle S] [--song S] [--early MS] [--reopen N]
//          [--keep] [--help]
//
// Starts a private JACK server on the dummy back end (48 kHz, 2 in, 2 out) at
// the first size, makes a 25 fps video of S seconds (8 by default, --song)
// with ffmpeg whose picture is white for one frame and whose sound is a 1 kHz
// beep of 40 ms at 1 s, 3 s, 5 s ... and shortly after each start of the song
// (200 ms by default, --early; 0 for none), and plays it with Loop on from
// the Media window of a main window built in this process, in a home and
// runtime folder of its own (tests/support/private-home). A client of its own
// records the mixer's first output and times each beep's onset there on the
// server's clock; a thread reads the middle pixel of the Video window's
// picture from the X server and times each flash, and how long it stays
// white, on the same clock. For each size in turn (set with jack_bufsize, the
// first being the start) it measures from the moment of the switch (the
// opening of the Video window for the first) for the settling seconds (3 by
// default) and then S seconds (16 by default, --seconds), so the song starts
// again a few times within each; then it closes the Video window and opens it
// again N times (0 by default, --reopen), measuring from each opening as
// long. Each flash is paired with its beep and printed with its time since
// the switch, its offset in milliseconds, positive when the picture comes
// late, how long the white frame was held, and what it follows (the switch or
// opening, a restart of the loop, or steady play):
//
//   at the mixer's output: the sound as the mixer hands it to the server;
//   as played: that plus the playback latency of the mixer's port at the
//   beep's buffer size, which is when the server's card plays it (what is
//   heard; what the picture aims at).
//
// A table at the end gives, per phase, the first flash after the switch or
// opening, the worst of the settling seconds, the first flash after each
// restart (the first three restarts after an opening apart) and the steady
// flashes (least / median / most), all as played, with the longest white
// frame among the restarts' flashes and among the steady ones, and the
// machine's load. Needs an X display (xvfb-run -a); the home is kept with
// --keep.

#include "app/ZantuSplash.h"
#include "common/base/DataFolders.h"
#include "hardware/HardwareSetup.h"
#include "hardware/JackLibrary.h"
#include "mainwindow/MainComponent.h"
#include "media/ui/RecorderWindow.h"
#include "tests/hardware/PrivateJackd.h"
#include "tools/common/FirstStart.h"
#include "tools/common/PrivateHome.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

void prepareX11ForProbe();
int screenBrightnessAt (int x, int y);

namespace
{
constexpr const char* usageLine = "usage: avsync [--sizes 256,4096,256] [--seconds S] [--settle S] [--song S] [--early MS] [--reopen N] [--keep] [--help]\n";

int usage (const juce::String& message)
{
    std::cerr << "avsync: " << message << "\n"
              << usageLine;
    return 2;
}

/** The flash-and-beep video: black, white for the one frame at 1 s, 3 s, 5 s ... and at earlyMs
    (none when 0), with a 1 kHz beep of 40 ms from each of those times, H.264 and AAC as a user's
    video would be. */
bool makeVideo (const juce::File& file, int seconds, int earlyMs)
{
    const auto length = juce::String (seconds);
    // A whole frame of 25 fps from the early flash's time (made a frame's start).
    const auto early = juce::String (std::round (earlyMs / 40.0) * 0.04, 2);
    const juce::String earlyBeep = earlyMs > 0 ? "+between(t," + early + "," + early + "+0.04)" : "";
    const juce::String earlyFlash = earlyMs > 0 ? "+between(t," + early + "," + early + "+0.02)" : "";
    juce::ChildProcess p;
    const juce::StringArray cmd { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "color=c=black:s=320x240:r=25:d=" + length, "-f", "lavfi", "-i",
                                  "aevalsrc='0.5*sin(2*PI*1000*t)*gt(lt(mod(t+1,2),0.04)" + earlyBeep + ",0)':s=48000:d=" + length, "-vf",
                                  "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='gt(lt(mod(t+1,2),0.02)" + earlyFlash + ",0)'", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-shortest",
                                  file.getFullPathName() };
    return p.start (cmd) && p.waitForProcessToFinish (120000) && p.getExitCode() == 0;
}

/** Pumps the message loop for ms, or until done; true when done came. */
bool pumpUntil (const std::function<bool()>& done, int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (done != nullptr && done())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return done != nullptr && done();
}

/** Onset times on the server's clock (microseconds), each with the buffer size the server ran
    at then, written by one thread, read by another. */
struct Onsets
{
    struct Onset
    {
        jack_time_t time = 0;
        jack_nframes_t bufferSize = 0;
    };
    static constexpr int capacity = 4096;
    std::array<Onset, capacity> onsets {};
    std::atomic<int> count { 0 };

    void add (jack_time_t t, jack_nframes_t bufferSize = 0)
    {
        const int n = count.load();
        if (n < capacity)
        {
            onsets[(size_t) n] = { t, bufferSize };
            count.store (n + 1);
        }
    }

    std::vector<Onset> between (jack_time_t from, jack_time_t to) const
    {
        std::vector<Onset> found;
        for (int i = 0, n = count.load(); i < n; ++i)
            if (onsets[(size_t) i].time >= from && onsets[(size_t) i].time < to)
                found.push_back (onsets[(size_t) i]);
        return found;
    }
};

/** A client that records the mixer's first output and times each beep's first sample there. */
struct SoundProbe
{
    jack_client_t* client = nullptr;
    jack_port_t* rec = nullptr;
    juce::String mixerOutput;
    Onsets onsets;
    jack_nframes_t lastOnsetFrame = 0;
    bool heardOne = false;
    std::atomic<float> loudest { 0.0f };

    bool open()
    {
        jack_status_t status {};
        client = jack_client_open ("AvSyncProbe", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        rec = jack_port_register (client, "rec", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, &SoundProbe::process, this);
        return rec != nullptr && jack_activate (client) == 0;
    }

    /** Connects the mixer's first output port (a port of neither this probe nor the server's card). */
    bool connect()
    {
        if (const char** names = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        {
            for (int i = 0; names[i] != nullptr && mixerOutput.isEmpty(); ++i)
            {
                const juce::String name (names[i]);
                if (! name.startsWith ("system:") && ! name.startsWith ("AvSyncProbe:"))
                    mixerOutput = name;
            }
            jack_free (names);
        }
        return mixerOutput.isNotEmpty() && jack_connect (client, mixerOutput.toRawUTF8(), "AvSyncProbe:rec") == 0;
    }

    /** Frames from the mixer's output port to the server's card: its playback latency. */
    int playbackLatency() const
    {
        jack_latency_range_t range {};
        if (auto* port = jack_port_by_name (client, mixerOutput.toRawUTF8()))
            jack_port_get_latency_range (port, JackPlaybackLatency, &range);
        return (int) range.max;
    }

    void close()
    {
        if (client == nullptr)
            return;
        jack_deactivate (client);
        jack_client_close (client);
        client = nullptr;
    }

    static int process (jack_nframes_t frames, void* self)
    {
        auto& p = *static_cast<SoundProbe*> (self);
        const auto* in = static_cast<const float*> (jack_port_get_buffer (p.rec, frames));
        const jack_nframes_t first = jack_last_frame_time (p.client);
        const jack_nframes_t holdOff = jack_get_sample_rate (p.client) / 2;
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const jack_nframes_t at = first + i;
            if (std::abs (in[i]) > p.loudest.load())
                p.loudest.store (std::abs (in[i]));
            if (std::abs (in[i]) > 0.01f && (! p.heardOne || at - p.lastOnsetFrame > holdOff))
            {
                p.onsets.add (jack_frames_to_time (p.client, at), frames);
                p.lastOnsetFrame = at;
                p.heardOne = true;
            }
        }
        return 0;
    }
};

/** A thread that reads one pixel of the screen as fast as the X server answers and times each
    change from dark to bright on the server's clock, and how long each stays bright. */
struct PictureProbe
{
    std::atomic<int> x { -1 }, y { -1 };
    std::atomic<bool> running { true };
    Onsets onsets;
    /** Microseconds each onset stayed bright, by its index; 0 until it went dark again. */
    std::array<std::atomic<jack_time_t>, Onsets::capacity> held {};
    std::thread thread;

    void start()
    {
        thread = std::thread ([this]
                              {
                                  bool bright = false;
                                  jack_time_t last = 0;
                                  while (running.load())
                                  {
                                      const int level = x.load() >= 0 ? screenBrightnessAt (x.load(), y.load()) : -1;
                                      const jack_time_t now = jack_get_time();
                                      if (level > 160 && ! bright && now - last > 500000)
                                      {
                                          onsets.add (now);
                                          last = now;
                                      }
                                      if (level > 160)
                                          bright = true;
                                      else if (level >= 0 && level < 80)
                                      {
                                          if (bright && onsets.count.load() > 0)
                                          {
                                              const int n = onsets.count.load() - 1;
                                              if (held[(size_t) n].load() == 0)
                                                  held[(size_t) n].store (now - onsets.onsets[(size_t) n].time);
                                          }
                                          bright = false;
                                      }
                                      std::this_thread::sleep_for (std::chrono::microseconds (200));
                                  } });
    }

    /** How long the onset at time t stayed bright, in ms; 0 when not known. */
    double heldMs (jack_time_t t) const
    {
        for (int i = 0, n = onsets.count.load(); i < n; ++i)
            if (onsets.onsets[(size_t) i].time == t)
                return (double) held[(size_t) i].load() / 1000.0;
        return 0.0;
    }

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }
};

struct Figures
{
    double least = 0.0, median = 0.0, most = 0.0;
};

Figures figuresOf (std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort (values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.back() };
}

juce::String describe (const Figures& f)
{
    return juce::String (f.least, 1) + " / " + juce::String (f.median, 1) + " / " + juce::String (f.most, 1);
}

/** One flash paired with its beep: when it came after the phase's switch, its offsets and what it
    follows. */
struct Flash
{
    double sinceSwitch = 0.0;
    double atMixer = 0.0, asPlayed = 0.0, heldMs = 0.0;
    bool afterSwitch = false, afterRestart = false, settling = false;
    /** Counts the restarts since the phase began at the flash (1 for the first seam's). */
    int restart = 0;
};

/** One size's measurement from its switch on, or one opening of the window from the opening. */
struct Phase
{
    int size = 0;
    /** 0 for a size's phase; from 1, the window's reopenings. */
    int reopening = 0;
    std::vector<Flash> flashes;
    /** The restarts (from 1) whose flash never showed. */
    std::vector<int> missed;
    int restarts = 0;
    double delayMs = 0.0, driftMs = 0.0; // the window's mean delay and median drift
};

/** The machine's load over the last minute, from /proc/loadavg. */
juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}

juce::String ms (double value)
{
    return (value >= 0.0 ? "+" : "") + juce::String (value, 1);
}

/** The table of all phases, as played. */
void printTable (const std::vector<Phase>& phases, int settle)
{
    std::cout << "\nas played, ms (positive: the picture comes late); held: the white frame's time on screen, ms\n"
              << juce::String ("phase").paddedRight (' ', 18) << juce::String ("first after switch").paddedRight (' ', 20)
              << juce::String ("worst, first " + juce::String (settle) + " s").paddedRight (' ', 20)
              << juce::String ("restarts 1, 2, 3").paddedRight (' ', 26) << juce::String ("later restarts").paddedRight (' ', 32)
              << juce::String ("held, restarts").paddedRight (' ', 16) << "steady least / median / most (n), held\n";
    for (size_t i = 0; i < phases.size(); ++i)
    {
        const auto& phase = phases[i];
        juce::String first = "-", earlyRestarts, restarts;
        double worst = 0.0, heldRestarts = 0.0, heldSteady = 0.0;
        bool anySettling = false;
        std::vector<double> steady;
        std::map<int, juce::String> seams;
        for (const int r : phase.missed)
            seams[r] = "none";
        for (const auto& f : phase.flashes)
        {
            if (f.afterSwitch)
                first = ms (f.asPlayed);
            if (f.afterRestart)
            {
                seams[f.restart] = ms (f.asPlayed);
                heldRestarts = std::max (heldRestarts, f.heldMs);
            }
            if (f.settling && (! anySettling || std::abs (f.asPlayed) > std::abs (worst)))
                worst = f.asPlayed, anySettling = true;
            if (! f.settling && ! f.afterRestart)
            {
                steady.push_back (f.asPlayed);
                heldSteady = std::max (heldSteady, f.heldMs);
            }
        }
        for (const auto& [r, text] : seams)
        {
            auto& into = r <= 3 ? earlyRestarts : restarts;
            into << (into.isEmpty() ? "" : " ") << text;
        }
        const auto name = phase.reopening > 0 ? "reopening " + juce::String (phase.reopening)
                                              : juce::String (phase.size) + (i == 0 ? " (start)" : " (from " + juce::String (phases[i - 1].size) + ")");
        const auto orDash = [] (const juce::String& t)
        { return t.isEmpty() ? juce::String ("-") : t; };
        std::cout << name.paddedRight (' ', 18) << first.paddedRight (' ', 20) << (anySettling ? ms (worst) : juce::String ("-")).paddedRight (' ', 20)
                  << orDash (earlyRestarts).paddedRight (' ', 26) << orDash (restarts).paddedRight (' ', 32)
                  << juce::String (juce::roundToInt (heldRestarts)).paddedRight (' ', 16) << describe (figuresOf (steady)) << " (" << (int) steady.size() << "), "
                  << juce::roundToInt (heldSteady) << "\n";
    }
}

/** Runs the scenario; the process's status. */
int measure (const juce::Array<int>& sizes, int seconds, int settle, int song, int earlyMs, int reopenings)
{
    const auto folder = recordingFolder().getChildFile ("Player");
    folder.createDirectory();
    if (! makeVideo (folder.getChildFile ("Flash and beep.mp4"), song, earlyMs))
    {
        std::cerr << "avsync: ffmpeg could not make the video\n";
        return 1;
    }

    // The player heard as a user hears it first: through the first Audio channel (INPUT Media).
    setenv ("ZANTU_DEV_INPUT", "9002", 1);
    auto main = std::make_unique<MainComponent>();
    unsetenv ("ZANTU_DEV_INPUT");
    main->setBounds (0, 0, 1200, 800);
    if (main->hardware.currentHardware != HardwareSetup { { { "system", 2, 2 } }, "system" })
    {
        main->hardware.applyHardwareSetup ({ { { "system", 2, 2 } }, "system" }, true);
        pumpUntil ({}, 500);
    }
    if (! pumpUntil ([&]
                     { return main->deviceManager.getCurrentAudioDevice() != nullptr && main->deviceManager.getCurrentAudioDevice()->getTypeName() == "JACK"; },
                     10000))
    {
        std::cerr << "avsync: the mixer did not open the JACK server\n";
        return 1;
    }

    SoundProbe sound;
    if (! sound.open() || ! sound.connect())
    {
        std::cerr << "avsync: the recording client could not connect to the mixer\n";
        return 1;
    }

    main->mediaControl.showRecorder (true);
    auto* content = main->mediaControl.recorderContent();
    if (content == nullptr || ! pumpUntil ([content]
                                           { return content->media.rows.size() == 1; },
                                           10000))
    {
        std::cerr << "avsync: the Media window did not list the video\n";
        return 1;
    }
    // The song plays again and again: each restart is a seam the picture has to meet.
    content->setLoop (true);
    content->cellDoubleClicked (0, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, content, content, juce::Time(), {}, juce::Time(), 1, false));
    PictureProbe picture;
    // The probe looks at the middle of the picture wherever the window is (it takes its video's
    // size once loaded), and at nothing while no window is open.
    const auto aimProbe = [&picture, content]
    {
        auto* shown = content->video.videoWindow.get();
        const auto centre = shown != nullptr && shown->isShowing() ? shown->body.video.getScreenBounds().getCentre() : juce::Point<int> (-1, -1);
        picture.y.store (centre.y);
        picture.x.store (centre.x);
    };
    // Measured from the window's opening: it is put where the probe sees it as soon as it exists.
    const auto awaitWindow = [content]
    {
        if (! pumpUntil ([content]
                         { return content->video.videoWindow != nullptr; },
                         20000))
            return false;
        auto* window = content->video.videoWindow.get();
        window->setTopLeftPosition (20, 20);
        window->toFront (false);
        return true;
    };
    if (! awaitWindow())
    {
        std::cerr << "avsync: the Video window did not open\n";
        return 1;
    }
    const jack_time_t playFrom = jack_get_time();
    aimProbe();
    picture.start();
    const juce::String loadBefore = loadAverage();

    const auto host = main->mediaControl.makeRecorderHost();
    const double started = juce::Time::getMillisecondCounterHiRes();
    const double rate = main->engine.sampleRate;
    // Frames from the mixer's port to the server's card at each buffer size, read once the size runs.
    std::map<jack_nframes_t, int> latencyAt;
    std::vector<Phase> phases;
    int result = 0;
    std::cout << "picture minus sound, ms; positive: the picture comes late. A " << song << " s song played with Loop on.\n";
    for (int i = 0; i < sizes.size() + reopenings; ++i)
    {
        Phase phase;
        phase.size = sizes[std::min (i, sizes.size() - 1)];
        phase.reopening = std::max (0, i - sizes.size() + 1);
        // The size is set from another process while the program goes on, as a user sets it:
        // the message loop runs on meanwhile. It is set half a second before a flash is heard
        // (the player 1.5 s past one), so the first flash comes while the switch is fresh. From
        // the switch on (the start of play for the first size), the first flashes count.
        // A reopening: the window is closed as with its VIDEO key, and opened again a second
        // later, the song playing on meanwhile; measured from the opening.
        const bool resize = i > 0 && phase.reopening == 0;
        if (phase.reopening > 0)
        {
            content->video.showVideo (false);
            aimProbe();
            pumpUntil ({}, 1000 + 700 * phase.reopening);
            content->video.showVideo (true);
            if (! awaitWindow())
            {
                std::cerr << "avsync: the Video window did not open again\n";
                return 1;
            }
            aimProbe();
        }
        if (resize)
            pumpUntil ([content]
                       { return std::abs (std::fmod (content->positionSeconds(), 2.0) - 0.5) < 0.05; },
                       3000);
        const jack_time_t from = i == 0 ? playFrom : jack_get_time();
        juce::ChildProcess bufsize;
        if (resize && ! bufsize.start (juce::StringArray { "jack_bufsize", juce::String (phase.size) }, 0))
        {
            std::cerr << "avsync: jack_bufsize could not be started\n";
            return 1;
        }
        std::vector<jack_time_t> restartTimes;
        double delay = 0.0, lastPosition = content->positionSeconds();
        std::vector<double> drifts;
        int looks = 0;
        pumpUntil ([&]
                   {
                       aimProbe();
                       if (auto* shown = content->video.videoWindow.get(); shown != nullptr && host.outputDelaySeconds != nullptr)
                       {
                           delay += host.outputDelaySeconds();
                           drifts.push_back (shown->drift);
                           ++looks;
                       }
                       const double position = content->positionSeconds();
                       if (position < lastPosition - 1.0)
                           restartTimes.push_back (jack_get_time());
                       lastPosition = position;
                       return false; },
                   (settle + seconds) * 1000);
        const jack_time_t to = jack_get_time();
        if (resize && (! bufsize.waitForProcessToFinish (10000) || bufsize.getExitCode() != 0))
        {
            std::cerr << "avsync: jack_bufsize " << phase.size << " failed\n";
            return 1;
        }
        latencyAt[(jack_nframes_t) phase.size] = sound.playbackLatency();
        phase.restarts = (int) restartTimes.size();
        phase.delayMs = looks > 0 ? 1000.0 * delay / looks : 0.0;
        phase.driftMs = 1000.0 * figuresOf (drifts).median;

        const auto flashes = picture.onsets.between (from, to);
        const auto beeps = sound.onsets.between (from > 1000000 ? from - 1000000 : 0, to + 1000000);
        // A restart's flash is the first within its early time and 0.4 s of the restart (or 1.4 s
        // with no early flash); a restart without one missed it.
        const double seamSeconds = (earlyMs > 0 ? earlyMs + 400.0 : 1400.0) / 1000.0;
        std::vector<bool> restartMet (restartTimes.size(), false);
        for (size_t k = 0; k < flashes.size(); ++k)
        {
            const auto flash = flashes[k].time;
            const Onsets::Onset* best = nullptr;
            for (const auto& beep : beeps)
                if (best == nullptr || std::abs ((double) flash - (double) beep.time) < std::abs ((double) flash - (double) best->time))
                    best = &beep;
            int restart = 0;
            while (restart < (int) restartTimes.size() && restartTimes[(size_t) restart] < flash)
                ++restart;
            const bool afterRestart = restart > 0 && ! restartMet[(size_t) restart - 1]
                                      && (double) (flash - restartTimes[(size_t) restart - 1]) / 1.0e6 < seamSeconds;
            if (best == nullptr || std::abs ((double) flash - (double) best->time) >= 1.0e6)
                continue;
            if (afterRestart)
                restartMet[(size_t) restart - 1] = true;
            const auto latency = latencyAt.count (best->bufferSize) != 0 ? latencyAt[best->bufferSize] : latencyAt[(jack_nframes_t) phase.size];
            Flash f;
            f.sinceSwitch = (double) (flash - from) / 1.0e6;
            f.atMixer = ((double) flash - (double) best->time) / 1000.0;
            f.asPlayed = f.atMixer - (rate > 0.0 ? 1000.0 * latency / rate : 0.0);
            f.heldMs = picture.heldMs (flash);
            f.afterSwitch = k == 0;
            f.afterRestart = afterRestart;
            f.restart = restart;
            f.settling = f.sinceSwitch < settle;
            phase.flashes.push_back (f);
        }
        for (size_t r = 0; r < restartMet.size(); ++r)
            if (! restartMet[r])
                phase.missed.push_back ((int) r + 1);

        std::vector<double> atMixer, asPlayed;
        for (const auto& f : phase.flashes)
            atMixer.push_back (f.atMixer), asPlayed.push_back (f.asPlayed);
        std::cout << (phase.reopening > 0 ? "reopening " + juce::String (phase.reopening) + ", size " : juce::String ("size ")) << phase.size << ": " << phase.flashes.size() << " flashes, " << phase.restarts << " restarts; at the mixer's output "
                  << describe (figuresOf (atMixer)) << "; as played " << describe (figuresOf (asPlayed)) << " (playback latency "
                  << latencyAt[(jack_nframes_t) phase.size] << " frames); the window's delay " << juce::String (phase.delayMs, 1) << " ms, median drift "
                  << juce::String (phase.driftMs, 1) << " ms\n";
        for (const auto& f : phase.flashes)
        {
            juce::String follows = f.afterSwitch ? (i == 0 ? "first after the opening" : phase.reopening > 0 ? "first after the reopening"
                                                                                                             : "first after the switch")
                                                 : "";
            if (f.afterRestart)
                follows << (follows.isEmpty() ? "" : ", ") << "first after restart " << f.restart;
            std::cout << "  " << juce::String (f.sinceSwitch, 2).paddedLeft (' ', 6) << " s  " << ms (f.asPlayed).paddedLeft (' ', 7) << " ms as played, held "
                      << juce::String (juce::roundToInt (f.heldMs)).paddedLeft (' ', 4) << " ms"
                      << (follows.isEmpty() ? "" : "  (" + follows + ")") << "\n";
        }
        for (const int r : phase.missed)
            std::cout << "  restart " << r << ": no flash within " << juce::roundToInt (seamSeconds * 1000.0) << " ms\n";
        std::cout << std::flush;
        if (phase.flashes.empty())
            result = 1;
        phases.push_back (std::move (phase));
    }
    printTable (phases, settle);
    std::cout << "load (1 min) " << loadBefore << " at the start, " << loadAverage() << " at the end, on " << (int) std::thread::hardware_concurrency() << " cores\n";
    std::cout << "flashes seen " << picture.onsets.count.load() << ", beeps heard " << sound.onsets.count.load() << " (loudest " << sound.loudest.load() << " on " << sound.mixerOutput << ") at "
              << picture.x.load() << ", " << picture.y.load() << "\n";
    std::cout << "ran " << juce::roundToInt ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0) << " s" << std::endl;

    picture.stop();
    content->stopKey.triggerClick();
    pumpUntil ({}, 300);
    main.reset();
    sound.close();
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::Array<int> sizes { 256, 4096, 256 };
    int seconds = 16, settle = 3, song = 8, earlyMs = 200, reopenings = 0;
    bool keep = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];
        if (option == "--help" || option == "-h")
        {
            std::cout << usageLine;
            return 0;
        }
        if (option == "--keep")
        {
            keep = true;
            continue;
        }
        if (! option.startsWith ("--"))
            return usage ("bad option: " + option);
        if (i + 1 >= args.size())
            return usage ("missing value after " + option);
        const auto value = args[++i];
        const bool digits = value.isNotEmpty() && value.containsOnly ("0123456789") && value.length() < 4;
        if (option == "--sizes" && value.containsOnly ("0123456789,") && value.length() < 100)
        {
            sizes.clear();
            for (const auto& part : juce::StringArray::fromTokens (value, ",", ""))
            {
                const int size = part.getIntValue();
                if (part.length() > 5 || size < 16 || size > 8192 || ! juce::isPowerOfTwo (size))
                    return usage ("a size is a power of two from 16 to 8192: " + part);
                sizes.add (size);
            }
            if (sizes.isEmpty())
                return usage ("no sizes");
        }
        else if (option == "--seconds" && digits && value.getIntValue() >= 2 && value.getIntValue() <= 600)
            seconds = value.getIntValue();
        else if (option == "--settle" && digits && value.getIntValue() >= 1 && value.getIntValue() <= 60)
            settle = value.getIntValue();
        else if (option == "--song" && digits && value.getIntValue() >= 4 && value.getIntValue() <= 600)
            song = value.getIntValue();
        else if (option == "--early" && digits && value.getIntValue() <= 500)
            earlyMs = value.getIntValue();
        else if (option == "--reopen" && digits && value.getIntValue() <= 20)
            reopenings = value.getIntValue();
        else
            return usage ("bad option or value: " + option + " " + value);
    }
    if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! juce::File ("/usr/bin/jack_bufsize").existsAsFile())
        return usage ("jackd and jack_bufsize are needed");

    prepareX11ForProbe();
    const auto home = toolstart::makePrivateHome (ZANTU_PRIVATE_HOME);
    if (home == juce::File())
        return usage ("cannot make a temporary home");
    const auto serverName = hwtest::PrivateJackd::nameFor ("zantu-avsync");
    setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    unsetenv ("ZANTU_AUDIO_DEVICES");
    hwtest::PrivateJackd jackd;
    if (! jackd.start (serverName, sizes[0]))
        return usage ("jackd could not be started");

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        if (! pumpUntil ([]
                         { return jackServerAnswers(); },
                         10000))
        {
            std::cerr << "avsync: the private jackd did not start\n";
        }
        else
        {
            installDedicatedEffectEditors();
            toolstart::markFirstStartDone();
            ZantuMixLookAndFeel lookAndFeel;
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            lookAndFeel.installColours();
            result = measure (sizes, seconds, settle, song, earlyMs, reopenings);
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }
        juce::DeletedAtShutdown::deleteAll();
    }
    jackd.stop();
    if (keep)
        std::cout << "home kept: " << home.getFullPathName() << std::endl;
    else
        home.deleteRecursively();
    return result;
}
