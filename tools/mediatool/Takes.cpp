// mediatool take and retro: a take of N armed channels recorded through the
// take recorder from the engine on the offline device at real-time pace
// (channel i carries 440 x (i + 1) Hz on its device input), and a save of the
// retrospective ring after it was filled with S seconds. Both print
// "file: PATH" for every file made and "status: TEXT", after conversions end.

#include "engine/core/AudioEngine.h"
#include "engine/core/EngineChannel.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/RoutingIds.h"
#include "engine/media/RecordSourceCodes.h"
#include "media/recording/RetroSave.h"
#include "media/recording/TakeConversion.h"
#include "media/recording/TakeRecorder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <thread>

namespace
{
// Drives the recording code with generated sine tones instead of live audio and reports the
// outcome on standard output. One command feeds an engine block by block against the clock while a
// take recorder runs, then converts the result if another format was asked for. The other fills a
// retrospective ring as fast as it can, saves it, and runs the message loop until the save calls
// back. Both check their options before building anything, return -1 for a bad command line and 2
// when recording or saving fails, and end in the same print routine.
constexpr double toolRate = 48000.0;
constexpr int toolBlock = 512;

// Keeps only the latest status, so a later message replaces an earlier one, and a box is folded
// into the same text as "title: text". The command reads both fields once the recorder has
// finished.
struct Printer : Recording::TakeRecorder::Listener
{
    void takeStatus (const juce::String& text, bool) override { status = text; }
    void takeBox (bool, const juce::String& title, const juce::String& text) override { status = title + ": " + text; }
    void takeFinished (const juce::File&, const std::vector<juce::File>& made) override { files = made; }
    juce::String status;
    std::vector<juce::File> files;
};

// Flags are stored as "1" and take no value; any other option consumes the argument after it. A
// stray word, or a last option with no value, makes it return false. A repeated option keeps its
// last value.
bool readOptions (const juce::StringArray& args, int first, std::map<juce::String, juce::String>& options, juce::StringArray flags)
{
    for (int i = first; i < args.size(); ++i)
    {
        if (flags.contains (args[i]))
            options[args[i]] = "1";
        else if (args[i].startsWith ("--") && i + 1 < args.size())
        {
            options[args[i]] = args[i + 1];
            ++i;
        }
        else
            return false;
    }
    return true;
}

// An absent key counts as success and leaves value untouched, so the caller's initial value is the
// default. The character filter turns away words such as "nan" or "inf" before parsing; both
// bounds are inclusive.
bool number (const std::map<juce::String, juce::String>& options, const char* key, double low, double high, double& value)
{
    const auto it = options.find (key);
    if (it == options.end())
        return true;
    if (! it->second.containsOnly ("0123456789.eE+-"))
        return false;
    value = it->second.getDoubleValue();
    return std::isfinite (value) && value >= low && value <= high;
}

void printFiles (const std::vector<juce::File>& files, const juce::String& status)
{
    for (const auto& file : files)
        std::printf ("file: %s\n", file.getFullPathName().toRawUTF8());
    std::printf ("status: %s\n", status.toRawUTF8());
    std::fflush (stdout);
}
} // namespace

