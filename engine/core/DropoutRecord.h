#pragma once

// One record of the engine's ring of dropout records: an overrun, a block
// skipped because the engine lock was held, or a late callback. Written by
// the audio thread only; holder points to static text, so writing a record
// allocates and formats nothing.

#include <cstdint>

struct DropoutRecord
{
    enum Kind : int32_t
    {
        none = 0,
        overrun = 1,
        skipped = 2,
        late = 3
    };

    int64_t sequence = 0;
    int32_t kind = none;
    float callbackMicros = 0.0f;
    float blockMicros = 0.0f;
    float intervalMicros = 0.0f;
    float preMicros = 0.0f;
    float channelsMicros = 0.0f;
    float masterMicros = 0.0f;
    int32_t slowestType = -1;
    int32_t slowestIndex = 0;
    float slowestMicros = 0.0f;
    int32_t slowestEffectType = -1;
    float slowestEffectMicros = 0.0f;
    float poolMicros = 0.0f;
    float stageBMicros = 0.0f;
    float slowestStageBMicros = 0.0f;
    int32_t slowestStageBType = -1;
    int32_t slowestStageBIndex = 0;
    int32_t workers = 0;
    const char* holder = "";
    double wallSeconds = 0.0;
};
