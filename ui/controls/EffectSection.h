#pragma once

// The titled boxes effect editors group their controls in, the pill button
// with a small picture for choices that have one, and the accent colour that
// an effect frame hands down to the controls inside it. Colours come from the
// current theme at paint time. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace EffectUi
{
/** Fills a section box (rounded, soft vertical gradient, hairline top highlight) with its title in
    capitals; highlighted boxes get an amber title and border. */
void drawSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, bool highlight);

/** The colour, changed no more than needed, so that it reaches minRatio on both ends of a
    section box's gradient (of the box that is not highlighted). */
juce::Colour readableOnSection (juce::Colour colour, double minRatio);

/** A key's fill, moved towards black or white (whichever stands further from the text) no more
    than needed for the text to reach minRatio on both ends of the key's soft gradient. */
juce::Colour fillUnderText (juce::Colour fill, juce::Colour text, double minRatio);

/** The colours of the key for extra key sources: the button colour, tinted by the accent while
    count sources are chosen, laid over it (so the text is judged on the fill really painted),
    and the theme's text, readable on both ends of that fill's gradient. */
void colourExtraKeyButton (juce::TextButton& button, int count);

/** The room the title takes in a section box at full tracking: its width plus 14 for the margins. */
int sectionTitleWidth (const juce::String& title);

/** Implemented by a component (the effect frame) that gives the controls inside it their accent. */
class AccentSource
{
public:
    virtual ~AccentSource() = default;
    virtual juce::uint32 accentColour() const = 0;
};

/** The accent of the nearest AccentSource among the component's parents, else green 0xFF40C040. */
juce::Colour accentFor (const juce::Component& control);

/** A rounded toggle with a picture (a path in a unit box) above its caption (the button text). */
class PicturePill : public juce::Button
{
public:
    explicit PicturePill (const juce::String& caption) : juce::Button (caption) {}

    juce::Path picture;
    juce::uint32 accent = 0xFF40C040;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace EffectUi
