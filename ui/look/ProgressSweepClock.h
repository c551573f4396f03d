#pragma once

// The clock the look's indeterminate progress bar sweeps by. Message thread.

/** A millisecond counter. */
using ProgressSweepClock = double (*)();

/** Sets the indeterminate progress bar's clock (null: the system's high-resolution counter);
    returns the previous one. A seam for tests and the picture tool: the program keeps the default. */
ProgressSweepClock setProgressSweepClock (ProgressSweepClock clock);
