// avsync: how far the Video window's picture is from the player's sound.
//
//   avsync [--sizes 256,4096,256] [--seconds S] [--settle S] [--keep]
//
// Starts a private JACK server on the dummy back end (48 kHz, 2 in, 2 out) at
// the first size, makes a 25 fps video with ffmpeg whose picture is white for
// one frame and whose sound is a 1 kHz beep of 40 ms at 1 s, 3 s, 5 s ..., and
// plays it from the Media window of a main window built in this process, in a
// home and runtime folder of its own (tests/support/private-home). A client of
// its own records the mixer's first output and times each beep's onset there
// on the server's clock; a thread reads the middle pixel of the Video window's
// picture from the X server and times each flash on the same clock. For each
// size in turn (set with jack_bufsize, the first being the start), after the
// settling seconds (3 by default), the flashes of S seconds (16 by default)
// are each paired with their beep and the picture's offset is printed, in
// milliseconds, positive when the picture comes late:
//
//   at the mixer's output: the sound as the mixer hands it to the server;
//   as played: that plus the playback latency of the mixer's port, which is
//   when the server's card plays it (what is heard; what the picture aims at).
//
// With the delay the Video window uses and the picture's drift from the
// player. Needs an X display (xvfb-run -a); the home is kept with --keep.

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
#include <thread>
#include <vector>

void prepareX11ForProbe();
int screenBrightnessAt (int x, int y);

namespace
{
int usage (const juce::String& message)
{
    std::cerr << "avsync: " << message << "\nusage: avsync [--sizes 256,4096,256] [--seconds S] [--settle S] [--keep]\n";
    return 2;
}

/** The flash-and-beep video: black, white for the one frame at 1 s, 3 s, 5 s ..., with a 1 kHz beep
    of 40 ms from each of those times, H.264 and AAC as a user's video would be. */
bool makeVideo (const juce::File& file, int seconds)
{
    const auto length = juce::String (seconds);
    juce::ChildProcess p;
    const juce::StringArray cmd { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "color=c=black:s=320x240:r=25:d=" + length, "-f", "lavfi", "-i",
                                  "aevalsrc='0.5*sin(2*PI*1000*t)*lt(mod(t+1,2),0.04)':s=48000:d=" + length, "-vf",
                                  "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='lt(mod(t+1,2),0.02)'", "-c:v", "libx264",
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

/** Onset times on the server's clock (microseconds), written by one thread, read by another. */
struct Onsets
{
    static constexpr int capacity = 4096;
    std::array<jack_time_t, capacity> times {};
    std::atomic<int> count { 0 };

    void add (jack_time_t t)
    {
        const int n = count.load();
        if (n < capacity)
        {
            times[(size_t) n] = t;
            count.store (n + 1);
        }
    }

    std::vector<jack_time_t> between (jack_time_t from, jack_time_t to) const
    {
        std::vector<jack_time_t> found;
        for (int i = 0, n = count.load(); i < n; ++i)
            if (times[(size_t) i] >= from && times[(size_t) i] < to)
                found.push_back (times[(size_t) i]);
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
                p.onsets.add (jack_frames_to_time (p.client, at));
                p.lastOnsetFrame = at;
                p.heardOne = true;
            }
        }
        return 0;
    }
};

/** A thread that reads one pixel of the screen as fast as the X server answers and times each
    change from dark to bright on the server's clock. */
struct PictureProbe
{
    std::atomic<int> x { -1 }, y { -1 };
    std::atomic<bool> running { true };
    Onsets onsets;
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
                                          bright = false;
                                      std::this_thread::sleep_for (std::chrono::microseconds (200));
                                  } });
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

