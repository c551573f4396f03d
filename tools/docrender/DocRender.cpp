// docrender: the mixer document end to end. Builds the main window on the
// offline device in a temporary home, runs the actions of its command line in
// order and drives the engine itself, block by block, pumping messages
// between blocks (the device's own clock is detached from the engine).
//
//   --demo              Audio 1-3 on inputs 1-3 with gains and pans, a
//                       compressor in slot 1 and an EQ in hidden slot 6 of
//                       Audio 1, Audio 2 into Group 1 through a delay, a send
//                       of Audio 3 to Sum bus 1 feeding Aux 1, a limiter on
//                       the Master, tempo 97
//   --state-out FILE    writes a scene-form capture as one-line JSON
//   --state-in FILE     applies a mixer state read from FILE
//   --nudge-fader DB    moves Audio 1's fader by DB (a near miss for checks)
//   --nudge             the same by 1 dB
//   --save FILE         saves the project as FILE (the demo's project holds a
//                       second, locked scene: a copy of the first)
//   --open FILE         opens the project FILE
//   --render OUT.wav    1 s of pre-roll, then 4 s of seeded noise on inputs
//                       1-3; writes outputs 1-2 as 32-bit float
//   --diff A.wav B.wav  prints the level of B - A relative to A's RMS, in dB
//   --silent A.wav      exits 0 when every sample of A is zero, 1 otherwise
//
// Message boxes print their title and message to stderr. A failed open or save
// sets the exit status 2 and the later actions still run; any other failure
// stops with status 1. Message thread only; needs an X display (run under
// xvfb-run).

#include "document/MixerDocument.h"
#include "mainwindow/MainComponent.h"
#include "platform/TextFiles.h"
#include "tools/common/ToolStart.h"
#include "ui/look/text/JsonText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <iostream>
#include <random>

void prepareX11ForShots();