int takeCommand (const juce::StringArray& args)
{
    std::map<juce::String, juce::String> options;
    double channels = 1.0, seconds = 0.0, freeBytes = 0.0;
    // The upper bound for --free-bytes stays below the int64_t maximum of about 9.22e18, so the
    // later cast cannot overflow.
    if (! readOptions (args, 1, options, { "--mix" }) || ! options.count ("--into") || ! options.count ("--seconds")
        || ! number (options, "--channels", 1.0, 400.0, channels) || ! number (options, "--seconds", 0.0, 86400.0, seconds)
        || ! number (options, "--free-bytes", 0.0, 9.0e18, freeBytes))
        return -1;
    const auto formatName = options.count ("--format") ? options["--format"] : juce::String ("wav");
    Recording::TakeFormat format;
    if (formatName == "aiff")
        format.recFormat = 1;
    else if (formatName == "m4a")
        format.recFormat = 2;
    else if (formatName != "wav")
        return -1;

    // Under a file-size limit, writes fail like a full disk instead of ending the program.
    std::signal (SIGXFSZ, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI messages;
    // A fractional count is truncated: 2.9 gives 2 channels.
    const int n = (int) channels;
    AudioEngine engine;
    OfflineAudioDevice device (std::max (2, n), 2, toolRate, toolBlock);
    engine.retro.enabled.store (false);
    engine.audioDeviceAboutToStart (&device);
    // A deque leaves existing elements in place when it grows at the end, so the addresses given
    // to addChannel stay valid while more strips are added.
    std::deque<EngineChannel> strips;
    auto add = [&] (int type, int index, int inputId, int outputId)
    {
        auto& c = strips.emplace_back();
        c.type.store (type);
        c.index.store (index);
        c.inputId.store (inputId);
        c.outputId.store (outputId);
        c.ready.store (true);
        engine.addChannel (&c);
    };
    add (RoutingIds::masterChannel, 1, RoutingIds::noInputId, 10);
    std::vector<Recording::TakeChannel> armed;
    for (int i = 0; i < n; ++i)
    {
        // Strip numbers and input ids count from 1, while input buffers count from 0. With i = 2
        // the strip has index 3 and input id 3, and is named "Tone 1320", matching buffer 2 at 440
        // x 3 Hz. The source code encoded below uses the same type and index as the strip.
        add (0, i + 1, i + 1, RoutingIds::masterOneOutput);
        armed.push_back ({ "Tone " + juce::String (440 * (i + 1)), RecordSourceCodes::encodeChannel (0, i + 1) });
    }

    Printer printer;
    Recording::TakeRecorder::Env env;
    env.retro = &engine.retro;
    env.taps = Recording::TapTable::of (engine);
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options["--into"]);
    env.folder = [folder]
    { return folder; };
    env.armedChannels = [armed]
    { return armed; };
    const bool mix = options.count ("--mix") != 0;
    env.multitrack = [mix]
    { return ! mix; };
    env.holdRetroRing = [&engine]
    {
        engine.retro.enabled.store (true);
        engine.retro.rebuild();
    };
    env.format = [format]
    { return format; };
    // Without the option, the recorder's own default for free space stays in place.
    if (options.count ("--free-bytes"))
        env.freeBytes = [freeBytes] (const juce::File&)
        { return (int64_t) freeBytes; };
    // Declared after the engine, strips and printer, so it is destroyed before them.
    Recording::TakeRecorder recorder (env, printer);
    recorder.start();
    if (! recorder.recording())
    {
        printFiles ({}, printer.status);
        return 2;
    }

    // The device has at least two inputs, so a one-channel take still gets two buffers.
    std::vector<std::vector<float>> inputs ((size_t) device.getActiveInputChannels().getHighestBit() + 1, std::vector<float> (toolBlock));
    std::vector<float> outL (toolBlock), outR (toolBlock);
    std::vector<const float*> inPtrs;
    for (auto& in : inputs)
        inPtrs.push_back (in.data());
    float* outPtrs[] = { outL.data(), outR.data() };
    const auto blockTime = std::chrono::duration<double> (toolBlock / toolRate);
    auto next = std::chrono::steady_clock::now();
    auto nextPump = next;
    int64_t frame = 0;
    // Only whole blocks are fed, so the take is rounded up: 1 second is 48000 frames, which needs
    // 94 blocks or 48128 frames. The loop also ends early if the recorder stops by itself.
    while (recorder.recording() && (double) frame < seconds * toolRate)
    {
        for (size_t ch = 0; ch < inputs.size(); ++ch)
        {
            const double hz = 440.0 * (double) (ch + 1);
            // The phase comes from the running frame count, so the tone continues without a jump
            // from block to block.
            for (int j = 0; j < toolBlock; ++j)
                inputs[ch][(size_t) j] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) (frame + j) / toolRate));
        }
        std::this_thread::sleep_until (next);
        // Each deadline is computed from the previous one, not from the current time, so delays
        // don't add up: after a late block the next ones run without sleeping until the pace of
        // about 10.7 ms is regained.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
        engine.audioDeviceIOCallbackWithContext (inPtrs.data(), (int) inPtrs.size(), outPtrs, 2, toolBlock, {});
        frame += toolBlock;
        if (std::chrono::steady_clock::now() >= nextPump)
        {
            nextPump += std::chrono::milliseconds (50);
            // Runs on the same thread as the engine callback, between blocks, roughly every fifth
            // one.
            recorder.pump();
        }
    }
    recorder.finish();
    auto files = printer.files;
    auto status = printer.status;
    if (format.recFormat != 0)
    {
        const auto result = Recording::convertTakes (files, format, Recording::ConversionTools::standard());
        status = result.allConverted ? "Take saved as " + Recording::takeFormatLabel (format) : juce::String ("The take could not be converted: it stays WAV.");
        // The converted files replace the list only if all succeeded; otherwise the WAV files are
        // the ones printed.
        if (result.allConverted)
            files = result.converted;
    }
    engine.audioDeviceStopped();
    printFiles (files, status);
    return 0;
}

