#pragma once

// The two program-wide knob settings of the Setup menu, read by every knob at
// each gesture: "knobDragVertical" (knobs that drag left and right drag up and
// down instead) and "reverseWheel" (wheel steps go the other way). The main
// window sets them from the settings keys of the same names (both false by
// default). Message thread.

extern bool knobDragVertical;
extern bool reverseWheel;

/** The step one wheel move gives a knob: +1 raises, -1 lowers, 0 none (yet). A positive delta
    (the wheel turned away from the user, as X11 reports it) raises unless reverseWheel is on. Smooth (trackpad) deltas add up in the knob's accumulator
    and step once their sum reaches 0.12, then start again; a zero or non-finite delta gives 0. */
int wheelStepDirection (float delta, bool isSmooth, float& accumulator);