namespace
{
constexpr double renderRateHz = 48000.0;
constexpr int numDeviceChannels = 8;
constexpr int preRollSeconds = 1, signalSeconds = 4;
constexpr juce::int64 maxStateBytes = 64 * 1024 * 1024;
constexpr int eqCode = 3, compressorCode = 4, delayCode = 6, limiterCode = 9;
constexpr int groupOneOutput = 2, sumBusOneSend = 2, sumBusOneInput = 13;

int fail (const juce::String& message)
{
    std::cerr << "docrender: " << message << std::endl;
    return 1;
}

/** Applies the window's scene-form state with strip k's settings edited. */
void editStrip (MainComponent& main, int k, const std::function<void (ChannelSettings&)>& edit)
{
    auto state = main.document->captureMixerState (true).clone();
    auto entry = state["strips"][k].clone();
    auto settings = main.mixer.strips[k]->channel().captureSettings();
    edit (settings);
    entry.getDynamicObject()->setProperty ("settings", ChannelSettings::write (settings));
    state["strips"].getArray()->set (k, entry);
    main.document->applyMixerState (state);
}

int stripPosition (MainComponent& main, int type, int index)
{
    for (int i = 0; i < main.mixer.strips.size(); ++i)
        if (main.mixer.strips[i]->channel().identity().type == type && main.mixer.strips[i]->channel().identity().index == index)
            return i;
    return -1;
}

void buildDemo (MainComponent& main)
{
    const int audio[] = { stripPosition (main, 0, 1), stripPosition (main, 0, 2), stripPosition (main, 0, 3) };
    const double faders[] = { -3.5, -6.0, -2.0 }, gains[] = { 4.0, -2.0, 1.5 }, pans[] = { -40.0, 25.0, 60.0 };
    for (int i = 0; i < 3; ++i)
        editStrip (main, audio[i], [&] (ChannelSettings& s)
                   {
            s.inputId = i + 1;
            s.inputGain = gains[i];
            s.fader = faders[i];
            s.panValue = pans[i]; });
    editStrip (main, audio[0], [] (ChannelSettings& s)
               {
        s.insertId[0] = compressorCode;
        s.insertId[5] = eqCode; });
    editStrip (main, audio[1], [] (ChannelSettings& s)
               {
        s.outputId = groupOneOutput;
        s.insertId[0] = delayCode; });
    editStrip (main, audio[2], [] (ChannelSettings& s)
               {
        s.sendId[0] = sumBusOneSend;
        s.sendLevel[0] = -6.0; });
    editStrip (main, stripPosition (main, 2, 1), [] (ChannelSettings& s)
               { s.inputId = sumBusOneInput; });
    editStrip (main, stripPosition (main, 4, 1), [] (ChannelSettings& s)
               { s.insertId[0] = limiterCode; });
    auto state = main.document->captureMixerState (true).clone();
    state.getDynamicObject()->setProperty ("tempo", 97.0);
    main.document->applyMixerState (state);

    main.sceneDocument->storeCurrentScene();
    main.sceneDocument->scenes.push_back ({ "Locked copy", main.sceneDocument->scenes.front().state, true });
    main.sceneDocument->refreshSceneList();
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

bool render (MainComponent& main, const juce::File& target)
{
    auto* device = main.deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return false;
    const int block = device->getCurrentBufferSizeSamples();
    main.engine.audioDeviceAboutToStart (device);
    // What the strips show reaches their engine records as the main window's 30 Hz tick does it;
    // then plug-in loads, fades and the processing order the new routing asks for settle.
    main.heartbeat.tickChannels();
    pump (300);

    juce::AudioBuffer<float> ins (numDeviceChannels, block), outs (numDeviceChannels, block);
    const int preRollBlocks = (int) (preRollSeconds * renderRateHz) / block;
    const int signalBlocks = (int) (signalSeconds * renderRateHz) / block;
    juce::AudioBuffer<float> result (2, signalBlocks * block);
    std::vector<std::mt19937> noise { std::mt19937 (11), std::mt19937 (22), std::mt19937 (33) };
    std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);

    for (int b = 0; b < preRollBlocks + signalBlocks; ++b)
    {
        ins.clear();
        if (b >= preRollBlocks)
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < block; ++i)
                    ins.setSample (ch, i, uniform (noise[(size_t) ch]));
        outs.clear();
        main.engine.audioDeviceIOCallbackWithContext (ins.getArrayOfReadPointers(), numDeviceChannels, outs.getArrayOfWritePointers(),
                                                      numDeviceChannels, block, {});
        if (b >= preRollBlocks)
            for (int ch = 0; ch < 2; ++ch)
                result.copyFrom (ch, (b - preRollBlocks) * block, outs, ch, 0, block);
        if (b % 16 == 0)
            pump (1);
    }

    juce::TemporaryFile temporary (target);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), renderRateHz, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (result, 0, result.getNumSamples()))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > 60 * (juce::int64) renderRateHz)
        return std::nullopt;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

int diff (const juce::File& a, const juce::File& b)
{
    const auto x = readWav (a), y = readWav (b);
    if (! x || ! y || x->getNumChannels() != y->getNumChannels() || x->getNumSamples() != y->getNumSamples())
        return fail ("the two renders cannot be compared");
    double signal = 0.0, error = 0.0;
    for (int ch = 0; ch < x->getNumChannels(); ++ch)
        for (int i = 0; i < x->getNumSamples(); ++i)
        {
            const double s = x->getSample (ch, i), e = (double) y->getSample (ch, i) - s;
            if (! std::isfinite (s) || ! std::isfinite (e))
                return fail ("a render holds a value that is not finite");
            signal += s * s;
            error += e * e;
        }
    if (signal <= 0.0)
        return fail ("the first render is silent");
    std::cout << juce::String (error > 0.0 ? 10.0 * std::log10 (error / signal) : -400.0, 1) << std::endl;
    return 0;
}

int silent (const juce::File& file)
{
    const auto x = readWav (file);
    if (! x)
        return fail ("cannot read " + file.getFullPathName());
    for (int ch = 0; ch < x->getNumChannels(); ++ch)
        if (x->findMinMax (ch, 0, x->getNumSamples()) != juce::Range<float>())
            return 1;
    return 0;
}

