/*
 * Hands hand-built buffer lists to an AppCaptureTap and inspects what comes out of its callback.
 * The tap is built with record and a pointer to a Delivered, so a block that passes overwrites
 * that struct while handleInput runs, and the expectations read it straight afterwards. Blocks
 * that must be dropped show up as a call count still at zero. The last test needs no tap: it asks
 * the unsupported backend for its answers.
 */
#include "platform/AppCapture.h"

#include <gtest/gtest.h>

namespace
{
// Holds the latest block only, while calls adds up over the life of the struct.
struct Delivered
{
    std::vector<float> samples;
    int frames = 0, channels = 0, calls = 0;
};

void record (void* user, const float* data, int frames, int channels)
{
    auto& d = *static_cast<Delivered*> (user);
    // The size is frames times channels, both widened before multiplying so the product is not
    // formed in int.
    d.samples.assign (data, data + (size_t) frames * (size_t) channels);
    d.frames = frames;
    d.channels = channels;
    ++d.calls;
}

// The list points into the vector's storage, so the vector has to outlive it; a temporary would
// leave a dangling pointer.
platform::CaptureBufferList listOf (const std::vector<platform::CaptureBufferList::Buffer>& buffers)
{
    return { (uint32_t) buffers.size(), buffers.data() };
}
} // namespace

TEST (AppCaptureTap, interleavesTwoBuffersAndPassesInterleavedOnesAsTheyAre)
{
    Delivered d;
    platform::AppCaptureTap tap (record, &d);

    std::vector<float> left (512), right (512);
    for (int i = 0; i < 512; ++i)
    {
        left[(size_t) i] = (float) i;
        right[(size_t) i] = (float) -i;
    }
    // Each buffer gives channels, size in bytes and data: 512 floats of 4 bytes make 2048 bytes
    // per side.
    std::vector<platform::CaptureBufferList::Buffer> two { { 1, 512 * 4, left.data() }, { 1, 512 * 4, right.data() } };
    auto list = listOf (two);
    EXPECT_EQ (tap.handleInput (&list), 0);
    ASSERT_EQ (d.frames, 512);
    EXPECT_EQ (d.channels, 2);
    // Frame 100 of a stereo block sits at 200 (left) and 201 (right); the opposite signs would
    // expose swapped sides.
    EXPECT_EQ (d.samples[2 * 100], 100.0f);
    EXPECT_EQ (d.samples[2 * 100 + 1], -100.0f);

    std::vector<float> mono (300, 0.25f);
    std::vector<platform::CaptureBufferList::Buffer> one { { 1, 300 * 4, mono.data() } };
    list = listOf (one);
    tap.handleInput (&list);
    EXPECT_EQ (d.frames, 300);
    EXPECT_EQ (d.channels, 1);

    std::vector<float> inter (6 * 100, 0.5f);
    // 2400 bytes over 6 channels of 4 bytes give 100 frames.
    std::vector<platform::CaptureBufferList::Buffer> six { { 6, 6 * 100 * 4, inter.data() } };
    list = listOf (six);
    tap.handleInput (&list);
    EXPECT_EQ (d.frames, 100);
    EXPECT_EQ (d.channels, 6);
}

TEST (AppCaptureTap, dropsOversizeAndUnsafeBlocks)
{
    Delivered d;
    platform::AppCaptureTap tap (record, &d);
    // One frame above the limit of 16384, so the first case fails on length alone.
    std::vector<float> big (16385), small (16);

    struct Case
    {
        const char* what;
        std::vector<platform::CaptureBufferList::Buffer> buffers;
    };
    const Case cases[] = {
        { "more than 16384 non-interleaved frames", { { 1, 16385 * 4, big.data() }, { 1, 16385 * 4, big.data() } } },
        { "missing right data", { { 1, 16 * 4, small.data() }, { 1, 16 * 4, nullptr } } },
        { "empty block", { { 1, 0, small.data() }, { 1, 0, small.data() } } },
        { "interleaved without data", { { 2, 64, nullptr } } },
    };
    for (auto& c : cases)
    {
        auto list = listOf (c.buffers);
        tap.handleInput (&list);
        // The count is not reset between cases, so one delivered block also fails those after it.
        EXPECT_EQ (d.calls, 0) << c.what;
    }
    tap.handleInput (nullptr);
    EXPECT_EQ (d.calls, 0);
}

// Regression: the frame count came from the first buffer only, so a shorter
// second buffer was read past its end.
TEST (AppCaptureTap, readsOnlyWhatTheShorterBufferHolds)
{
    Delivered d;
    platform::AppCaptureTap tap (record, &d);
    std::vector<float> longer (256, 1.0f), shorter (64, 2.0f);
    // 1024 bytes against 256: the shorter side allows 64 frames.
    std::vector<platform::CaptureBufferList::Buffer> two { { 1, 256 * 4, longer.data() }, { 1, 64 * 4, shorter.data() } };
    auto list = listOf (two);
    tap.handleInput (&list);
    EXPECT_EQ (d.frames, 64);
}

TEST (AppCaptureBackend, reportsPlainlyThatCaptureNeedsAPipeWireServer)
{
    auto backend = platform::createUnsupportedAppCaptureBackend();
    EXPECT_FALSE (backend->isSupported());
    EXPECT_TRUE (backend->listApplications().empty());
    juce::String error;
    EXPECT_EQ (backend->startCapture ({ 1234 }, true, record, nullptr, error), nullptr);
    EXPECT_EQ (error, "Capturing single applications needs a PipeWire sound server.");
}
