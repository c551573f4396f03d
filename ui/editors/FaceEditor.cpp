#include "ui/editors/FaceEditor.h"

#include "ui/look/text/Translation.h"

namespace
{
/** The brushed texture of a decorated face: short faint dashes, white or black, in every row,
    from a fixed seed so that every editor of a size shows the same grain. */
juce::Image brushedTexture (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    juce::Random random (7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;)
        {
            const auto colour = random.nextBool() ? juce::Colours::white : juce::Colours::black;
            g.setColour (colour.withAlpha (0.015f + 0.035f * random.nextFloat()));
            g.fillRect (x, y, 60 + random.nextInt (160), 1);
            x += 60 + random.nextInt (140);
        }
    return image;
}
} // namespace

FaceEditor::FaceEditor (InsertEffect& fx, int w, int h, juce::uint32 topColour, juce::uint32 bottomColour, juce::uint32 inkColour, bool isDark)
    : effect (fx), width (w), height (h), top (topColour), bottom (bottomColour), ink (inkColour), dark (isDark)
{
    setSize (width, height);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    meter.setTitle (tr ("Meter"));
    meter.setDescription (tr ("Needle meter."));
    meter.setAccessible (true);
}

FaceEditor::~FaceEditor()
{
    stopTimer();
    noise = {};
    meterValue = nullptr;
    meterFace = nullptr;
    paintOver = nullptr;
    paintUnder = nullptr;
    onTick = nullptr;
}

void FaceEditor::refresh()
{
    if (meterFace)
        meter.face = meterFace();
}

void FaceEditor::timerCallback()
{
    if (meterValue)
        meter.setValue (meterValue());
    if (onTick)
        onTick();
    if (ticksSinceRefresh++ >= ticksPerRefresh - 1)
    {
        ticksSinceRefresh = 0;
        refresh();
    }
}

void FaceEditor::paint (juce::Graphics& g)
{
    if (premium)
        paintDecorated (g);
    else
        paintPlain (g);
}

void FaceEditor::paintDecorated (juce::Graphics& g)
{
    const auto w = (float) width, h = (float) height;
    g.setGradientFill (juce::ColourGradient (juce::Colour (top), 0.0f, 0.0f, juce::Colour (bottom), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    if (! noise.isValid() || noise.getWidth() != width || noise.getHeight() != height)
        noise = brushedTexture (width, height);
    g.drawImageAt (noise, 0, 0);

    g.setColour (juce::Colour (0x1affffff));
    g.fillRect (0.0f, 0.0f, w, 1.0f);
    g.setColour (juce::Colour (0x59000000));
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    if (slots)
    {
        g.setColour (juce::Colour (0xff050505));
        for (const auto at : { juce::Point<float> (18.0f, 28.0f), { w - 54.0f, 28.0f }, { 18.0f, h - 48.0f }, { w - 54.0f, h - 48.0f } })
            g.fillRoundedRectangle (at.x, at.y, 36.0f, 20.0f, 10.0f);
    }

    if (paintUnder)
        paintUnder (g);
    if (paintOver)
        paintOver (g);
}

void FaceEditor::paintPlain (juce::Graphics& g)
{
    const auto w = (float) width, h = (float) height;
    g.fillAll (juce::Colour (0xff26282e));

    const juce::Colour a (dark ? 0xff3d3e42 : 0xff9ea1a8), b (dark ? 0xff5d5e63 : 0xffd3d5da);
    for (const auto earX : { 0.0f, w - 38.0f })
    {
        g.setGradientFill (juce::ColourGradient (a, earX, 0.0f, b, earX + 19.0f, 0.0f, false));
        g.fillRect (earX, 0.0f, 38.0f, h);
        const auto holeX = earX == 0.0f ? 4.0f : w - 34.0f;
        for (const auto holeY : { 0.33f * h - 7.5f, 0.72f * h - 7.5f })
        {
            g.setColour (juce::Colour (0xff050506));
            g.fillRoundedRectangle (holeX, holeY, 30.0f, 15.0f, 7.5f);
            g.setColour (juce::Colour (0x14ffffff));
            g.fillRoundedRectangle (holeX, holeY + 7.0f, 30.0f, 8.0f, 4.0f);
        }
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (top), 0.0f, 2.0f, juce::Colour (bottom), 0.0f, h - 4.0f, false));
    g.fillRect (38.0f, 2.0f, w - 76.0f, h - 6.0f);

    if (w - 38.0f > 38.0f)
    {
        g.setColour (juce::Colour (dark ? 0x09ffffff : 0x1affffff));
        for (float y = 3.0f; y < h - 4.0f; y += 3.0f)
            g.fillRect (38.0f, y, w - 76.0f, 1.0f);
    }
    g.setColour (juce::Colour (0x73ffffff));
    g.fillRect (38.0f, 2.0f, w - 76.0f, 1.5f);

    if (paintOver)
        paintOver (g);
}
