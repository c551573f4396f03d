/*
 * Draws the sample pads as a grid of 8 columns and puts that grid either into a sidebar column or
 * into pop-out content that can be scaled. PadGrid reads the shared SamplePads object at each
 * paint and changes nothing in it, so that object must outlive the grid. PadDock and PadWindow
 * surround the grid with buttons, and pinning, hiding and opening the editor are left to callbacks
 * handed in by their creator.
 */
#include "ui/main/PadDock.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int columns = 8;
constexpr int headerHeight = 28;
constexpr int gridRepaintMs = 100;

void setupKey (juce::Component& parent, juce::TextButton& button, const juce::String& text, const juce::String& tip,
               std::function<void()> action)
{
    button.setButtonText (text);
    button.setTooltip (tip);
    button.getProperties().set ("menuFont", true);
    button.onClick = std::move (action);
    parent.addAndMakeVisible (button);
}
} // namespace

PadGrid::PadGrid (SamplePads& p) : pads (p)
{
    // Clicks pass through the grid to whatever lies behind it; the grid is display only.
    setInterceptsMouseClicks (false, false);
    startTimer (gridRepaintMs);
}

PadGrid::~PadGrid()
{
    stopTimer();
}

void PadGrid::paint (juce::Graphics& g)
{
    // numPads has to be a multiple of 8, otherwise a partial last row would be drawn below the
    // grid.
    const int rows = SamplePads::numPads / columns;
    const float w = (float) getWidth() / (float) columns, h = (float) getHeight() / (float) rows;
    g.setFont (juce::Font (juce::jlimit (8.0f, 13.0f, h * 0.28f)));
    for (int i = 0; i < SamplePads::numPads; ++i)
    {
        const auto& pad = pads.pads[(size_t) i];
        // Pads fill row by row: index 10 lands in column 2 of row 1, counted from 0, and shows 11
        // when empty.
        const auto cell = juce::Rectangle<float> ((float) (i % columns) * w, (float) (i / columns) * h, w, h).reduced (2.0f);
        const bool loaded = pad.sample.load() != nullptr;
        const bool playing = pad.playing.load (std::memory_order_relaxed) != 0;
        g.setColour (juce::Colour (playing ? accentBlue : loaded ? buttonBg
                                                                 : sectionBg));
        g.fillRoundedRectangle (cell, 3.0f);
        g.setColour (juce::Colour (buttonBorder));
        g.drawRoundedRectangle (cell, 3.0f, 1.0f);
        g.setColour (juce::Colour (loaded ? textNormal : textDim));
        const auto text = loaded ? pad.name : juce::String (i + 1);
        g.drawFittedText (text, cell.reduced (3.0f).toNearestInt(), juce::Justification::centred, 2);
    }
}

//==================================================================================================
PadDock::PadDock (SamplePads& pads, std::function<void()> unpin, std::function<void()> openEditor, std::function<void()> hide)
    : grid (pads)
{
    setTitle (tr ("Sample Pads"));
    setupKey (*this, unpinButton, tr ("Unpin"), tr ("Unpin from the mixer"), std::move (unpin));
    setupKey (*this, editorButton, tr ("Edit"), tr ("Open the pad editor"), std::move (openEditor));
    setupKey (*this, hideButton, "x", tr ("Hide the Sample Pads"), std::move (hide));
    addAndMakeVisible (grid);
}

void PadDock::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (sectionBg));
    g.setColour (juce::Colour (textNormal));
    g.setFont (ZantuLook::font (13.0f, "Bold"));
    g.drawText (tr ("Sample Pads"), getLocalBounds().removeFromTop (headerHeight).reduced (6, 0), juce::Justification::centredLeft);
}

void PadDock::resized()
{
    auto r = getLocalBounds();
    auto header = r.removeFromTop (headerHeight).reduced (4);
    // The header is cut from the right, so the order of these calls is the order of the buttons
    // from the edge inwards.
    hideButton.setBounds (header.removeFromRight (22));
    header.removeFromRight (4);
    editorButton.setBounds (header.removeFromRight (44));
    header.removeFromRight (4);
    unpinButton.setBounds (header.removeFromRight (54));
    // The pads stay square, at the top of the column: stretched over a tall column they were
    // thin slivers.
    const auto area = r.reduced (4);
    // An area of 200 by 600 gives a square of 200 at the top; 300 by 200 gives a square of 200
    // with 50 free on each side.
    const int side = std::max (0, std::min (area.getWidth(), area.getHeight()));
    grid.setBounds (area.getX() + (area.getWidth() - side) / 2, area.getY(), side, side);
}

//==================================================================================================
PadWindow::PadWindow (SamplePads& pads, std::function<void()> pin, std::function<void (float)> scaleChanged, float initialScale)
    : grid (pads), onScaleChanged (std::move (scaleChanged))
{
    setupKey (*this, pinButton, tr ("Pin"), tr ("Pin the pads into the mixer"), std::move (pin));
    setupKey (*this, smallerButton, "-", tr ("Smaller"), [this]
              { setContentScale (contentScale - 0.1f); });
    setupKey (*this, biggerButton, "+", tr ("Bigger"), [this]
              { setContentScale (contentScale + 0.1f); });
    addAndMakeVisible (grid);
    // jlimit() lets NaN through, so a start value that is not finite is replaced by 1. The member
    // is set directly, so onScaleChanged does not fire for the initial scale.
    contentScale = std::isfinite (initialScale) ? juce::jlimit (minScale, maxScale, initialScale) : 1.0f;
    setSize (juce::roundToInt ((float) baseWidth * contentScale), juce::roundToInt ((float) baseHeight * contentScale));
}

void PadWindow::setContentScale (float scale)
{
    if (! std::isfinite (scale))
        return;
    // Rounding to hundredths keeps repeated steps of 0.1 from drifting. At a limit the clamped
    // value equals the present one, so a further press resizes nothing and calls nobody.
    scale = juce::jlimit (minScale, maxScale, std::round (scale * 100.0f) / 100.0f);
    if (scale == contentScale)
        return;
    contentScale = scale;
    // contentScale is stored before setSize() and the callback comes last, so its receiver finds
    // both the scale and the size already changed.
    setSize (juce::roundToInt ((float) baseWidth * scale), juce::roundToInt ((float) baseHeight * scale));
    if (onScaleChanged != nullptr)
        onScaleChanged (scale);
}

void PadWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
}

void PadWindow::resized()
{
    auto r = getLocalBounds().reduced (6);
    auto header = r.removeFromTop (26);
    pinButton.setBounds (header.removeFromLeft (50));
    biggerButton.setBounds (header.removeFromRight (26));
    header.removeFromRight (4);
    smallerButton.setBounds (header.removeFromRight (26));
    r.removeFromTop (6);
    grid.setBounds (r);
}
