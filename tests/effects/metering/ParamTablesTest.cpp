// The parameter tables are a saved format (presets and channel state store
// values by index): each is checked field by field against its description.

#include "effects/metering/MeteringEffects.h"
#include "tests/support/effects/EffectTestKit.h"

#include <vector>

namespace
{
// One expected parameter table: the factory to call, the name its effect must report and the rows
// it must hold. tables() fills the members by position in nested braces, so their order matters.
struct TableCase
{
    // Compared with fx->name() and also printed with failed checks, so it has to be the exact
    // display name, spaces included.
    const char* what;
    // Called with an empty pointer; it stores a new effect there and returns the number of
    // parameters, which the test compares with rows.size().
    CreateFunction create;
    // A row's position is the parameter's index, the number passed to setParamClamped() and
    // getParam(). Inserting or reordering rows changes what an index means: row 6 of Tempo
    // Detector is Reset, and TempoDetectTest sets index 6 to press it.
    std::vector<ParamInfo> rows;
};

// Fills the choices column of rows without named options. The other rows carry a string split by
// '|' there, and their maximum is the number of options minus one: the seven names of Wave go with
// the range 0 to 6.
const char* const key = nullptr;

// clang-format off
const std::vector<TableCase>& tables()
{
    // Built once, on the first call, so references to it stay valid until the program ends. The
    // columns begin with name, minimum, maximum, default and unit. In a row with named options the
    // default is an option's position: Calibration has default 1, so the VU Meter starts at -18
    // dBFS, which the needle tests in UtilityEffectsTest rely on.
    static const std::vector<TableCase> cases {
        { "Meter", createMeter, {
            { "Reset", 0, 1, 0, "", 0, 0, "CONTROL", 1, "Off|On", -1, 0 },
            { "Target", -36, 0, -14, "LUFS", 0, 0, "CONTROL", 0, key, -1, 0 },
            { "Zoom", 0, 18, 0, "dB", 0, 0, "CONTROL", 0, key, -1, 0 } } },
        { "Meter Suite", createMeterSuite, {
            { "VU Reference", -24, -6, -18, "dBFS", 0, 0, "METER", 1, key, -1, 0 },
            { "Analyzer Speed", 0, 1, 0, "", 0, 0, "METER", 1, "Fast|Slow", -1, 0 },
            { "Pin to sidebar", 0, 1, 0, "", 0, 0, "METER", 1, "Off|On", -1, 0 },
            { "Meter", 0, 1, 1, "", 0, 0, "METER", 1, "VU|LED", -1, 0 },
            { "Sidebar panel", 0, 1, 0, "", 0, 0, "METER", 1, "Pads|Player", -1, 0 },
            { "Spectrum display", 0, 2, 1, "", 0, 0, "METER", 1, "Gradient|LED|Line", -1, 0 },
            { "Hidden parts", 0, 15, 0, "", 0, 0, "METER", 1, key, -1, 0 } } },
        { "VU Meter", createVuMeter, {
            { "Calibration", 0, 3, 1, "", 0, 0, "METER", 1, "-20 dBFS|-18 dBFS|-14 dBFS|-12 dBFS", -1, 0 },
            { "Mode", 0, 1, 0, "", 0, 0, "METER", 1, "VU|PPM", -1, 0 },
            { "Backlight", 0, 1, 1, "", 0, 0, "METER", 1, "Off|On", -1, 0 },
            { "Peak Hold", 0.5f, 10, 2, "s", 2, 1, "METER", 0.1f, key, -1, 0 } } },
        { "Tempo Detector", createTempoDetect, {
            { "Apply", 0, 1, 1, "", 0, 0, "TEMPO", 1, "Off|On", -1, 0 },
            { "Mode", 0, 1, 0, "", 0, 0, "TEMPO", 1, "Follow|Once", -1, 0 },
            { "Min", 60, 200, 60, "BPM", 0, 0, "RANGE", 0, key, -1, 0 },
            { "Max", 60, 200, 200, "BPM", 0, 0, "RANGE", 0, key, -1, 0 },
            { "Sens", 0, 100, 50, "%", 0, 0, "RANGE", 0, key, -1, 0 },
            { "Octave", 0, 2, 1, "", 0, 0, "TEMPO", 1, "Half|Auto|Double", -1, 0 },
            { "Reset", 0, 1, 0, "", 0, 0, "TEMPO", 1, "Off|On", -1, 0 } } },
        { "Test Tone", createTestTone, {
            { "Wave", 0, 6, 0, "", 0, 0, "OSCILLATOR", 1, "Sine|Square|Triangle|Saw|White|Pink|Sweep", -1, 0 },
            { "Freq", 20, 20000, 1000, "Hz", 1000, 0, "OSCILLATOR", 0, key, -1, 0 },
            { "Level", -60, 0, -18, "dB", 0, 1, "OUTPUT", 0, key, -1, 0 },
            { "Channels", 0, 2, 0, "", 0, 0, "OUTPUT", 1, "Stereo|Left|Right", -1, 0 },
            { "Mode", 0, 1, 0, "", 0, 0, "OUTPUT", 1, "Replace|Add", -1, 0 },
            { "Sweep", 2, 60, 10, "s", 10, 0, "SWEEP", 0, key, -1, 0 } } },
        { "Utility", createUtility, {
            { "Gain", -24, 24, 0, "dB", 0, 1, "LEVEL", 0, key, -1, 0 },
            { "Pan", -100, 100, 0, "", 0, 0, "LEVEL", 0, key, -1, 0 },
            { "Width", 0, 200, 100, "%", 0, 0, "STEREO", 0, key, -1, 0 },
            { "Phase L", 0, 1, 0, "", 0, 0, "PHASE", 1, "Normal|Inverted", -1, 0 },
            { "Phase R", 0, 1, 0, "", 0, 0, "PHASE", 1, "Normal|Inverted", -1, 0 },
            { "Swap L / R", 0, 1, 0, "", 0, 0, "CHANNELS", 1, "Off|On", -1, 0 },
            { "Mono", 0, 1, 0, "", 0, 0, "CHANNELS", 1, "Off|On", -1, 0 },
            { "Mute L", 0, 1, 0, "", 0, 0, "CHANNELS", 1, "Off|On", -1, 0 },
            { "Mute R", 0, 1, 0, "", 0, 0, "CHANNELS", 1, "Off|On", -1, 0 },
            { "DC Filter", 0, 1, 0, "", 0, 0, "CHANNELS", 1, "Off|On", -1, 0 },
            { "Mode", 0, 4, 0, "", 0, 0, "STEREO", 1, "Stereo|Mid solo|Side solo|Left only|Right only", -1, 0 } } },
        { "Spectrum", createSpectrum, {
            { "Source", 0, 3, 0, "", 0, 0, "VIEW", 1, "Mix|Left|Right|Side", -1, 0 },
            { "Res", 0, 2, 1, "", 0, 0, "VIEW", 1, "Low|Medium|High", -1, 0 },
            { "Mode", 0, 1, 0, "", 0, 0, "VIEW", 1, "Smooth|Bands", -1, 0 },
            { "Decay", 0, 2, 1, "", 0, 0, "VIEW", 1, "Fast|Medium|Slow", -1, 0 },
            { "Slope", 0, 2, 1, "", 0, 0, "VIEW", 1, "0 dB|3 dB|4.5 dB", -1, 0 },
            { "Range", 0, 2, 1, "", 0, 0, "VIEW", 1, "60 dB|90 dB|120 dB", -1, 0 },
            { "Hold", 0, 1, 1, "", 0, 0, "VIEW", 1, "Off|On", -1, 0 } } },
        { "Output Router", createCableOut, {
            { "Gain", -60, 12, 0, "dB", 0, 1, "OUTPUT ROUTER", 0, key, -1, 0 },
            { "Mode", 0, 1, 0, "", 0, 0, "OUTPUT ROUTER", 1, "Pass through|Send only", -1, 0 },
            { "Gain 2", -60, 12, 0, "dB", 0, 1, "OUTPUT ROUTER", 0, key, -1, 0 },
            { "Delay", 0, 1000, 0, "ms", 0, 1, "OUTPUT ROUTER", 0.1f, key, -1, 0 },
            { "Delay 2", 0, 1000, 0, "ms", 0, 1, "OUTPUT ROUTER", 0.1f, key, -1, 0 },
            { "Gain 3", -60, 12, 0, "dB", 0, 1, "OUTPUT ROUTER", 0, key, -1, 0 },
            { "Gain 4", -60, 12, 0, "dB", 0, 1, "OUTPUT ROUTER", 0, key, -1, 0 },
            { "Delay 3", 0, 1000, 0, "ms", 0, 1, "OUTPUT ROUTER", 0.1f, key, -1, 0 },
            { "Delay 4", 0, 1000, 0, "ms", 0, 1, "OUTPUT ROUTER", 0.1f, key, -1, 0 } } },
        { "Feedback Killer", createFeedbackKiller, {
            { "Sensitivity", 0, 2, 1, "", 0, 0, "DETECT", 1, "Low|Medium|High", -1, 0 },
            { "Max Notches", 1, 12, 8, "", 0, 0, "DETECT", 1, key, -1, 0 },
            { "Depth", 6, 30, 12, "dB", 0, 0, "NOTCH", 0, key, -1, 0 },
            { "Release", 2, 60, 20, "s", 0, 0, "NOTCH", 0, key, -1, 0 },
            { "Width", 0, 2, 0, "", 0, 0, "NOTCH", 1, "Narrow|Medium|Wide", -1, 0 },
            { "Learn", 0, 1, 0, "", 0, 0, "MEMORY", 1, "Off|On", -1, 0 },
            { "Hold", 0, 1, 0, "", 0, 0, "MEMORY", 1, "Off|On", -1, 0 },
            { "Clear All", 0, 1, 0, "", 0, 0, "MEMORY", 1, "-|Clear", -1, 0 } } },
        { "Voice Denoise", createVoiceDenoise, {
            { "Amount", 0, 100, 70, "%", 50, 0, "DENOISE", 0, key, -1, 0 },
            { "Range", 0, 40, 24, "dB", 24, 1, "DENOISE", 0, key, -1, 0 },
            { "Attack", 1, 200, 10, "ms", 20, 1, "TIMING", 0.1f, key, -1, 0 },
            { "Release", 20, 2000, 250, "ms", 250, 1, "TIMING", 0.1f, key, -1, 0 },
            { "Learn", 0, 1, 0, "", 0, 0, "LEARN", 1, "Off|On", -1, 0 },
            { "Latency", 0, 3, 0, "", 0, 0, "LATENCY", 1, "Quality|Low|Ultra Low|Zero", -1, 0 } } },
    };
    return cases;
}
// clang-format on

TEST (MeteringParamTables, EveryTableMatchesItsDescription)
{
    // One test walks the whole list, so the name printed with a failure is what tells which table
    // is wrong.
    for (const auto& c : tables())
    {
        // A new pointer for each table: the effect is destroyed at the end of the pass and the
        // next factory again gets an empty one.
        std::unique_ptr<InsertEffect> fx;
        // The count is checked first and with ASSERT: a mismatch ends the whole test before fx is
        // dereferenced, and the tables after it are not reached in that run. For Utility the
        // factory must return 11. A parameter added to an effect fails here until its row is added
        // above.
        ASSERT_EQ (c.create (fx), (int) c.rows.size()) << c.what;
        // Compared by text, not by pointer. As an EXPECT, a wrong name still lets the two table
        // checks run.
        EXPECT_EQ (fx->name(), juce::String (c.what));
        // Catches an edit that leaves the count alone, such as a new range or default for an
        // existing parameter.
        EXPECT_TRUE (testkit::paramTableMatches (*fx, c.rows)) << c.what;
        // Gets the effect without the rows, so it can object to a table even when the same mistake
        // was typed into the description and the line above passes.
        EXPECT_TRUE (testkit::paramTableWellFormed (*fx)) << c.what;
    }
}
} // namespace
