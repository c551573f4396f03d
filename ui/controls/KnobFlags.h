#pragma once

// The two program-wide knob settings of the Setup menu, read by every knob at
// each gesture: "knobDragVertical" (knobs that drag left and right drag up and
// down instead) and "reverseWheel" (wheel steps go the other way). The main
// window sets them from the settings keys of the same names (both false by
// default). Message thread.

extern bool knobDragVertical;
extern bool reverseWheel;
