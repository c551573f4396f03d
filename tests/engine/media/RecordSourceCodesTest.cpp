/*
 * Checks that encoding and decoding of record sources undo each other, first from source to code
 * and back, then from code to source and back. The last test pins literal codes, since a matching
 * change to both functions would still pass the round trips.
 */
#include "engine/media/RecordSourceCodes.h"
#include "engine/core/RoutingIds.h"

#include <gtest/gtest.h>

using namespace RecordSourceCodes;

TEST (RecordSourceCodes, everyAddressableChannelAndBusRoundTrips)
{
    // Regression: the source list encoded channel numbers from 100 on as
    // type x 300 + 500 + number, the recorder decoded every code as
    // (code - 1) / 100, so such channels recorded silence.
    for (int32_t type = 0; type < numTypes; ++type)
        for (int32_t index = 0; index < indexLimit; ++index)
        {
            const int32_t code = encodeChannel (type, index);
            // 0 is the encoder's answer for a source it cannot name, so no valid code may be 0.
            ASSERT_GT (code, 0) << type << "/" << index;
            ASSERT_LT (code, sumBusBase);
            const auto d = decode (code);
            ASSERT_EQ ((int) d.kind, (int) Kind::channel) << code;
            ASSERT_EQ (d.type, type) << code;
            ASSERT_EQ (d.index, index) << code;
        }
    for (int32_t s = 1; s <= numSumBuses; ++s)
    {
        const auto d = decode (encodeSumBus (s));
        ASSERT_EQ ((int) d.kind, (int) Kind::sumBus);
        ASSERT_EQ (d.index, s);
    }
}

TEST (RecordSourceCodes, everyCodeDecodesToTheOneSourceItWasMadeFrom)
{
    // The span also takes in codes the encoder does not make. Those must decode to none, or the
    // check below would find a second code for one source.
    for (int32_t code = -10; code <= 6000; ++code)
    {
        const auto d = decode (code);
        if (d.kind == Kind::channel)
        {
            ASSERT_EQ (encodeChannel (d.type, d.index), code);
        }
        else if (d.kind == Kind::sumBus)
        {
            ASSERT_EQ (encodeSumBus (d.index), code);
        }
    }
}

TEST (RecordSourceCodes, stoodValuesOfBothFormsAndTheLimits)
{
    struct Case
    {
        int32_t type, index, code;
    };
    // Below index 100 a code is 100 x type + index + 1, as 203; from 100 on it is 500 + 300 x type
    // + index, as 900.
    const Case cases[] = {
        { 2, 2, 203 }, // Aux 2
        { 0, 150, 650 }, // Audio 150
        { 1, 1, 102 },
        { 1, 100, 900 },
        { 4, 99, 500 },
        { 4, 399, 2099 },
        { 0, 400, 0 }, // beyond what a code can name
        { 5, 1, 0 },
        { -1, 1, 0 },
        { 0, -1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (encodeChannel (c.type, c.index), c.code) << c.type << "/" << c.index;

    // Numbers below 100 keep the key-source channel code.
    for (int32_t type = 0; type < numTypes; ++type)
        for (int32_t index = 0; index < 100; ++index)
            ASSERT_EQ (encodeChannel (type, index), RoutingIds::channelCodeFor (type, index));

    // 501 to 599 lie between 4/99 (500) and 0/100 (600); 2100 follows the highest channel code.
    for (int32_t code : { 0, -5, 501, 599, 2100, 4999, 5000, 5385 })
        EXPECT_EQ ((int) decode (code).kind, (int) Kind::none) << code;
    EXPECT_EQ (encodeSumBus (0), 0);
    EXPECT_EQ (encodeSumBus (385), 0);
    EXPECT_EQ (encodeSumBus (3), 5003);
}
