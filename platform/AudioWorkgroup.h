#pragma once

// Joining the audio device's workgroup. Linux has no audio workgroups (and
// JUCE 7.0.5 has no juce::AudioWorkgroup), so joining is a no-op that reports
// "not joined"; workers call join/leave exactly as they would elsewhere.

namespace platform
{
class AudioWorkgroup
{
public:
    /** Opaque join token; leave() takes it back. */
    struct Token
    {
        bool joined = false;
    };

    /** True when the current device exposes a workgroup (never on Linux). */
    bool isValid() const noexcept { return false; }

    Token join() const noexcept { return {}; }
    void leave (Token&) const noexcept {}
};
} // namespace platform
