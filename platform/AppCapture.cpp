/*
 * Turns captured blocks into interleaved float frames and keeps capture usable while the sound
 * server comes and goes. The device's callback enters handleInput, which passes a single
 * interleaved buffer on as it is or weaves two channel buffers into scratch, then calls deliver.
 * On the control side, the reconnecting backend shares its current connection under a mutex:
 * listApplications drops a lost one and makes the next, while startCapture only uses the one at
 * hand. Each tap it hands out co-owns its connection, so replacing the connection does not destroy
 * the one a tap still runs on.
 */
#include "platform/AppCapture.h"

#include <chrono>
#include <mutex>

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
        // A channel count of 0 is taken as 1, so the next line cannot divide by zero. 2048 bytes
        // in 2 channels give 2048 / 8 = 256 frames.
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
    // The 32768 floats of scratch hold 16384 stereo frames. A longer block is dropped whole, since
    // growing the vector here would allocate on the real-time thread.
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

namespace
{
/** A tap that keeps the connection it was made on alive as long as it runs. */
class HeldTap final : public AppCaptureTap
{
public:
    // The base is initialised before the members, so made still owns its tap when deliver and user
    // are read from it.
    HeldTap (std::shared_ptr<AppCaptureBackend> from, std::unique_ptr<AppCaptureTap> made)
        : AppCaptureTap (made->deliver, made->user), connection (std::move (from)), tap (std::move (made))
    {
        sampleRate = tap->sampleRate;
    }

    // Must be forwarded: the base version returns false, which would make the caller start the
    // capture afresh.
    bool switchMute (bool mute) override { return tap->switchMute (mute); }

private:
    std::shared_ptr<AppCaptureBackend> connection; // declared first: goes after the tap
    std::unique_ptr<AppCaptureTap> tap;
};

/** The connection to the sound server while there is one; the lister makes a new one when the
    server comes or comes back. A lost connection lives on in the taps made on it until they go. */
class ReconnectingBackend final : public AppCaptureBackend
{
public:
    explicit ReconnectingBackend (std::function<std::unique_ptr<AppCaptureBackend>()> connectWith) : connect (std::move (connectWith))
    {
        // Tried at once, so isSupported() can already answer true before the first listing.
        tryConnect();
    }

    bool isSupported() const override
    {
        const std::scoped_lock hold (lock);
        return current != nullptr;
    }

    juce::String unsupportedReason() const override { return appCaptureUnsupportedText; }

    std::vector<RunningApp> listApplications() override
    {
        auto connection = inUse();
        if (connection != nullptr && connection->lost())
        {
            const std::scoped_lock hold (lock);
            if (current == connection)
                current.reset();
            connection.reset();
        }
        if (connection == nullptr)
        {
            // After an attempt at 0 s, a listing at 2 s returns empty and one at 3 s tries again.
            // When a long-lived connection is lost, the last attempt is old enough for a new try
            // in the same call.
            if (std::chrono::steady_clock::now() - lastAttempt < std::chrono::milliseconds (appCaptureReconnectMs))
                return {};
            tryConnect();
            connection = inUse();
            if (connection == nullptr)
                return {};
        }
        return connection->listApplications();
    }

    std::unique_ptr<AppCaptureTap> startCapture (const std::vector<uint32_t>& processes, bool mute, AppCaptureTap::Deliver deliver,
                                                 void* user, juce::String& error) override
    {
        // This local reference keeps the backend alive through the call even if the lister drops
        // current meanwhile.
        auto connection = inUse();
        if (connection == nullptr)
        {
            error = appCaptureUnsupportedText;
            return nullptr;
        }
        auto tap = connection->startCapture (processes, mute, deliver, user, error);
        if (tap == nullptr)
            return nullptr;
        return std::make_unique<HeldTap> (std::move (connection), std::move (tap));
    }

private:
    std::shared_ptr<AppCaptureBackend> inUse() const
    {
        const std::scoped_lock hold (lock);
        return current;
    }

    /** The constructor's thread, then the lister's only. */
    void tryConnect()
    {
        // Stamped before connecting, so failed attempts count too and the wait runs from the
        // attempt's start.
        lastAttempt = std::chrono::steady_clock::now();
        // Connecting can take seconds, so it runs without the lock; isSupported() and
        // startCapture() on other threads would otherwise wait for it.
        std::shared_ptr<AppCaptureBackend> made = connect != nullptr ? connect() : nullptr;
        if (made == nullptr || ! made->isSupported())
            return;
        const std::scoped_lock hold (lock);
        current = std::move (made);
    }

    std::function<std::unique_ptr<AppCaptureBackend>()> connect;
    mutable std::mutex lock;
    std::shared_ptr<AppCaptureBackend> current;
    std::chrono::steady_clock::time_point lastAttempt;
};
} // namespace

std::unique_ptr<AppCaptureBackend> createReconnectingBackend (std::function<std::unique_ptr<AppCaptureBackend>()> connect)
{
    return std::make_unique<ReconnectingBackend> (std::move (connect));
}

std::unique_ptr<AppCaptureBackend> createAppCaptureBackend()
{
    // A null result here leaves the wrapper unsupported until a later listing connects.
    return createReconnectingBackend ([]
                                      { return createPipeWireCaptureBackend(); });
}
} // namespace platform