int run (const juce::StringArray& args)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    if (args.size() == 3 && args[0] == "--diff")
        return diff (here.getChildFile (args[1]), here.getChildFile (args[2]));
    if (args.size() == 2 && args[0] == "--silent")
        return silent (here.getChildFile (args[1]));

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("docrender", {});
    home.createDirectory();
    for (auto [name, folder] : { std::pair { "HOME", "home" }, std::pair { "XDG_CONFIG_HOME", "config" }, std::pair { "XDG_DATA_HOME", "data" } })
        setenv (name, home.getChildFile (folder).getFullPathName().toRawUTF8(), 1);
    setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);

    int result = 0;
    bool boxShown = false;
    MainSceneHost::messageSink() = [&boxShown] (const juce::String& title, const juce::String& message)
    {
        std::cerr << title << ": " << message << std::endl;
        boxShown = true;
    };
    {
        auto main = std::make_unique<MainComponent>();
        main->deviceManager.removeAudioCallback (&main->engine);
        auto file = [] (const juce::String& path)
        { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };

        for (int i = 0; i < args.size() && result != 1; ++i)
        {
            const auto& action = args[i];
            const bool hasValue = i + 1 < args.size();
            if (action == "--demo")
                buildDemo (*main);
            else if (action == "--state-out" && hasValue)
            {
                if (! platform::writeTextFile (file (args[++i]), MixerDocument::toJson (main->document->captureMixerState (true))))
                    result = fail ("cannot write " + args[i]);
            }
            else if (action == "--state-in" && hasValue)
            {
                const auto text = platform::readTextFile (file (args[++i]), maxStateBytes);
                const auto state = text ? JsonText::parseShallow (*text) : juce::var();
                if (! state.isObject())
                    result = fail ("no mixer state in " + args[i]);
                else
                    main->document->applyMixerState (state);
            }
            else if (action == "--nudge")
                editStrip (*main, stripPosition (*main, 0, 1), [] (ChannelSettings& s)
                           { s.fader += 1.0; });
            else if ((action == "--save" || action == "--open") && hasValue)
            {
                boxShown = false;
                const auto target = file (args[++i]);
                if (action == "--save")
                {
                    main->document->currentFile = target;
                    main->sceneDocument->saveFile();
                }
                else
                    main->startupControl.openFile (target);
                if (boxShown)
                    result = 2;
            }
            else if (action == "--nudge-fader" && hasValue)
            {
                const double db = args[++i].getDoubleValue();
                if (! std::isfinite (db) || std::abs (db) > 24.0)
                    result = fail ("the nudge must be a number of dB up to 24");
                else
                    editStrip (*main, stripPosition (*main, 0, 1), [db] (ChannelSettings& s)
                               { s.fader += db; });
            }
            else if (action == "--render" && hasValue)
            {
                if (! render (*main, file (args[++i])))
                    result = fail ("cannot render to " + args[i]);
            }
            else
                result = fail ("unknown or incomplete action " + action + " (see the head of DocRender.cpp)");
        }
        main.reset();
    }
    MainSceneHost::messageSink() = nullptr;
    home.deleteRecursively();
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << "usage: docrender ACTION...   the actions in order (each is told at the head of DocRender.cpp):\n"
                     "         --demo  --state-out FILE  --state-in FILE  --nudge-fader DB  --nudge\n"
                     "         --save FILE  --open FILE  --render OUT.wav\n"
                     "       docrender --diff A.wav B.wav\n"
                     "       docrender --silent A.wav\n";
        return 0;
    }
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.isEmpty())
        return fail ("no actions (see the head of DocRender.cpp)");
    if (args[0] == "--diff" || args[0] == "--silent")
        return run (args);

    if (! toolstart::hasOwnDisplay ("docrender"))
        return 1;
    prepareX11ForShots();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = run (args);
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
