// The parameter tables are a saved format (channel state, presets and scenes
// store values by index): each effect's rows must equal the table transcribed
// here field by field.

#include "effects/dynamics/DynamicsEffects.h"
#include "tests/support/effects/EffectTestKit.h"

#include <gtest/gtest.h>

namespace
{
// clang-format off
const ParamInfo compressorTable[] = {
    { "Threshold", -60.0f, 0.0f, -18.0f, "dB", -24.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Ratio", 1.0f, 20.0f, 4.0f, ":1", 4.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 24.0f, 6.0f, "dB", 0.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 200.0f, 10.0f, "ms", 10.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 120.0f, "ms", 150.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Makeup", 0.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
};
// Comp Ratio defaults to 1:1, where compressorCurveDb returns 0 dB, while Exp Ratio defaults to
// 2.5:1. Key HP and Key LP default to 20 and 20000 Hz, the pair at which KeyFilter passes the key
// unchanged. Because values are stored by index, a row inserted before Makeup would make the value
// saved at index 10 load into a different parameter; the same goes for every table here.
const ParamInfo companderTable[] = {
    { "Exp Thr", -80.0f, -10.0f, -55.0f, "dB", -50.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Exp Ratio", 1.0f, 10.0f, 2.5f, ":1", 3.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 60.0f, 24.0f, "dB", 24.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Comp Thr", -40.0f, 0.0f, -12.0f, "dB", -18.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Comp Ratio", 1.0f, 10.0f, 1.0f, ":1", 3.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 18.0f, 6.0f, "dB", 0.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 100.0f, 5.0f, "ms", 8.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 10.0f, 2000.0f, 150.0f, "ms", 200.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Exp Rel", 20.0f, 2000.0f, 300.0f, "ms", 300.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 10.0f, 1.0f, "ms", 0.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Makeup", -12.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key LP", 1000.0f, 20000.0f, 20000.0f, "Hz", 8000.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
};
// Range is a positive amount here, 40 dB by default, but a negative one in gateTable and
// duckingTable, so a value cannot be carried across unchanged. Detector is a choice row: its value
// picks a label counted from zero, so the default of 1 is "RMS". Mix belongs to the DETECT group
// here, not to OUTPUT as in the compressor and compander.
const ParamInfo expanderTable[] = {
    { "Threshold", -80.0f, 0.0f, -45.0f, "dB", -40.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Ratio", 1.0f, 20.0f, 3.0f, ":1", 4.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 80.0f, 40.0f, "dB", 30.0f, 0, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 24.0f, 6.0f, "dB", 0.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 100.0f, 1.0f, "ms", 5.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Hold", 0.0f, 500.0f, 30.0f, "ms", 80.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 150.0f, "ms", 200.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 10.0f, 1.0f, "ms", 0.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Detector", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "DETECT", 1.0f, "Peak|RMS", -1, 0 },
    { "Link", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "DETECT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "DETECT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key LP", 1000.0f, 20000.0f, 20000.0f, "Hz", 8000.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
};
// Range runs from -80 to 0 and defaults to its minimum, so the largest reduction is the lowest
// number. Hyst is a parameter here, whereas the ducking effect has a hysteresis band but no row
// for it.
const ParamInfo gateTable[] = {
    { "Threshold", -80.0f, 0.0f, -40.0f, "dB", -40.0f, 1, "GATE", 0.0f, nullptr, -1, 0 },
    { "Range", -80.0f, 0.0f, -80.0f, "dB", -30.0f, 1, "GATE", 0.0f, nullptr, -1, 0 },
    { "Hyst", 0.0f, 12.0f, 4.0f, "dB", 0.0f, 1, "GATE", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 50.0f, 0.5f, "ms", 2.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Hold", 0.0f, 500.0f, 50.0f, "ms", 80.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 150.0f, "ms", 200.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 10.0f, 1.0f, "ms", 0.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key LP", 1000.0f, 20000.0f, 20000.0f, "Hz", 8000.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
};
// Ratio, Attack and Release store a label's position, not a ratio or a time: the defaults 1, 3 and
// 1 mean "4:1", "3 ms" and "0.3 s". The maximum of such a row must be the number of labels minus
// one, as with Attack's six labels and its limit of 5. Reordering the labels would change what
// saved values mean even though the numbers still load. The dB rows Threshold, Make-Up and Trim
// carry 0.1 in the ninth field, where the dB rows of the other tables have 0.
const ParamInfo busCompTable[] = {
    { "Threshold", -15.0f, 15.0f, 15.0f, "dB", 0.0f, 1, "COMPRESSOR", 0.1f, nullptr, -1, 0 },
    { "Ratio", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "2:1|4:1|10:1", -1, 0 },
    { "Attack", 0.0f, 5.0f, 3.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "0.1 ms|0.3 ms|1 ms|3 ms|10 ms|30 ms", -1, 0 },
    { "Release", 0.0f, 4.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "0.1 s|0.3 s|0.6 s|1.2 s|Auto", -1, 0 },
    { "Make-Up", -5.0f, 15.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.1f, nullptr, -1, 0 },
    { "SC Filter", 0.0f, 500.0f, 0.0f, "Hz", 100.0f, 0, "SIDE CHAIN", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Trim", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.1f, nullptr, -1, 0 },
    { "Rate-S", 1.0f, 60.0f, 10.0f, "s", 0.0f, 0, "FADE", 0.0f, nullptr, -1, 0 },
    { "In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "Off|On", -1, 0 },
    { "Analog", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "OUTPUT", 1.0f, "Off|On", -1, 0 },
    { "Fade", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "FADE", 1.0f, "Off|Out", -1, 0 },
};
// Lookahead ends at 5 ms here, not at the 10 ms of the compander, expander and gate. Live Mode has
// the same labels as in those tables but sits at index 4, against 16, 15 and 11 there, so its
// index has to be looked up per effect.
const ParamInfo limiterTable[] = {
    { "Gain", 0.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.0f, nullptr, -1, 0 },
    { "Ceiling", -12.0f, 0.0f, -0.3f, "dB", 0.0f, 1, "LIMIT", 0.0f, nullptr, -1, 0 },
    { "Release", 10.0f, 1000.0f, 100.0f, "ms", 100.0f, 1, "LIMIT", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 5.0f, 2.0f, "ms", 0.0f, 1, "LIMIT", 0.1f, nullptr, -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
};
// The loudness tests lean on these defaults: a sine at 0.03 is far below the -16 target, and the
// 12 dB range leaves room to raise it. Speed is a choice row whose default of 1 is "Medium".
const ParamInfo loudnessTargetTable[] = {
    { "Target", -30.0f, -6.0f, -16.0f, "LUFS", 0.0f, 1, "TARGET", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "TARGET", 0.0f, nullptr, -1, 0 },
    { "Ceiling", -12.0f, 0.0f, -1.0f, "dBTP", 0.0f, 1, "TARGET", 0.0f, nullptr, -1, 0 },
    { "Speed", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "FOLLOW", 1.0f, "Slow|Medium|Fast", -1, 0 },
    { "Gate", -70.0f, -30.0f, -50.0f, "LUFS", 0.0f, 0, "FOLLOW", 0.0f, nullptr, -1, 0 },
};
// The ducking tests leave some rows at their defaults, so changing one here and in the effect also
// changes what they should expect: the key levels are chosen around the -24 threshold, and the
// expected duck of -12 dB is the default Range.
const ParamInfo duckingTable[] = {
    { "Threshold", -60.0f, 0.0f, -24.0f, "dB", -24.0f, 1, "DUCKING", 0.0f, nullptr, -1, 0 },
    { "Range", -60.0f, 0.0f, -12.0f, "dB", -24.0f, 1, "DUCKING", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 500.0f, 50.0f, "ms", 50.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 10.0f, 3000.0f, 1200.0f, "ms", 500.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Toolbar", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
};
// Three crossovers come first, then four bands of six rows in the same order, then Mix and Output,
// 29 rows in all. Row r of band b is therefore at 3 + 6 * b + r: Mid Ratio, with b = 2 and r = 1,
// is at 16. The crossover ranges overlap, so the limits alone do not keep them in order; 500 Hz
// for the first and 120 Hz for the second are both in range. Limits and defaults differ between
// bands, so one band's rows cannot be copied for another.
const ParamInfo multibandCompTable[] = {
    { "Low / Low-Mid", 40.0f, 500.0f, 120.0f, "Hz", 120.0f, 0, "CROSSOVER", 0.0f, nullptr, -1, 0 },
    { "Low-Mid / Mid", 120.0f, 2000.0f, 500.0f, "Hz", 500.0f, 0, "CROSSOVER", 0.0f, nullptr, -1, 0 },
    { "Mid / High", 500.0f, 10000.0f, 3000.0f, "Hz", 3000.0f, 0, "CROSSOVER", 0.0f, nullptr, -1, 0 },
    { "Low Thresh", -48.0f, 0.0f, -24.0f, "dB", -24.0f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "Low Ratio", 1.0f, 10.0f, 2.5f, ":1", 2.5f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "Low Attack", 0.5f, 100.0f, 15.0f, "ms", 15.0f, 1, "LOW", 0.1f, nullptr, -1, 0 },
    { "Low Release", 10.0f, 1000.0f, 180.0f, "ms", 180.0f, 1, "LOW", 0.1f, nullptr, -1, 0 },
    { "Low Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "LOW", 0.0f, nullptr, -1, 0 },
    { "Low Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOW", 1.0f, "Off|On", -1, 0 },
    { "LowMid Thresh", -48.0f, 0.0f, -22.0f, "dB", -22.0f, 1, "LOW-MID", 0.0f, nullptr, -1, 0 },
    { "LowMid Ratio", 1.0f, 10.0f, 2.3f, ":1", 2.3f, 1, "LOW-MID", 0.0f, nullptr, -1, 0 },
    { "LowMid Attack", 0.4f, 100.0f, 10.0f, "ms", 10.0f, 1, "LOW-MID", 0.1f, nullptr, -1, 0 },
    { "LowMid Release", 10.0f, 1000.0f, 150.0f, "ms", 150.0f, 1, "LOW-MID", 0.1f, nullptr, -1, 0 },
    { "LowMid Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "LOW-MID", 0.0f, nullptr, -1, 0 },
    { "LowMid Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOW-MID", 1.0f, "Off|On", -1, 0 },
    { "Mid Thresh", -48.0f, 0.0f, -20.0f, "dB", -20.0f, 1, "MID", 0.0f, nullptr, -1, 0 },
    { "Mid Ratio", 1.0f, 10.0f, 2.0f, ":1", 2.0f, 1, "MID", 0.0f, nullptr, -1, 0 },
    { "Mid Attack", 0.3f, 100.0f, 6.0f, "ms", 6.0f, 1, "MID", 0.1f, nullptr, -1, 0 },
    { "Mid Release", 10.0f, 1000.0f, 110.0f, "ms", 110.0f, 1, "MID", 0.1f, nullptr, -1, 0 },
    { "Mid Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "MID", 0.0f, nullptr, -1, 0 },
    { "Mid Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MID", 1.0f, "Off|On", -1, 0 },
    { "High Thresh", -48.0f, 0.0f, -18.0f, "dB", -18.0f, 1, "HIGH", 0.0f, nullptr, -1, 0 },
    { "High Ratio", 1.0f, 10.0f, 1.8f, ":1", 1.8f, 1, "HIGH", 0.0f, nullptr, -1, 0 },
    { "High Attack", 0.1f, 100.0f, 3.0f, "ms", 3.0f, 1, "HIGH", 0.1f, nullptr, -1, 0 },
    { "High Release", 10.0f, 1000.0f, 80.0f, "ms", 80.0f, 1, "HIGH", 0.1f, nullptr, -1, 0 },
    { "High Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "HIGH", 0.0f, nullptr, -1, 0 },
    { "High Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "HIGH", 1.0f, "Off|On", -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Output", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
};
// Frequency reaches 12000 Hz, which is above half the rate at 22050 Hz and below, so an in-range
// value can still be too high for the device rate. This effect takes a key source but has no Key
// HP or Key LP row.
const ParamInfo deEsserTable[] = {
    { "Frequency", 2000.0f, 12000.0f, 6500.0f, "Hz", 6000.0f, 0, "DETECTION", 0.0f, nullptr, -1, 0 },
    { "Q", 0.5f, 4.0f, 1.5f, "", 1.5f, 2, "DETECTION", 0.0f, nullptr, -1, 0 },
    { "Threshold", -60.0f, 0.0f, -30.0f, "dB", -30.0f, 1, "DETECTION", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 24.0f, 12.0f, "dB", 12.0f, 1, "REDUCTION", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 10.0f, 0.5f, "ms", 1.0f, 1, "REDUCTION", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 200.0f, 40.0f, "ms", 40.0f, 1, "REDUCTION", 0.1f, nullptr, -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MODE", 1.0f, "Split|Wide", -1, 0 },
    { "Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MODE", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
};
// The second Listen label is "Detector", not "On" as in the de-esser, though both store 0 or 1.
// The top Frequency of 10000 Hz lies above half the rate at 16 kHz.
const ParamInfo sibilanceControlTable[] = {
    { "Frequency", 3000.0f, 10000.0f, 6000.0f, "Hz", 6000.0f, 0, "SIBILANCE", 0.0f, nullptr, -1, 0 },
    { "Threshold", -24.0f, 0.0f, -10.0f, "dB", 0.0f, 1, "SIBILANCE", 0.0f, nullptr, -1, 0 },
    { "Max Reduction", 0.0f, 20.0f, 10.0f, "dB", 0.0f, 1, "SIBILANCE", 0.0f, nullptr, -1, 0 },
    { "Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIBILANCE", 1.0f, "Off|Detector", -1, 0 },
};
// Mains defaults to 2, which is "Auto". Harmonics has 1 in the ninth field like the choice rows,
// but no labels, so its value is the number itself, from 1 to 8.
const ParamInfo humRemoverTable[] = {
    { "Mains", 0.0f, 2.0f, 2.0f, "", 0.0f, 0, "MAINS", 1.0f, "50 Hz|60 Hz|Auto", -1, 0 },
    { "Harmonics", 1.0f, 8.0f, 5.0f, "", 0.0f, 0, "FILTER", 1.0f, nullptr, -1, 0 },
    { "Width (Q)", 5.0f, 100.0f, 30.0f, "", 0.0f, 0, "FILTER", 0.0f, nullptr, -1, 0 },
    { "Depth", 0.0f, 60.0f, 30.0f, "dB", 0.0f, 0, "FILTER", 0.0f, nullptr, -1, 0 },
};

// clang-format on
} // namespace

TEST (DynamicsParamTables, EveryEffectMatchesItsSavedLayout)
{
    struct Case
    {
        CreateFunction create;
        // Views one of the arrays above, whose length comes from its rows, so size() is the
        // expected parameter count.
        std::span<const ParamInfo> table;
        // Index of the "@key" row, or -1 for a table without one. It is written out by hand and
        // must move when a row is added ahead of Key Source.
        int keyParam;
    };
    const Case cases[] = {
        { createCompressor, compressorTable, 9 },
        { createCompander, companderTable, 15 },
        { createExpander, expanderTable, 14 },
        { createGate, gateTable, 10 },
        { createBusComp, busCompTable, -1 },
        { createLimiter, limiterTable, -1 },
        { createLoudnessTarget, loudnessTargetTable, -1 },
        { createDucking, duckingTable, 4 },
        { createMultibandComp, multibandCompTable, -1 },
        { createDeEsser, deEsserTable, 8 },
        { createSibilanceControl, sibilanceControlTable, -1 },
        { createHumRemover, humRemoverTable, -1 },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<InsertEffect> fx;
        // The factory fills fx and returns the number of parameters, so a missing or extra row
        // shows up here as a plain count.
        EXPECT_EQ (c.create (fx), (int) c.table.size());
        // Ends the whole test, not just this effect, because the lines below dereference the
        // pointer.
        ASSERT_NE (fx, nullptr);
        EXPECT_TRUE (testkit::paramTableMatches (*fx, c.table)) << fx->name();
        EXPECT_EQ (fx->keyParamIndex(), c.keyParam) << fx->name();
    }
}

// Checks what each effect reports about itself once prepared, with its parameters untouched.
TEST (DynamicsParamTables, CodesNamesAndEditorHints)
{
    struct Case
    {
        CreateFunction create;
        int code;
        const char* name;
        // In samples at 48 kHz. The three entries of 48 are effects with a 1 ms Lookahead default,
        // and 48 is what lookAheadSamples gives for that with live mode off; with live mode on and
        // "Follow" selected it gives 0.
        int latencyAtDefaults;
        // Not the same as a parameter's limit: the hum remover's Depth goes to 60 dB, yet 24 is
        // expected here.
        float reductionRange;
        // The key source count is 2 even for effects whose key parameter index is -1, so it does
        // not tell whether an effect takes a key. Ducking alone expects 7.
        int visualMode, extraKeySources;
    };
    const Case cases[] = {
        { createCompressor, 4, "Compressor", 0, 24.0f, 1, 2 },
        { createCompander, 10, "Compander", 48, 36.0f, 2, 2 },
        { createExpander, 16, "Expander", 48, 60.0f, 1, 2 },
        { createGate, 2, "Gate", 48, 60.0f, 1, 2 },
        { createBusComp, 44, "Vizera Div-a", 0, 20.0f, 1, 2 },
        { createLoudnessTarget, 52, "Loudness Target", 0, 24.0f, 0, 2 },
        { createDucking, 29, "Ducking", 0, 60.0f, 1, 7 },
        { createMultibandComp, 28, "Multiband Compressor", 0, 24.0f, 1, 2 },
        { createDeEsser, 11, "De-esser", 0, 24.0f, 1, 2 },
        { createSibilanceControl, 79, "Sibilance Control", 0, 24.0f, 1, 2 },
        { createHumRemover, 51, "Hum Remover", 0, 24.0f, 0, 2 },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<InsertEffect> fx;
        c.create (fx);
        // Latency is counted in samples, so the rate given here fixes the expected numbers; 1 ms
        // would be 96 samples at 96 kHz.
        fx->prepare (48000.0, 512);
        EXPECT_EQ (fx->typeCode(), c.code);
        // Wrapping the expected name in a juce::String makes this a comparison of text, not of
        // pointers.
        EXPECT_EQ (fx->name(), juce::String (c.name));
        EXPECT_EQ (fx->latencySamples(), c.latencyAtDefaults) << c.name;
        // Exact comparison of floats works because the expected ranges are whole numbers that a
        // float holds without rounding.
        EXPECT_EQ (fx->reductionRange(), c.reductionRange) << c.name;
        EXPECT_EQ (fx->visualMode(), c.visualMode) << c.name;
        EXPECT_EQ (fx->extraKeySourceCount(), c.extraKeySources) << c.name;
    }
}
