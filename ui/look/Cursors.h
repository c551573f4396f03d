#pragma once

// The program's own drag cursors: an open hand while something is dragged and an arrow with a
// plus while Alt makes the drag a copy. Both are drawn here rather than taken from the
// framework's standard types, whose X11 forms are decoded from embedded GIF data on first use.
// One cursor of each kind serves every component, so a component's cursor compares equal to
// the accessor's. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZantuLook
{
/** The open hand shown while a strip, a slot or a meter is dragged. */
juce::MouseCursor draggingHandCursor();

/** The arrow with a plus shown while a drag copies (Alt held). */
juce::MouseCursor copyingCursor();

/** The hand or the copying arrow, as a drag that copies or moves wants. */
inline juce::MouseCursor dragCursor (bool copies) { return copies ? copyingCursor() : draggingHandCursor(); }

/** The images behind the cursors (24 x 24 px, transparent outside the shape), for tests and
    pictures. */
juce::Image draggingHandImage();
juce::Image copyingImage();
} // namespace ZantuLook
