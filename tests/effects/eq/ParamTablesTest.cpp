// The parameter tables are a saved format (presets, scenes, channel settings
// and the FX Chain store values by index): each effect's rows must equal the
// transcribed tables below field by field. The dynamic EQ is not in the
// registry, so the generic family checks are run on it here.

#include "effects/eq/EqEffects.h"
#include "tests/support/effects/EffectTestKit.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Rows are filled by position: name, minimum, maximum, default, unit, centre, then after one
// number the section, step and choices. A row's place in the array is its saved index, repeated in
// the trailing number. The order is not regular: bands 1 to 4 take four rows each from 6, with
// their shapes apart at 23 to 26, while bands 5 and 6 follow from 27 and have their shapes at 35
// and 36. No single formula finds a band's row, so look it up here, and never insert or move one:
// all later indices would shift.
const ParamInfo parametricEqRows[] = {
    { "HP On", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "HPF", 1.0f, nullptr, -1, 0 }, // 0
    { "HP Freq", 20.0f, 20000.0f, 30.0f, "Hz", 632.0f, 0, "HPF", 0.0f, nullptr, -1, 0 }, // 1
    { "HP Slope", 0.0f, 3.0f, 0.0f, "", 0.0f, 0, "HPF", 1.0f, "12 dB/oct|24 dB/oct|36 dB/oct|48 dB/oct", -1, 0 }, // 2
    { "LP On", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LPF", 1.0f, nullptr, -1, 0 }, // 3
    { "LP Freq", 20.0f, 20000.0f, 16000.0f, "Hz", 632.0f, 0, "LPF", 0.0f, nullptr, -1, 0 }, // 4
    { "LP Slope", 0.0f, 3.0f, 0.0f, "", 0.0f, 0, "LPF", 1.0f, "12 dB/oct|24 dB/oct|36 dB/oct|48 dB/oct", -1, 0 }, // 5
    { "B1 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 1", 1.0f, nullptr, -1, 0 }, // 6
    { "B1 Freq", 20.0f, 20000.0f, 80.0f, "Hz", 1000.0f, 0, "BAND 1", 0.0f, nullptr, -1, 0 }, // 7
    { "B1 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 1", 0.0f, nullptr, -1, 0 }, // 8
    { "B1 Q", 0.1f, 10.0f, 0.71f, "", 1.0f, 2, "BAND 1", 0.0f, nullptr, -1, 0 }, // 9
    { "B2 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 2", 1.0f, nullptr, -1, 0 }, // 10
    { "B2 Freq", 20.0f, 20000.0f, 250.0f, "Hz", 1000.0f, 0, "BAND 2", 0.0f, nullptr, -1, 0 }, // 11
    { "B2 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 2", 0.0f, nullptr, -1, 0 }, // 12
    { "B2 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 2", 0.0f, nullptr, -1, 0 }, // 13
    { "B3 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 3", 1.0f, nullptr, -1, 0 }, // 14
    { "B3 Freq", 20.0f, 20000.0f, 800.0f, "Hz", 1000.0f, 0, "BAND 3", 0.0f, nullptr, -1, 0 }, // 15
    { "B3 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 3", 0.0f, nullptr, -1, 0 }, // 16
    { "B3 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 3", 0.0f, nullptr, -1, 0 }, // 17
    { "B4 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 4", 1.0f, nullptr, -1, 0 }, // 18
    { "B4 Freq", 20.0f, 20000.0f, 2500.0f, "Hz", 1000.0f, 0, "BAND 4", 0.0f, nullptr, -1, 0 }, // 19
    { "B4 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 4", 0.0f, nullptr, -1, 0 }, // 20
    { "B4 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 4", 0.0f, nullptr, -1, 0 }, // 21
    { "Out Gain", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 }, // 22
    { "B1 Shape", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "BAND 1", 1.0f, nullptr, -1, 0 }, // 23
    { "B2 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 2", 1.0f, nullptr, -1, 0 }, // 24
    { "B3 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 3", 1.0f, nullptr, -1, 0 }, // 25
    { "B4 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 4", 1.0f, nullptr, -1, 0 }, // 26
    { "B5 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 5", 1.0f, nullptr, -1, 0 }, // 27
    { "B5 Freq", 20.0f, 20000.0f, 6000.0f, "Hz", 1000.0f, 0, "BAND 5", 0.0f, nullptr, -1, 0 }, // 28
    { "B5 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 5", 0.0f, nullptr, -1, 0 }, // 29
    { "B5 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 5", 0.0f, nullptr, -1, 0 }, // 30
    { "B6 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 6", 1.0f, nullptr, -1, 0 }, // 31
    { "B6 Freq", 20.0f, 20000.0f, 12000.0f, "Hz", 1000.0f, 0, "BAND 6", 0.0f, nullptr, -1, 0 }, // 32
    { "B6 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 6", 0.0f, nullptr, -1, 0 }, // 33
    { "B6 Q", 0.1f, 10.0f, 0.71f, "", 1.0f, 2, "BAND 6", 0.0f, nullptr, -1, 0 }, // 34
    { "B5 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 5", 1.0f, nullptr, -1, 0 }, // 35
    { "B6 Shape", 0.0f, 2.0f, 2.0f, "", 0.0f, 0, "BAND 6", 1.0f, nullptr, -1, 0 }, // 36
    { "RTA", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "OUTPUT", 1.0f, nullptr, -1, 0 }, // 37
};

// These rows continue the parametric table, so a row's saved index is its place here plus 38. Each
// band has six rows in a fixed order: mode, threshold, ratio, attack, release and range. Band 3's
// ratio is thus 38 + 2 x 6 + 2 = 52. Ranges and defaults are the same for all six bands. Key
// Source closes the table at 74, and its choices text is a marker instead of a list of entries;
// the dynamic EQ test expects this row to report itself as a key source.
const ParamInfo dynamicRows[] = {
    { "B1 Dynamics", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 1", 1.0f, "Off|Compress|Expand", -1, 0 }, // 38
    { "B1 Threshold", -60.0f, 0.0f, -24.0f, "dB", 0.0f, 1, "BAND 1", 0.0f, nullptr, -1, 0 }, // 39
    { "B1 Ratio", 1.0f, 20.0f, 3.0f, ":1", 3.0f, 1, "BAND 1", 0.0f, nullptr, -1, 0 }, // 40
    { "B1 Attack", 0.1f, 200.0f, 12.0f, "ms", 10.0f, 1, "BAND 1", 0.1f, nullptr, -1, 0 }, // 41
    { "B1 Release", 10.0f, 2000.0f, 150.0f, "ms", 150.0f, 1, "BAND 1", 0.1f, nullptr, -1, 0 }, // 42
    { "B1 Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "BAND 1", 0.0f, nullptr, -1, 0 }, // 43
    { "B2 Dynamics", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 2", 1.0f, "Off|Compress|Expand", -1, 0 }, // 44
    { "B2 Threshold", -60.0f, 0.0f, -24.0f, "dB", 0.0f, 1, "BAND 2", 0.0f, nullptr, -1, 0 }, // 45
    { "B2 Ratio", 1.0f, 20.0f, 3.0f, ":1", 3.0f, 1, "BAND 2", 0.0f, nullptr, -1, 0 }, // 46
    { "B2 Attack", 0.1f, 200.0f, 12.0f, "ms", 10.0f, 1, "BAND 2", 0.1f, nullptr, -1, 0 }, // 47
    { "B2 Release", 10.0f, 2000.0f, 150.0f, "ms", 150.0f, 1, "BAND 2", 0.1f, nullptr, -1, 0 }, // 48
    { "B2 Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "BAND 2", 0.0f, nullptr, -1, 0 }, // 49
    { "B3 Dynamics", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 3", 1.0f, "Off|Compress|Expand", -1, 0 }, // 50
    { "B3 Threshold", -60.0f, 0.0f, -24.0f, "dB", 0.0f, 1, "BAND 3", 0.0f, nullptr, -1, 0 }, // 51
    { "B3 Ratio", 1.0f, 20.0f, 3.0f, ":1", 3.0f, 1, "BAND 3", 0.0f, nullptr, -1, 0 }, // 52
    { "B3 Attack", 0.1f, 200.0f, 12.0f, "ms", 10.0f, 1, "BAND 3", 0.1f, nullptr, -1, 0 }, // 53
    { "B3 Release", 10.0f, 2000.0f, 150.0f, "ms", 150.0f, 1, "BAND 3", 0.1f, nullptr, -1, 0 }, // 54
    { "B3 Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "BAND 3", 0.0f, nullptr, -1, 0 }, // 55
    { "B4 Dynamics", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 4", 1.0f, "Off|Compress|Expand", -1, 0 }, // 56
    { "B4 Threshold", -60.0f, 0.0f, -24.0f, "dB", 0.0f, 1, "BAND 4", 0.0f, nullptr, -1, 0 }, // 57
    { "B4 Ratio", 1.0f, 20.0f, 3.0f, ":1", 3.0f, 1, "BAND 4", 0.0f, nullptr, -1, 0 }, // 58
    { "B4 Attack", 0.1f, 200.0f, 12.0f, "ms", 10.0f, 1, "BAND 4", 0.1f, nullptr, -1, 0 }, // 59
    { "B4 Release", 10.0f, 2000.0f, 150.0f, "ms", 150.0f, 1, "BAND 4", 0.1f, nullptr, -1, 0 }, // 60
    { "B4 Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "BAND 4", 0.0f, nullptr, -1, 0 }, // 61
    { "B5 Dynamics", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 5", 1.0f, "Off|Compress|Expand", -1, 0 }, // 62
    { "B5 Threshold", -60.0f, 0.0f, -24.0f, "dB", 0.0f, 1, "BAND 5", 0.0f, nullptr, -1, 0 }, // 63
    { "B5 Ratio", 1.0f, 20.0f, 3.0f, ":1", 3.0f, 1, "BAND 5", 0.0f, nullptr, -1, 0 }, // 64
    { "B5 Attack", 0.1f, 200.0f, 12.0f, "ms", 10.0f, 1, "BAND 5", 0.1f, nullptr, -1, 0 }, // 65
    { "B5 Release", 10.0f, 2000.0f, 150.0f, "ms", 150.0f, 1, "BAND 5", 0.1f, nullptr, -1, 0 }, // 66
    { "B5 Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "BAND 5", 0.0f, nullptr, -1, 0 }, // 67
    { "B6 Dynamics", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 6", 1.0f, "Off|Compress|Expand", -1, 0 }, // 68
    { "B6 Threshold", -60.0f, 0.0f, -24.0f, "dB", 0.0f, 1, "BAND 6", 0.0f, nullptr, -1, 0 }, // 69
    { "B6 Ratio", 1.0f, 20.0f, 3.0f, ":1", 3.0f, 1, "BAND 6", 0.0f, nullptr, -1, 0 }, // 70
    { "B6 Attack", 0.1f, 200.0f, 12.0f, "ms", 10.0f, 1, "BAND 6", 0.1f, nullptr, -1, 0 }, // 71
    { "B6 Release", 10.0f, 2000.0f, 150.0f, "ms", 150.0f, 1, "BAND 6", 0.1f, nullptr, -1, 0 }, // 72
    { "B6 Range", 0.0f, 24.0f, 12.0f, "dB", 0.0f, 1, "BAND 6", 0.0f, nullptr, -1, 0 }, // 73
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 }, // 74
};

// The 32 bands are the 31 usual third-octave frequencies from 20 Hz to 20 kHz plus 18 kHz, which
// sits at 30 between 16 and 20 kHz. The R rows repeat the same order 36 places higher, so R 18 kHz
// is 66. Code that pairs left and right bands can rely on that distance only while the four common
// controls stay between the two groups. The gain rows are listed at -18 to 18 dB, the widest entry
// of Range, although Range itself defaults to entry 1, +-12 dB.
const ParamInfo eq32Rows[] = {
    { "20 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 0
    { "25 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 1
    { "31.5 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 2
    { "40 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 3
    { "50 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 4
    { "63 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 5
    { "80 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 6
    { "100 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 7
    { "125 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 8
    { "160 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 9
    { "200 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 10
    { "250 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 11
    { "315 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 12
    { "400 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 13
    { "500 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 14
    { "630 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 15
    { "800 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 16
    { "1 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 17
    { "1.25 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 18
    { "1.6 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 19
    { "2 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 20
    { "2.5 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 21
    { "3.15 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 22
    { "4 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 23
    { "5 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 24
    { "6.3 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 25
    { "8 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 26
    { "10 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 27
    { "12.5 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 28
    { "16 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 29
    { "18 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 30
    { "20 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS", 0.0f, nullptr, -1, 0 }, // 31
    { "Range", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "EQ 32", 1.0f, "+-6 dB|+-12 dB|+-18 dB", -1, 0 }, // 32
    { "Q", 0.5f, 10.0f, 4.3f, "", 0.0f, 2, "EQ 32", 0.0f, nullptr, -1, 0 }, // 33
    { "Out Gain", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "EQ 32", 0.0f, nullptr, -1, 0 }, // 34
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ 32", 1.0f, "Single Stereo|Dual Mono", -1, 0 }, // 35
    { "R 20 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 36
    { "R 25 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 37
    { "R 31.5 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 38
    { "R 40 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 39
    { "R 50 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 40
    { "R 63 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 41
    { "R 80 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 42
    { "R 100 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 43
    { "R 125 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 44
    { "R 160 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 45
    { "R 200 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 46
    { "R 250 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 47
    { "R 315 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 48
    { "R 400 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 49
    { "R 500 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 50
    { "R 630 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 51
    { "R 800 Hz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 52
    { "R 1 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 53
    { "R 1.25 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 54
    { "R 1.6 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 55
    { "R 2 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 56
    { "R 2.5 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 57
    { "R 3.15 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 58
    { "R 4 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 59
    { "R 5 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 60
    { "R 6.3 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 61
    { "R 8 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 62
    { "R 10 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 63
    { "R 12.5 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 64
    { "R 16 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 65
    { "R 18 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 66
    { "R 20 kHz", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BANDS R", 0.0f, nullptr, -1, 0 }, // 67
    { "RTA", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "EQ 32", 1.0f, nullptr, -1, 0 }, // 68
};

// List rows store the number of an entry, counted from 0: Low Freq defaults to 1, which is 60 Hz,
// and Mid Freq to 2, which is 1.6 kHz. Their maximum is the number of entries less one, so the
// five entries of High Pass give 4. Adding an entry in the middle of a list would change what
// saved values mean, even with every row still at its index. The high shelf has no frequency row;
// its 12 kHz appears only in the section name.
const ParamInfo consoleEqRows[] = {
    { "EQ In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "INPUT", 1.0f, "Out|In", -1, 0 }, // 0
    { "Input Gain", -20.0f, 20.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.0f, nullptr, -1, 0 }, // 1
    { "High Pass", 0.0f, 4.0f, 0.0f, "", 0.0f, 0, "FILTER", 1.0f, "Off|50 Hz|80 Hz|160 Hz|300 Hz", -1, 0 }, // 2
    { "Low", -16.0f, 16.0f, 0.0f, "dB", 0.0f, 1, "LOW SHELF", 0.0f, nullptr, -1, 0 }, // 3
    { "Low Freq", 0.0f, 3.0f, 1.0f, "", 0.0f, 0, "LOW SHELF", 1.0f, "35 Hz|60 Hz|110 Hz|220 Hz", -1, 0 }, // 4
    { "Mid", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "MID", 0.0f, nullptr, -1, 0 }, // 5
    { "Mid Freq", 0.0f, 5.0f, 2.0f, "", 0.0f, 0, "MID", 1.0f, "0.36 kHz|0.7 kHz|1.6 kHz|3.2 kHz|4.8 kHz|7.2 kHz", -1, 0 }, // 6
    { "High", -16.0f, 16.0f, 0.0f, "dB", 0.0f, 1, "HIGH SHELF 12 kHz", 0.0f, nullptr, -1, 0 }, // 7
    { "Drive", 0.0f, 100.0f, 0.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 }, // 8
    { "Output", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 }, // 9
};

// Boost and attenuation are separate rows that run from 0 to 10 without a unit, so both can be
// turned up at the same time instead of one signed gain replacing the other. In the low section
// they share one frequency list, while the high section has a list for each: the boost defaults to
// entry 3, 8 kHz, and the attenuation to entry 1, 10 kHz. EQ In is the last row here but the first
// in the console table, so an index must not be carried from one equaliser to the other.
const ParamInfo passiveEqRows[] = {
    { "Low Freq", 0.0f, 3.0f, 2.0f, "", 0.0f, 0, "LOW", 1.0f, "20 Hz|30 Hz|60 Hz|100 Hz", -1, 0 }, // 0
    { "Low Boost", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "LOW", 0.0f, nullptr, -1, 0 }, // 1
    { "Low Atten", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "LOW", 0.0f, nullptr, -1, 0 }, // 2
    { "High Freq", 0.0f, 6.0f, 3.0f, "", 0.0f, 0, "HIGH BOOST", 1.0f, "3 kHz|4 kHz|5 kHz|8 kHz|10 kHz|12 kHz|16 kHz", -1, 0 }, // 3
    { "High Boost", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "HIGH BOOST", 0.0f, nullptr, -1, 0 }, // 4
    { "Bandwidth", 0.0f, 10.0f, 4.0f, "", 0.0f, 1, "HIGH BOOST", 0.0f, nullptr, -1, 0 }, // 5
    { "Atten Freq", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "HIGH ATTEN", 1.0f, "5 kHz|10 kHz|20 kHz", -1, 0 }, // 6
    { "High Atten", 0.0f, 10.0f, 0.0f, "", 0.0f, 1, "HIGH ATTEN", 0.0f, nullptr, -1, 0 }, // 7
    { "Output", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 }, // 8
    { "EQ In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "OUTPUT", 1.0f, "Out|In", -1, 0 }, // 9
};

// Tune has its centre at its default of 120 Hz instead of at the middle of the range, which would
// be 220 Hz. Level can only cut, as its maximum is 0 dB, while Drive and Mix reach +12 dB. The
// last three rows are two-entry switches that start at entry 0, so they are off in a fresh effect.
const ParamInfo bassContourRows[] = {
    { "Level", -24.0f, 0.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.0f, nullptr, -1, 0 }, // 0
    { "Drive", -24.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "SIDE-CHAIN", 0.0f, nullptr, -1, 0 }, // 1
    { "Tune", 40.0f, 400.0f, 120.0f, "Hz", 120.0f, 0, "SIDE-CHAIN", 0.0f, nullptr, -1, 0 }, // 2
    { "Mix", -24.0f, 12.0f, -6.0f, "dB", 0.0f, 1, "SIDE-CHAIN", 0.0f, nullptr, -1, 0 }, // 3
    { "AutoTrace", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIDE-CHAIN", 1.0f, "Off|On", -1, 0 }, // 4
    { "Phase", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIDE-CHAIN", 1.0f, "Off|Invert", -1, 0 }, // 5
    { "Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "SIDE-CHAIN", 1.0f, "Off|On", -1, 0 }, // 6
};

// Creates an effect without preparing it, unlike the helper of the same name in the shared
// equaliser support header. That is enough here because the table test only looks at parameters; a
// test that processes audio would have to call prepare first. The caller owns the result.
std::unique_ptr<InsertEffect> make (CreateFunction create)
{
    std::unique_ptr<InsertEffect> fx;
    create (fx);
    return fx;
}

// Compares all six equalisers with their tables. When a parameter is changed on purpose, its row
// above must change too, and the failure is a reminder that values already saved depend on it.
TEST (EqParamTables, EveryEqualiserMatchesItsSavedTable)
{
    // The expected dynamic EQ table is the parametric one with the dynamics rows behind it, 38 +
    // 37 = 75 rows. Building it from the same array means that a change to a shared row has to
    // reach both effects, or one of them fails. The vector must be complete before the cases below
    // are made and must outlive them: a span into it would dangle if a later insert moved its
    // storage.
    std::vector<ParamInfo> dynamicEq (std::begin (parametricEqRows), std::end (parametricEqRows));
    dynamicEq.insert (dynamicEq.end(), std::begin (dynamicRows), std::end (dynamicRows));

    struct Case
    {
        const char* what;
        CreateFunction create;
        // A view that owns nothing, so tables of different lengths fit the same field. The length
        // travels with it, from 7 rows for the bass contour to 75 for the dynamic EQ.
        std::span<const ParamInfo> rows;
    } cases[] = {
        { "EQ", createEqEffect, parametricEqRows },
        { "Dynamic EQ", createDynEqEffect, dynamicEq },
        { "EQ 32", createEq32Effect, eq32Rows },
        { "Console EQ", createConsoleEq, consoleEqRows },
        { "Passive EQ", createPassiveEq, passiveEqRows },
        { "Bass Contour", createBassContour, bassContourRows },
    };
    for (const auto& c : cases)
    {
        auto fx = make (c.create);
        // Expectations, not assertions: after a mismatch the loop still goes on to the other
        // equalisers, so one run reports every table that differs.
        EXPECT_TRUE (testkit::paramTableMatches (*fx, c.rows)) << c.what;
        // Takes no expected table, so it judges the effect's rows by themselves. A mistake made
        // both in the effect and in its copy above would pass the comparison, and only a check of
        // this kind could find it.
        EXPECT_TRUE (testkit::paramTableWellFormed (*fx)) << c.what;
    }
}

// Each check receives a factory instead of a finished effect, so it can create the instances it
// needs, and no state has to pass from one check to the next.
TEST (DynamicEqGeneric, KeepsTheContractsOfEveryInsertSlot)
{
    const auto factory = testkit::factoryFor (createDynEqEffect);
    // Stays outside the loop because it takes no sample rate.
    EXPECT_TRUE (testkit::freshEffectHoldsDefaults (factory));
    // The two rates differ in what they put under strain. At 32 kHz half the rate is 16 kHz, below
    // the 20 kHz that the frequency rows allow, so the top settings need limiting. At 48 kHz half
    // the rate is 24 kHz and the whole range fits.
    for (double rate : { 32000.0, 48000.0 })
    {
        // Adds the rate to any failure message below; without it, a failure would not show which
        // pass it came from.
        SCOPED_TRACE (rate);
        EXPECT_TRUE (testkit::silenceGivesSilence (factory, rate, 512));
        EXPECT_TRUE (testkit::tailDecaysAfterBurst (factory, rate, 512));
        // Extremes matter here because gains add up: a band at +18 dB with an expansion range of
        // 24 dB would reach 42 dB, and the dynamic EQ tests put the limit for a band at 30 dB each
        // way.
        EXPECT_TRUE (testkit::outputBoundedAtParameterExtremes (factory, rate, 512));
        // Processing normally runs on a real-time audio thread, where a heap allocation can wait
        // on a lock for an unknown time and cause a dropout.
        EXPECT_TRUE (testkit::processAllocatesNothing (factory, rate, 512));
        // This is where the fixed row order pays off: values stored by index give the same sound
        // again only if each index still means the same parameter.
        EXPECT_TRUE (testkit::stateRoundTripReproducesRender (factory, rate, 512));
        // A host lines up parallel paths by the latency an effect reports, so a wrong figure would
        // be heard as comb filtering when the paths are mixed.
        EXPECT_TRUE (testkit::latencyMatchesImpulseDelay (factory, rate, 512));
    }
}
} // namespace
