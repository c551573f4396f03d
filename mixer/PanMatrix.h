#pragma once

// The pan law and the two pan matrices a strip writes into its engine record:
// pure functions of the pan control, the source and the program-wide pan law,
// so the numbers are checked without a strip. Any thread; no allocation.

#include <array>

namespace PanMatrix
{
/** Gains {L from L, L from R, R from L, R from R}. */
using Gains = std::array<float, 4>;

struct Matrices
{
    /** Used while no insert is active; a mono source is carried on the left input. */
    Gains direct {};
    /** Used while an insert is active (the chain has made the source stereo). */
    Gains withInserts {};
};

/** The pan law in use: -3 when above -3, -6 when below -6 or not finite. */
double clampedLawDb (double lawDb);

/** The gain of each side at the centre, 10^(law / 20). */
double centreGain (double lawDb);

/** The left and right gains of a source placed at position -100..+100 (positions below
    -100 count as -100) on the pan law; a centred source gets centreGain on each side. */
double leftGain (double position, double lawDb);
double rightGain (double position, double lawDb);

/** Whether the channel's input counts as mono for the pan: device inputs 1..8 and
    1009..1999, and captured applications with appMono (not the room inputs) on Audio,
    Instrument and Aux channels (types 0, 1, 2). Everything else is stereo. */
bool isMonoSource (int channelType, int inputId, bool appMono);

/** The matrices for pan P (-100..+100) and width W (0..100) in Balance (stereoPan false)
    or Stereo Pan, for a mono or stereo source, on the pan law. Values that are not finite
    count as the centre and full width. */
Matrices compute (bool stereoPan, double pan, double width, bool monoSource, double lawDb);
} // namespace PanMatrix
