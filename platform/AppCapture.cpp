#include "platform/AppCapture.h"

namespace platform
{
AppCaptureTap::AppCaptureTap (Deliver deliverIn, void* userIn)
    : deliver (deliverIn), user (userIn), scratch (scratchFloats, 0.0f)
{
}

int AppCaptureTap::handleInput (const CaptureBufferList* input) noexcept
{
    if (input == nullptr || input->numberBuffers == 0 || input->buffers == nullptr || deliver == nullptr)
        return 0;

    const auto& first = input->buffers[0];
    if (input->numberBuffers == 1)
    {
        const int channels = (int) juce::jmax (1u, first.numberChannels);
        const int frames = (int) (first.dataByteSize / (4u * (uint32_t) channels));
        if (frames > 0 && first.data != nullptr)
            deliver (user, static_cast<const float*> (first.data), frames, channels);
        return 0;
    }

    // One buffer per channel: only left and right are taken. The frame count
    // comes from the smaller buffer so an uneven pair is never over-read.
    const auto& second = input->buffers[1];
    if (first.data == nullptr || second.data == nullptr)
        return 0;
    const auto frames = (size_t) (juce::jmin (first.dataByteSize, second.dataByteSize) / 4u);
    if (frames == 0 || scratch.size() < 2 * frames)
        return 0;

    const auto* l = static_cast<const float*> (first.data);
    const auto* r = static_cast<const float*> (second.data);
    for (size_t i = 0; i < frames; ++i)
    {
        scratch[2 * i] = l[i];
        scratch[2 * i + 1] = r[i];
    }
    deliver (user, scratch.data(), (int) frames, 2);
    return 0;
}

namespace
{
class UnsupportedBackend final : public AppCaptureBackend
{
public:
    bool isSupported() const override { return false; }
    juce::String unsupportedReason() const override { return appCaptureUnsupportedText; }

    std::unique_ptr<AppCaptureTap> startCapture (const std::vector<uint32_t>&, bool, AppCaptureTap::Deliver, void*,
                                                 juce::String& error) override
    {
        error = appCaptureUnsupportedText;
        return nullptr;
    }
};
} // namespace

std::unique_ptr<AppCaptureBackend> createUnsupportedAppCaptureBackend()
{
    return std::make_unique<UnsupportedBackend>();
}

std::unique_ptr<AppCaptureBackend> createAppCaptureBackend()
{
    if (auto pipeWire = createPipeWireCaptureBackend())
        return pipeWire;
    return createUnsupportedAppCaptureBackend();
}
} // namespace platform
