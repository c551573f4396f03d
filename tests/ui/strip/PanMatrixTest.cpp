// The Stereo Pan matrices at partial widths with the pan at either edge,
// against gains worked out by hand from the pan law and the centre
// compensation.

#include "mixer/PanMatrix.h"

#include <gtest/gtest.h>

TEST (PanMatrix, stereoPanAtBothEdgesKeepsTheLawAtPartialWidths)
{
    // At pan -100 and width W the left input sits at -100 and the right one at 2W - 100
    // (at +100, mirrored: the right input at +100, the left one at 100 - 2W). With
    // theta = W / 100 x pi/2 and k the law's exponent: the inner position gives cos^k theta
    // on the near side and sin^k theta on the far side, and the near output, fed from both
    // inputs, is scaled by 1 - 2 (1 - c) cos^k / (1 + cos^k).
    struct Case
    {
        double lawDb, width;
        PanMatrix::Gains leftEdge; // {L from L, L from R, R from L, R from R} at pan -100
    };
    const Case cases[] = {
        { -6.0, 25.0, { 0.54046343f, 0.46156440f, 0.0f, 0.14741240f } },
        { -6.0, 50.0, { 0.66693217f, 0.33425789f, 0.0f, 0.50118723f } },
        { -6.0, 75.0, { 0.87183129f, 0.12851874f, 0.0f, 0.85401597f } },
        { -3.0, 25.0, { 0.71946174f, 0.66487607f, 0.0f, 0.38394322f } },
        { -3.0, 50.0, { 0.75788628f, 0.53654240f, 0.0f, 0.70794578f } },
        { -3.0, 75.0, { 0.83795255f, 0.32172620f, 0.0f, 0.92412984f } },
    };
    for (const auto& c : cases)
    {
        const auto& l = c.leftEdge;
        const PanMatrix::Gains rightEdge { l[3], l[2], l[1], l[0] };
        for (const auto& [pan, expected] : { std::pair { -100.0, l }, std::pair { 100.0, rightEdge } })
        {
            const auto m = PanMatrix::compute (true, pan, c.width, false, c.lawDb);
            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_NEAR (m.direct[i], expected[i], 1.0e-6f) << "law " << c.lawDb << ", pan " << pan << ", width " << c.width << ", element " << i;
                EXPECT_EQ (m.withInserts[i], m.direct[i]) << "a stereo source uses one matrix";
            }
        }

        // A mono source: the chain's matrix is the same one scaled by the centre gain, and
        // the direct one places the single channel fully at the edge.
        const double centre = PanMatrix::centreGain (c.lawDb);
        const auto mono = PanMatrix::compute (true, -100.0, c.width, true, c.lawDb);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (mono.withInserts[i], l[i] * centre, 1.0e-6) << "law " << c.lawDb << ", width " << c.width << ", element " << i;
        EXPECT_NEAR (mono.direct[0], 1.0f, 1.0e-6f);
        EXPECT_NEAR (mono.direct[2], 0.0f, 1.0e-6f);
    }
}
