#pragma once

// Channel icons as drawables: svgIcon builds the drawable of an icon in one
// colour, iconOpticalFit measures its drawn ink so that every icon can be shown
// at the same visual size. Both keep what they build for the rest of the run
// (a theme change needs nothing cleared: drawables are keyed by colour, and
// the fit depends on alpha only). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

/** How to show an icon at a common visual size: enlarge by scale around the box centre, and
    shift back by the ink centre's offset from the box centre (fractions of the box, positive
    right and down). */
struct IconFit
{
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

/** The drawable of an icon id in the colour (alpha ignored), stroked 1.5 wide with round caps
    and joins on a 24 x 24 view box; ids outside 0..234 draw nothing. The cache owns it; null
    when the document yields no drawable. */
juce::Drawable* svgIcon (int icon, juce::uint32 colour);

/** The fit of an icon id, measured once from its ink in iconGlyph; (1, 0, 0) for an icon that
    draws nothing. The scale lies in 0.7..1.5. */
IconFit iconOpticalFit (int icon);

/** The fit of any drawable with the measuring rules of iconOpticalFit (not cached). */
IconFit measureIconFit (const juce::Drawable* drawable);

/** Draws an icon of the given id fitted into a square box: scaled by its optical fit and shifted
    so that its ink sits in the box centre. */
void drawChannelIcon (juce::Graphics& g, int icon, juce::Rectangle<float> box, juce::Colour colour);
