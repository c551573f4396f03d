#pragma once

// paintSkin: the painter of face layout skins. A skin is a stack of layers
// read from its JSON at every paint (no compiled form): shapes with fills,
// shadows and strokes, texts, and embedded images. Layers show a control's
// state through "when" and turn with its value through "rotate". Decoded
// images live in a process-wide cache keyed by their base64 text. Message
// thread only (the cache takes no lock).

#include <juce_gui_basics/juce_gui_basics.h>

/** The state a skin's "when" layers are chosen by. Knobs and plates pass all false. */
struct SkinState
{
    bool on = false;
    bool pressed = false;
    bool hover = false;
};

/** Paints the skin's layers into target (editor pixels); "label" layers show label and
    "rotate" layers turn by angleDegrees. Leaves the context's transform, clip, colour and font
    as it found them. A skin without layers, a target without area or one more than 200 times as
    long as it is high draws nothing. */
void paintSkin (juce::Graphics& g, const juce::var& skin, SkinState state, const juce::String& label, juce::Rectangle<float> target,
                float angleDegrees);

/** How many distinct image texts the cache has decoded (or refused) since the program started. */
int skinImageDecodes();

/** The cached image of a layer's "png" text (invalid when it does not decode or is too big). */
juce::Image skinImage (const juce::String& base64);
