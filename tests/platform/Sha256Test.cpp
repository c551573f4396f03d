/*
 * Compares the incremental Sha256 with the openssl command on the same bytes, feeding each input
 * in three different random splits from a fixed seed.
 */
#include "platform/Sha256.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
// The digest the openssl command gives for the bytes.
std::string opensslDigest (const std::string& bytes)
{
    const auto file = juce::File::createTempFile ("sha");
    if (bytes.empty())
        file.create(); // replaceWithData deletes the file for no bytes
    else
        file.replaceWithData (bytes.data(), bytes.size());
    juce::ChildProcess p;
    std::string out;
    // With -r the digest comes first, then a space. If openssl cannot start, the result stays
    // empty and the caller's check for 64 characters stops the test.
    if (p.start (juce::StringArray { "openssl", "dgst", "-sha256", "-r", file.getFullPathName() }))
        out = p.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false).toStdString();
    file.deleteFile();
    return out;
}
} // namespace

TEST (Sha256, EqualsOpensslForAnySplitOfTheInput)
{
    std::mt19937 random (66);
    // SHA-256 pads with at least 9 bytes to 64-byte blocks: 55 + 9 fills one block, 56 needs a
    // second; 119 and 120 repeat that one block on.
    for (size_t length : { 0, 1, 55, 56, 63, 64, 65, 119, 120, 1000000 })
    {
        const std::string bytes (length, 'a');
        const auto expected = opensslDigest (bytes);
        ASSERT_EQ (expected.size(), 64u) << "openssl";
        for (int round = 0; round < 3; ++round)
        {
            Sha256 sha;
            size_t at = 0;
            while (at < length)
            {
                // Can be 0, so empty updates are covered as well.
                const size_t n = std::min (length - at, (size_t) std::uniform_int_distribution<int> (0, round == 0 ? 1 : 200) (random));
                sha.update (bytes.data() + at, n);
                at += n;
            }
            EXPECT_EQ (Sha256::toHex (sha.finish()), expected) << length << " bytes, round " << round;
        }
    }
    EXPECT_EQ (Sha256::toHex (Sha256().finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}
