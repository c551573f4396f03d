// The parameter tables are a saved format (presets, scenes and channel state
// store values by index): every row must match its documented layout exactly.

#include "ColourTestSupport.h"

#include "tests/support/effects/EffectTestKit.h"

#include <span>

namespace
{
// Holds a separate copy of the parameter tables of ten colour effects and compares it with what
// each effect reports. tableCases ties an expected array to a create function, type code and
// display name, and the ColourTables suite runs one test per case. A row's position is its
// parameter index, so inserting or swapping rows changes which control a stored value reaches. The
// last two numbers of a row can point to another row and one of its values: Bits and Down carry 0
// and 4, which is Mode at Crush; -1 means no such row.
constexpr ParamInfo expectedDistortion[] = {
    { "Mode", 0, 4, 0, "", 0, 0, "DIST", 1, "Tube|Hard|Fuzz|Fold|Crush", -1, 0 },
    { "Drive", 0, 48, 14, "dB", 0, 1, "DIST", 0, nullptr, -1, 0 },
    { "Bias", -50, 50, 0, "%", 0, 0, "DIST", 0, nullptr, -1, 0 },
    { "Tone", 0, 100, 65, "%", 0, 0, "DIST", 0, nullptr, -1, 0 },
    { "Bits", 2, 16, 8, "", 0, 0, "CRUSH", 1, nullptr, 0, 4 },
    { "Down", 1, 32, 4, "x", 0, 0, "CRUSH", 1, nullptr, 0, 4 },
    { "Output", -24, 12, -10, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
};

// Mode has to stay in row 0: the rounding test in DriveEffectsTest.cpp writes params[0] directly
// and expects 1.4 to act as 1 (Tube) and 1.6 as 2 (Transformer). Auto Gain starts at 1, so tests
// that measure an uncompensated level turn it off by name.
constexpr ParamInfo expectedSaturator[] = {
    { "Mode", 0, 2, 0, "", 0, 0, "SATURATION", 1, "Tape|Tube|Transformer", -1, 0 },
    { "Drive", 0, 24, 8, "dB", 0, 1, "SATURATION", 0, nullptr, -1, 0 },
    { "Soften", 0, 100, 35, "%", 0, 0, "SATURATION", 0, nullptr, -1, 0 },
    { "Auto Gain", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Output", -12, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
};

// There is no Mix row, so the drive tests cannot reach a linear path by setting the mix to zero;
// they set all six rows to 0 by name instead. For Tone and Output that is the middle of the range,
// for the other four the bottom. Renaming a row here and in the effect also means changing those
// name lists.
constexpr ParamInfo expectedAnalogWarmer[] = {
    { "Warmth", 0, 100, 50, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Saturation", 0, 100, 30, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Tone", -100, 100, 0, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Soften", 0, 100, 20, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Drift", 0, 100, 25, "%", 0, 0, "ANALOG", 0, nullptr, -1, 0 },
    { "Output", -6, 6, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
};

// Three crossover rows come first, then six rows per band in the same order: Style, Drive, Tone,
// Level, Mute, Solo. Band b, counted from 0, therefore starts at row 3 + 6 * b; High is band 3 and
// starts at row 21, so its Level is row 24. Rows 27 to 29 hold the common output controls. The
// four Style lists are identical and differ just in their default: Transformer, Warm Tube, Clean
// Tube and Tape from low to high. The crossover ranges overlap, so the limits in this table do not
// by themselves keep the three frequencies in ascending order.
constexpr ParamInfo expectedVazadOzovi[] = {
    { "Low / Lo-Mid", 40, 600, 150, "Hz", 150, 0, "CROSSOVER", 0, nullptr, -1, 0 },
    { "Lo-Mid / Mid", 150, 3000, 900, "Hz", 900, 0, "CROSSOVER", 0, nullptr, -1, 0 },
    { "Mid / High", 900, 14000, 5000, "Hz", 5000, 0, "CROSSOVER", 0, nullptr, -1, 0 },
    { "Low Style", 0, 11, 3, "", 0, 0, "LOW", 1, "Clean Tube|Warm Tube|Tape|Transformer|Soft Clip|Hard Clip|Fuzz|Foldback|Rectify|Bit Crush|Amp Clean|Amp Lead", -1, 0 },
    { "Low Drive", 0, 36, 0, "dB", 0, 1, "LOW", 0, nullptr, -1, 0 },
    { "Low Tone", -12, 12, 0, "dB", 0, 1, "LOW", 0, nullptr, -1, 0 },
    { "Low Level", -24, 12, 0, "dB", 0, 1, "LOW", 0, nullptr, -1, 0 },
    { "Low Mute", 0, 1, 0, "", 0, 0, "LOW", 1, "Off|On", -1, 0 },
    { "Low Solo", 0, 1, 0, "", 0, 0, "LOW", 1, "Off|On", -1, 0 },
    { "Lo-Mid Style", 0, 11, 1, "", 0, 0, "LO-MID", 1, "Clean Tube|Warm Tube|Tape|Transformer|Soft Clip|Hard Clip|Fuzz|Foldback|Rectify|Bit Crush|Amp Clean|Amp Lead", -1, 0 },
    { "Lo-Mid Drive", 0, 36, 0, "dB", 0, 1, "LO-MID", 0, nullptr, -1, 0 },
    { "Lo-Mid Tone", -12, 12, 0, "dB", 0, 1, "LO-MID", 0, nullptr, -1, 0 },
    { "Lo-Mid Level", -24, 12, 0, "dB", 0, 1, "LO-MID", 0, nullptr, -1, 0 },
    { "Lo-Mid Mute", 0, 1, 0, "", 0, 0, "LO-MID", 1, "Off|On", -1, 0 },
    { "Lo-Mid Solo", 0, 1, 0, "", 0, 0, "LO-MID", 1, "Off|On", -1, 0 },
    { "Mid Style", 0, 11, 0, "", 0, 0, "MID", 1, "Clean Tube|Warm Tube|Tape|Transformer|Soft Clip|Hard Clip|Fuzz|Foldback|Rectify|Bit Crush|Amp Clean|Amp Lead", -1, 0 },
    { "Mid Drive", 0, 36, 0, "dB", 0, 1, "MID", 0, nullptr, -1, 0 },
    { "Mid Tone", -12, 12, 0, "dB", 0, 1, "MID", 0, nullptr, -1, 0 },
    { "Mid Level", -24, 12, 0, "dB", 0, 1, "MID", 0, nullptr, -1, 0 },
    { "Mid Mute", 0, 1, 0, "", 0, 0, "MID", 1, "Off|On", -1, 0 },
    { "Mid Solo", 0, 1, 0, "", 0, 0, "MID", 1, "Off|On", -1, 0 },
    { "High Style", 0, 11, 2, "", 0, 0, "HIGH", 1, "Clean Tube|Warm Tube|Tape|Transformer|Soft Clip|Hard Clip|Fuzz|Foldback|Rectify|Bit Crush|Amp Clean|Amp Lead", -1, 0 },
    { "High Drive", 0, 36, 0, "dB", 0, 1, "HIGH", 0, nullptr, -1, 0 },
    { "High Tone", -12, 12, 0, "dB", 0, 1, "HIGH", 0, nullptr, -1, 0 },
    { "High Level", -24, 12, 0, "dB", 0, 1, "HIGH", 0, nullptr, -1, 0 },
    { "High Mute", 0, 1, 0, "", 0, 0, "HIGH", 1, "Off|On", -1, 0 },
    { "High Solo", 0, 1, 0, "", 0, 0, "HIGH", 1, "Off|On", -1, 0 },
    { "Auto Gain", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "Output", -24, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
};

// Mono is on by default, so a test that wants the two channels processed separately has to set it
// to 0 first. Hiss starts at 0, which lets the silence tests run on the default settings.
constexpr ParamInfo expectedMegaphone[] = {
    { "Low Cut", 200, 800, 450, "Hz", 400, 0, "BAND", 0, nullptr, -1, 0 },
    { "High Cut", 2000, 6000, 3200, "Hz", 3000, 0, "BAND", 0, nullptr, -1, 0 },
    { "Horn Freq", 800, 2500, 1400, "Hz", 1400, 0, "HORN", 0, nullptr, -1, 0 },
    { "Resonance", 0, 12, 6, "dB", 6, 1, "HORN", 0, nullptr, -1, 0 },
    { "Drive", 0, 100, 55, "%", 0, 0, "DRIVER", 0, nullptr, -1, 0 },
    { "Hiss", 0, 100, 0, "%", 0, 0, "DRIVER", 0, nullptr, -1, 0 },
    { "Mono", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "Output", -12, 6, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
};

// Bits and Downsample resemble the crush rows of the distortion table but have wider ranges: 1 to
// 16 bits against 2 to 16, and a factor of up to 64 against 32. The two tables are separate saved
// layouts, so the limits of one must not be copied to the other.
constexpr ParamInfo expectedBitcrusher[] = {
    { "Bits", 1, 16, 8, "", 0, 0, "CRUSH", 1, nullptr, -1, 0 },
    { "Downsample", 1, 64, 4, "x", 0, 0, "CRUSH", 1, nullptr, -1, 0 },
    { "Dither", 0, 1, 0, "", 0, 0, "CRUSH", 1, "Off|On", -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
};

// Rows with a list of names store the zero-based position in that list, not the quantity the name
// shows: High-Pass at 2 means 80 Hz, and Pad at 1 means -20 dB. Reordering the names would change
// the meaning of stored values even if the number of rows and their ranges stayed the same.
constexpr ParamInfo expectedStudioPreamp[] = {
    { "Model", 0, 2, 0, "", 0, 0, "PREAMP", 1, "Class A|Discrete|Tube", -1, 0 },
    { "Gain", 0, 80, 40, "dB", 0, 0, "PREAMP", 1, nullptr, -1, 0 },
    { "Pad", 0, 1, 0, "", 0, 0, "PREAMP", 1, "Off|-20 dB", -1, 0 },
    { "High-Pass", 0, 4, 0, "", 0, 0, "PREAMP", 1, "Off|50 Hz|80 Hz|160 Hz|300 Hz", -1, 0 },
    { "Phase", 0, 1, 0, "", 0, 0, "PREAMP", 1, "Normal|Invert", -1, 0 },
    { "Auto Level", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Output", -12, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "0 dBFS", 0, 1, 0, "", 0, 0, "OUTPUT", 1, "+18 dBu|+24 dBu", -1, 0 },
};

// Rows 1, 2, 6 and 7 refer to Mode at 0 (Octave), rows 3 and 4 to Mode at 1 (Boost). Mono Freq
// refers to row 12, Mono Below, at On. These references are plain row numbers, so a row inserted
// above their target would leave them pointing at the wrong control.
constexpr ParamInfo expectedSubBooster[] = {
    { "Mode", 0, 1, 0, "", 0, 0, "SUB", 1, "Octave|Boost", -1, 0 },
    { "Source Freq", 60, 250, 120, "Hz", 120, 0, "SUB", 0, nullptr, 0, 0 },
    { "Sub Freq", 30, 80, 50, "Hz", 50, 0, "SUB", 0, nullptr, 0, 0 },
    { "Boost Freq", 30, 90, 55, "Hz", 55, 0, "SUB", 0, nullptr, 0, 1 },
    { "Boost Q", 0.5f, 3, 1, "", 1, 1, "SUB", 0, nullptr, 0, 1 },
    { "Amount", 0, 100, 50, "%", 0, 0, "SUB", 0, nullptr, -1, 0 },
    { "Tight", 5, 200, 60, "ms", 60, 0, "SUB", 0, nullptr, 0, 0 },
    { "Mono Sub", 0, 1, 1, "", 0, 0, "SUB", 1, "Off|On", 0, 0 },
    { "Harmonics", 0, 100, 25, "%", 0, 0, "PHONE SPEAKERS", 0, nullptr, -1, 0 },
    { "Infrasonic Cut", 20, 40, 28, "Hz", 28, 0, "SAFETY", 0, nullptr, -1, 0 },
    { "Output", -12, 6, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Safe", 0, 1, 1, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
    { "Mono Below", 0, 1, 0, "", 0, 0, "BASS MONO", 1, "Off|On", -1, 0 },
    { "Mono Freq", 40, 250, 120, "Hz", 120, 0, "BASS MONO", 0, nullptr, 12, 1 },
};

// Tone Loss and Wobble refer to row 2, Motor, at Tape; the three tempo rows refer to row 1,
// Trigger, at Tempo. The tempo defaults 1, 3 and 2 are list positions and read as 2 bars, Beat 4
// and 1/2.
constexpr ParamInfo expectedTapeStop[] = {
    { "Stop", 0, 1, 0, "", 0, 0, "TRIGGER", 1, "Off|On", -1, 0 },
    { "Trigger", 0, 2, 0, "", 0, 0, "TRIGGER", 1, "Hold|Toggle|Tempo", -1, 0 },
    { "Motor", 0, 1, 0, "", 0, 0, "MOTOR", 1, "Turntable|Tape", -1, 0 },
    { "Stop Time", 0.05f, 5, 1.2f, "s", 1, 2, "MOTOR", 0, nullptr, -1, 0 },
    { "Curve", -100, 100, 35, "", 0, 0, "MOTOR", 0, nullptr, -1, 0 },
    { "Hold", 0, 4, 0.3f, "s", 0, 2, "MOTOR", 0, nullptr, -1, 0 },
    { "Start Time", 0.05f, 3, 0.4f, "s", 0.6f, 2, "MOTOR", 0, nullptr, -1, 0 },
    { "Tone Loss", 0, 100, 40, "%", 0, 0, "CHARACTER", 0, nullptr, 2, 1 },
    { "Wobble", 0, 100, 10, "%", 0, 0, "CHARACTER", 0, nullptr, 2, 1 },
    { "Mix", 0, 100, 100, "%", 0, 0, "CHARACTER", 0, nullptr, -1, 0 },
    { "Out", -24, 12, 0, "dB", 0, 1, "CHARACTER", 0, nullptr, -1, 0 },
    { "Every", 0, 3, 1, "", 0, 0, "TEMPO TRIGGER", 1, "1 bar|2 bars|4 bars|8 bars", 1, 2 },
    { "At", 0, 3, 3, "", 0, 0, "TEMPO TRIGGER", 1, "Beat 1|Beat 2|Beat 3|Beat 4", 1, 2 },
    { "Length", 0, 4, 2, "", 0, 0, "TEMPO TRIGGER", 1, "1/8|1/4|1/2|1 bar|2 bars", 1, 2 },
};

// ColourSoundTest.cpp addresses three of these rows by number to hold the random sources off: 0 is
// Crackle, 6 is Hiss and 8 is Rumble. If the order changed, that test would turn down other
// controls. Its value of -80 is the bottom of the range for both Hiss and Rumble.
constexpr ParamInfo expectedVinylNoise[] = {
    { "Crackle", 0, 100, 35, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Density", 0, 100, 40, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Pop", 0, 100, 12, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Size", 0, 100, 50, "%", 0, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Tick", -80, 0, -30, "dB", 0, 1, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Tone", 500, 12000, 4200, "Hz", 3000, 0, "CRACKLE & POP", 0, nullptr, -1, 0 },
    { "Hiss", -80, -20, -42, "dB", 0, 1, "SURFACE", 0, nullptr, -1, 0 },
    { "Colour", -100, 100, 0, "", 0, 0, "SURFACE", 0, nullptr, -1, 0 },
    { "Rumble", -80, -20, -48, "dB", 0, 1, "SURFACE", 0, nullptr, -1, 0 },
    { "Hum Freq", 0, 1, 0, "", 0, 0, "HUM", 1, "50 Hz|60 Hz", -1, 0 },
    { "Hum", -80, -20, -54, "dB", 0, 1, "HUM", 0, nullptr, -1, 0 },
    { "Harmonics", 0, 100, 30, "%", 0, 0, "HUM", 0, nullptr, -1, 0 },
    { "Speed", 0, 2, 0, "", 0, 0, "RECORD", 1, "33|45|78", -1, 0 },
    { "Age LP", 2000, 20000, 9500, "Hz", 8000, 0, "WORN", 0, nullptr, -1, 0 },
    { "Age HP", 20, 200, 35, "Hz", 60, 0, "WORN", 0, nullptr, -1, 0 },
    { "Warp", 0, 1, 0.2f, "%", 0, 1, "WORN", 0, nullptr, -1, 0 },
    { "Warp Rate", 0.1f, 2, 0.5f, "Hz", 0, 1, "WORN", 0, nullptr, -1, 0 },
    { "Noise", -80, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
    { "Out", -24, 12, 0, "dB", 0, 1, "OUTPUT", 0, nullptr, -1, 0 },
    { "Noise only", 0, 1, 0, "", 0, 0, "OUTPUT", 1, "Off|On", -1, 0 },
};

// One effect with everything the saved layout fixes about it.
struct TableCase
{
    // Becomes the test's name suffix, where GoogleTest accepts letters, digits and underscores but
    // no spaces; hence AnalogWarmer here and "Analog Warmer" in displayName.
    const char* name;
    colourtest::CreateFn create;
    // A view, not a copy: it stays valid because the expected arrays have static storage duration.
    std::span<const ParamInfo> expected;
    int typeCode;
    const char* displayName;
};

// Each entry becomes a test of its own, so their order does not affect the result. The array types
// carry their length into the span, so adding a row to a table needs no count changed here.
const TableCase tableCases[] = {
    { "Distortion", createDistortion, expectedDistortion, 23, "Distortion" },
    { "Saturator", createSaturator, expectedSaturator, 24, "Saturator" },
    { "AnalogWarmer", createAnalogWarmer, expectedAnalogWarmer, 25, "Analog Warmer" },
    { "VinylNoise", createVinylNoise, expectedVinylNoise, 45, "Vinyl Noise" },
    { "TapeStop", createTapeStop, expectedTapeStop, 46, "Tape Stop" },
    { "Bitcrusher", createBitcrusher, expectedBitcrusher, 67, "Bitcrusher" },
    { "SubBooster", createSubBooster, expectedSubBooster, 68, "Sub Booster" },
    { "Megaphone", createMegaphone, expectedMegaphone, 69, "Megaphone" },
    { "VazadOzovi", createVazadOzovi, expectedVazadOzovi, 114, "Vazad Ozovi" },
    { "StudioPreamp", createStudioPreamp, expectedStudioPreamp, 121, "Studio Preamp" },
};

// Empty fixture; it exists to give TEST_P its parameter type.
class ColourTables : public ::testing::TestWithParam<TableCase>
{
};
} // namespace

TEST_P (ColourTables, parameterTableTypeCodeAndNameMatchTheSavedLayout)
{
    // The effect is created without a call to prepare, so the table, code and name have to be
    // complete straight after creation.
    std::unique_ptr<InsertEffect> fx;
    // The create function returns the number of parameters; for the distortion table that is 8.
    EXPECT_EQ (GetParam().create (fx), (int) GetParam().expected.size());
    // Fatal on purpose, since the checks below dereference fx.
    ASSERT_NE (fx, nullptr);
    EXPECT_TRUE (testkit::paramTableMatches (*fx, GetParam().expected));
    EXPECT_EQ (fx->typeCode(), GetParam().typeCode);
    EXPECT_EQ (fx->name(), juce::String (GetParam().displayName));
    EXPECT_FALSE (fx->hasVisual()); // no gain-reduction column in the generic editor
}

// Names the tests after the effect instead of the entry's position, so a test keeps its name when
// entries are added or moved.
INSTANTIATE_TEST_SUITE_P (Colour, ColourTables, ::testing::ValuesIn (tableCases),
                          [] (const ::testing::TestParamInfo<TableCase>& info)
                          { return std::string (info.param.name); });