int retroCommand (const juce::StringArray& args)
{
    std::map<juce::String, juce::String> options;
    double seconds = 0.0, freeBytes = 0.0;
    if (! readOptions (args, 1, options, {}) || ! options.count ("--into") || ! options.count ("--fill")
        || ! number (options, "--fill", 0.0, 3600.0, seconds) || ! number (options, "--free-bytes", 0.0, 9.0e18, freeBytes))
        return -1;
    // The spelling here is "aif", whereas the take command expects "aiff".
    const auto formatName = options.count ("--format") ? options["--format"] : juce::String ("wav");
    if (formatName != "wav" && formatName != "aif")
        return -1;

    juce::ScopedJuceInitialiser_GUI messages;
    RetroRecorder retro;
    retro.sampleRate.store (toolRate);
    retro.enabled.store (true);
    retro.rebuild();
    std::vector<float> left (4800), right (4800);
    const auto total = (int64_t) std::llround (seconds * toolRate);
    // Written in steps of 4800 frames with a shorter last one: 0.25 seconds is 12000 frames,
    // written as 4800, 4800 and 2400.
    for (int64_t done = 0; done < total; done += 4800)
    {
        const int k = (int) std::min<int64_t> (4800, total - done);
        for (int j = 0; j < k; ++j)
            left[(size_t) j] = right[(size_t) j] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) (done + j) / toolRate));
        retro.writeBlock (left.data(), right.data(), k);
    }

    Recording::RetroSaveRequest request;
    request.recorder = &retro;
    request.folder = juce::File::getCurrentWorkingDirectory().getChildFile (options["--into"]);
    request.aif = formatName == "aif";
    // The folder is created before its free space is asked for.
    request.folder.createDirectory();
    request.freeBytes = options.count ("--free-bytes") ? (int64_t) freeBytes : Recording::bytesFreeFor (request.folder);
    bool done = false;
    juce::String error;
    juce::File file;
    // The callback writes to locals by reference, so this function must not return after a
    // successful start until done is set.
    const auto start = Recording::startRetroSave (request, [&] (const juce::String& e, const juce::File& f)
                                                  {
                                                      done = true;
                                                      error = e;
                                                      file = f; });
    if (start.outcome != Recording::RetroSaveStart::Outcome::started)
    {
        printFiles ({}, start.message);
        return 2;
    }
    // Dispatches messages in 10 ms slices, letting the completion callback arrive on this thread.
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (error.isNotEmpty())
    {
        printFiles ({}, error);
        return 2;
    }
    printFiles ({ file }, "saved");
    return 0;
}
