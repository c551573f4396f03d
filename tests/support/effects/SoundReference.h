#pragma once

// Sound references for effects whose arithmetic was rewritten for speed: the
// same renders made by the build before the rewrite are stored as small files
// (tests/effects/sound_reference/CODE.bin) and each family's tests compare the
// current build against them.
//
// A set is nine renders at 48 kHz in seeded random block lengths up to 512:
// three settings (defaults, and every parameter at seeded random values with two
// seeds chosen per effect so neither setting is near silence, written before
// the render so their smoothing is part of it; the file holds the seeds) times
// three signals (stereo white noise, a logarithmic sine sweep 20 Hz - 20 kHz,
// an impulse), each on a fresh instance, with the four readouts taken after
// the render.
//
// Recording (from the commit before the rewrite, so the files hold the old
// sound): unpack that commit into a plain folder
//     git archive COMMIT | tar -x -C DIR
// copy this file pair, tests/support/effects/CMakeLists.txt,
// tests/effects/CMakeLists.txt and tests/effects/SoundReferenceRecord.cpp over
// it, then
//     cmake -S DIR -B DIR/build -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build DIR/build --target sound_reference_record
//     DIR/build/tests/effects/sound_reference_record tests/effects/sound_reference CODE:SEED,SEED[/INDEX=VALUE...]...
// (the seeds each file holds are listed by `sound_reference_record --seeds FILE...`).

#include "effects/core/InsertEffect.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace testkit
{
struct SoundRender
{
    std::vector<float> left, right;
    std::array<float, 4> readouts {};
};

/** The seeds of the two random settings (both non-zero). */
using SettingSeeds = std::array<uint32_t, 2>;

/** A parameter held at a value in every setting (written after the defaults or the
    random values), for effects whose random content must be switched off to
    render the same twice; the recorder and the test must be given the same. */
struct ParamOverride
{
    int index;
    float value;
};

/** The nine renders described above, in the order settings x signals. */
std::vector<SoundRender> renderSoundSet (CreateFunction create, SettingSeeds seeds, std::span<const ParamOverride> overrides = {});

/** Labels of the renders, in the same order ("defaults / noise", "random 11 / sweep", ...). */
std::string soundRenderLabel (size_t index, SettingSeeds seeds);

/** Writes a set as the reference file of type code `code` in folder; false on failure. */
bool writeSoundSet (const std::string& folder, int code, SettingSeeds seeds, const std::vector<SoundRender>& set);

/** Reads the reference of `code` (and its seeds) from the folder the build names;
    empty when missing or malformed. */
std::vector<SoundRender> readSoundReference (int code, SettingSeeds& seeds);

/** Renders create's set and compares it with the stored reference of `code`: every
    render's error RMS must be below maxErrorDb relative to the reference's RMS (or
    bit-identical with BitExact), and the readouts match within 1e-3 relative. */
enum class SoundMatch
{
    within,
    bitExact
};
::testing::AssertionResult soundMatchesReference (int code, CreateFunction create, SoundMatch match = SoundMatch::within, double maxErrorDb = -90.0,
                                                  std::span<const ParamOverride> overrides = {});

/** One row of a family's table of rewritten effects. */
struct SoundCase
{
    int code;
    CreateFunction create;
    SoundMatch match = SoundMatch::within;
};
} // namespace testkit