/** Runs the scenario; the process's status. */
int measure (const juce::Array<int>& sizes, int seconds, int settle)
{
    const auto folder = recordingFolder().getChildFile ("Player");
    folder.createDirectory();
    const int length = 6 + (int) sizes.size() * (settle + seconds) + 10;
    if (! makeVideo (folder.getChildFile ("Flash and beep.mp4"), length))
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
    content->cellDoubleClicked (0, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, content, content, juce::Time(), {}, juce::Time(), 1, false));
    if (! pumpUntil ([content]
                     { return content->video.videoWindow != nullptr && content->video.videoWindow->loaded; },
                     20000))
    {
        std::cerr << "avsync: the Video window did not load the video\n";
        return 1;
    }
    auto* window = content->video.videoWindow.get();
    window->setTopLeftPosition (20, 20);
    window->toFront (false);
    pumpUntil ({}, 300);
    const auto centre = window->body.video.getScreenBounds().getCentre();

    PictureProbe picture;
    picture.x.store (centre.x);
    picture.y.store (centre.y);
    picture.start();

    const auto host = main->mediaControl.makeRecorderHost();
    const double started = juce::Time::getMillisecondCounterHiRes();
    int result = 0;
    std::cout << "picture minus sound, ms (least / median / most); positive: the picture comes late\n";
    for (int i = 0; i < sizes.size(); ++i)
    {
        const int size = sizes[i];
        if (i > 0)
            std::system (("jack_bufsize " + juce::String (size) + " >/dev/null 2>&1").toRawUTF8());
        pumpUntil ({}, i == 0 ? 3000 : settle * 1000);
        const jack_time_t from = jack_get_time();
        double delay = 0.0, drift = 0.0;
        int looks = 0;
        pumpUntil ([&]
                   {
                       if (auto* shown = content->video.videoWindow.get(); shown != nullptr && host.outputDelaySeconds != nullptr)
                       {
                           delay += host.outputDelaySeconds();
                           drift += shown->drift;
                           ++looks;
                       }
                       return false; },
                   seconds * 1000);
        const jack_time_t to = jack_get_time();
        const int latency = sound.playbackLatency();
        const double rate = main->engine.sampleRate;
        const auto flashes = picture.onsets.between (from, to);
        const auto beeps = sound.onsets.between (from > 1000000 ? from - 1000000 : 0, to + 1000000);
        std::vector<double> atMixer, asPlayed;
        for (const auto flash : flashes)
        {
            double best = 1.0e9;
            for (const auto beep : beeps)
                if (std::abs ((double) flash - (double) beep) < std::abs (best))
                    best = (double) flash - (double) beep;
            if (std::abs (best) < 1.0e6)
            {
                atMixer.push_back (best / 1000.0);
                asPlayed.push_back (best / 1000.0 - (rate > 0.0 ? 1000.0 * latency / rate : 0.0));
            }
        }
        std::cout << "size " << size << ": " << atMixer.size() << " flashes; at the mixer's output " << describe (figuresOf (atMixer)) << "; as played "
                  << describe (figuresOf (asPlayed)) << " (playback latency " << latency << " frames); the window's delay "
                  << juce::String (looks > 0 ? 1000.0 * delay / looks : 0.0, 1) << " ms, mean drift " << juce::String (looks > 0 ? 1000.0 * drift / looks : 0.0, 1)
                  << " ms\n  each as played:";
        for (const double v : asPlayed)
            std::cout << " " << juce::String (v, 1);
        std::cout << std::endl;
        if (atMixer.empty())
            result = 1;
    }
    std::cout << "flashes seen " << picture.onsets.count.load() << ", beeps heard " << sound.onsets.count.load() << " (loudest " << sound.loudest.load() << " on " << sound.mixerOutput << ") at " << centre.toString() << " (brightness now "
              << screenBrightnessAt (centre.x, centre.y) << ")\n";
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
    int seconds = 16, settle = 3;
    bool keep = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];
        if (option == "--keep")
        {
            keep = true;
            continue;
        }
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
        else
            return usage ("bad option or value: " + option + " " + value);
    }
    if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! juce::File ("/usr/bin/jack_bufsize").existsAsFile())
        return usage ("jackd and jack_bufsize are needed");

    prepareX11ForProbe();
    const auto home = toolstart::makePrivateHome (ZANTU_PRIVATE_HOME);
    if (home == juce::File())
        return usage ("cannot make a temporary home");
    const auto serverName = hwtest::PrivateJackd::uniqueName ("zantu-avsync");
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
            result = measure (sizes, seconds, settle);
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
