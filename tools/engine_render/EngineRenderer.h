#pragma once

// engine_render: builds channels and routing from a small JSON description,
// renders blocks of test signals through AudioEngine on an offline device and
// reports per-output levels, the dropout records and the load figures.
// Headless; message thread only (the renderer drives the callback itself).

#include "engine/core/DropoutRecord.h"

#include <cstdint>
#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

namespace EngineRender
{
struct SignalSetup
{
    enum class Kind
    {
        silence,
        sine,
        noise,
        dc,
        impulse
    };
    int input = 1; // device input 1..512
    Kind kind = Kind::silence;
    double frequencyHz = 1000.0;
    double levelDb = 0.0; // peak level
    uint32_t seed = 1;
};

struct SendSetup
{
    int32_t target = 0;
    double levelDb = 0.0;
    bool pre = false;
    bool mute = false;
    int delaySamples = 0;
};

struct ChannelSetup
{
    int type = 0;
    int index = 1;
    int32_t input = 17;
    int32_t output = 1;
    double faderDb = 0.0;
    double inputGainDb = 0.0;
    double pan = 0.0; // -1 left .. +1 right (balance)
    double hpfHz = 20.0;
    double lpfHz = 20000.0;
    bool mute = false, solo = false, soloSafe = false, phaseInvert = false, masterMono = false;
    int inputDelay = 0;
    int pdcDelay = 0;
    std::vector<SendSetup> sends;
    std::vector<int32_t> extraOutputs, extraInputs;
    std::vector<double> insertGainsDb; // the tool's own gain inserts, one per slot
};

struct Description
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    int blocks = 100;
    int lockedBlocks = 0; // blocks rendered while "updateOrder" holds the engine lock
    int deviceInputs = 2;
    int deviceOutputs = 2;
    bool processing64 = true;
    std::vector<SignalSetup> signals;
    std::vector<ChannelSetup> channels;
};

struct OutputLevel
{
    int output = 1;
    double rmsDb = -200.0, peakDb = -200.0;
};

struct Report
{
    std::vector<OutputLevel> outputs;
    std::vector<DropoutRecord> dropouts;
    uint64_t dropoutCount = 0;
    uint64_t callbacks = 0;
    float callbackMicrosAvg = 0.0f, peakLoad = 0.0f;
    int overruns = 0, skipped = 0, insertResets = 0;
    bool allFinite = true;
    juce::String loopReport; // the processing order's routing-loop report, empty when there is no loop
};

/** Largest description file read (bytes). */
constexpr int64_t maxDescriptionBytes = 1 << 20;

/** Reads a description file of at most maxDescriptionBytes; an error text on failure. */
juce::Result readDescriptionFile (const juce::File& file, juce::String& text);

/** Parses and checks a description (every number finite and in range). */
juce::Result parseDescription (const juce::String& jsonText, Description& out);

/** Renders the description; levels are measured from block 3 on (after the fade-ins). */
Report render (const Description& description);

juce::String formatReport (const Report& report);

/** The documented 4-channel example. */
juce::String exampleDescription();
juce::String helpText();
} // namespace EngineRender
