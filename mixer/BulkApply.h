#pragma once

// BulkApply: the program-wide bulkApplyDepth, raised while many channels are
// changed in a row (a mixer document applied, channels imported, a section
// pasted or reset, the ports remapped, the strips wired), and a guard that
// raises it for its own life. While it is above 0 the views build their choice
// lists in the quick form, queue the full rebuilds and leave the row and
// source-list refreshes to whoever raised it, which runs them once at the end.
// Message thread, which alone reads and writes it.

/** Program-wide: above 0 while many channels are changed in a row (0 at start). */
extern int bulkApplyDepth;

/** Raises bulkApplyDepth while it lives. */
struct BulkApply
{
    BulkApply() noexcept { ++bulkApplyDepth; }
    ~BulkApply() { --bulkApplyDepth; }
    BulkApply (const BulkApply&) = delete;
    BulkApply& operator= (const BulkApply&) = delete;
};
