#pragma once

// The beat pulse, beat phase and travel of one Visualiser frame: a pure
// function of the shared features, the frame's clock value and the travel
// state the render thread keeps from frame to frame.

namespace VisualiserUi
{
struct FrameInputs
{
    bool followTempo = false;
    float tempoBpm = 120.0f;
    double beatTimeMs = 0.0;
    float beatEnvelope = 0.0f;
    float intensity = 1.0f;
    double nowMs = 0.0;
};

/** What survives from frame to frame (and across a new OpenGL context). */
struct TravelState
{
    double lastFrameMs = 0.0;
    double travel = 0.0;
};

struct FrameBeat
{
    float pulse = 0.0f, phase = 0.0f;
};

/** The beat period in milliseconds for a tempo: 2000 below 30 BPM, the 300 BPM period above. */
double beatPeriodMs (float tempoBpm) noexcept;

/** The pulse and phase of the frame at in.nowMs; advances the travel by the time since the
    previous frame (at most 0.1 s), pushed forward by the pulse. */
FrameBeat advanceFrame (TravelState& state, const FrameInputs& in) noexcept;
} // namespace VisualiserUi
