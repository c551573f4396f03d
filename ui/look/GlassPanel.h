#pragma once

// The panel painter behind most panels of the program, shaded by the look's
// panel values (gradient, depth, texture). Message thread only.

#include <juce_graphics/juce_graphics.h>

/** Paints a panel of the current look into the area. The corners are rounded by cornerSize
    unless the mixer area is nearly black, where panels are square. The graphics state is
    restored where the texture or the depth lines changed it; the base fill stays set. */
void fillGlassPanel (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize);

/** The colour at the top edge of a glass panel, where its caption sits (the lightest of its
    shading): text there is kept readable against it and against the section colour. */
juce::Colour glassPanelTopColour();

/** The colour at the bottom edge of a glass panel (the darkest of its shading). */
juce::Colour glassPanelBottomColour();

/** The colour, changed no more than needed, so that it reaches minRatio anywhere on a glass
    panel: against its top, its section colour and its bottom. */
juce::Colour readableOnGlass (juce::Colour colour, double minRatio);

/** The shading of a glass panel at that share of its height (0 the top edge, 1 the bottom, held
    to 0..1), as fillGlassPanel paints it, the brushed texture's top sheen included and its fine
    streaks left out. */
juce::Colour glassPanelColourAt (float share);

/** As readableOnGlass, but only against the shading of the band between the two shares of the
    panel's height where the text sits: on a mid-grey panel no colour reads on both ends, while
    each band's own shading leaves room for one. */
juce::Colour readableOnGlassBand (juce::Colour colour, double minRatio, float topShare, float bottomShare);

/** As readableOnGlassBand, for a text drawn in textArea on a panel painted into panelArea. */
juce::Colour readableOnGlassIn (juce::Colour colour, double minRatio, juce::Rectangle<int> panelArea, juce::Rectangle<int> textArea);

/** The least contrast the colour stands at on the shading of that band (its texture's streaks
    included), as readableOnGlassIn judges it: under the ratio asked, even its answer needs a plate. */
double leastContrastOnGlassIn (juce::Colour colour, juce::Rectangle<int> panelArea, juce::Rectangle<int> textArea);

/** The brushed texture (256 x 64, built once from a fixed seed): fine horizontal streaks. */
const juce::Image& makeBrushedTexture();

/** The woven texture (8 x 8, built once): four blocks of rising white. */
const juce::Image& makeWeaveTexture();
