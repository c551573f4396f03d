/*
 * Draws the processor load as a bar and a percentage with the dropout count below, and opens a
 * detail window when clicked. Painting reads shownLoad and shownXruns, and the load is limited
 * before it reaches the bar, its colour or the text. The owner must supply getSnapshot, or a click
 * opens nothing. The meter owns at most one window and remembers whether its details were shown,
 * so the next one opens the same way.
 */
#include "ui/meters/CpuMeter.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/CpuPanel.h"

#include <cmath>

namespace
{
// A load that is infinite or not a number shows as 0, not as full; a plain limit would let the
// latter through.
float clampedLoad (float load)
{
    return std::isfinite (load) ? juce::jlimit (0.0f, 1.0f, load) : 0.0f;
}

juce::Colour brighter (juce::Colour c, float divisor)
{
    // Shrinks the gap to full brightness instead of scaling the value, so it can't pass 255. With
    // a divisor of 1.2, 155 has a gap of 100, which becomes 83.3 and gives 171.
    const auto up = [divisor] (juce::uint8 v)
    { return (juce::uint8) (255.0f - (255.0f - (float) v) / divisor); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

juce::Colour darker (juce::Colour c)
{
    const auto down = [] (juce::uint8 v)
    { return (juce::uint8) ((float) v * 0.8f); };
    return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), c.getAlpha());
}
} // namespace

CpuMeter::CpuMeter()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

CpuMeter::~CpuMeter()
{
    // Closes the window while the meter's other members still exist.
    window.reset();
}

juce::Colour CpuMeter::loadColour (float load)
{
    // The limits belong to the higher step: 0.6 is already yellow and 0.85 already red.
    return juce::Colour (load < 0.6f ? meterGreen : (load < 0.85f ? soloYellow : muteRed));
}

// A load above zero shows at least 1.5 pixels. With 30 to fill, 0.5 gives 15, while 0.02 would
// give 0.6 and is raised to 1.5.
float CpuMeter::fillHeight (float load, float innerHeight)
{
    const float l = clampedLoad (load);
    return std::max (innerHeight * l, l > 0.0f ? 1.5f : 0.0f);
}

void CpuMeter::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> face (0.5f, 0.5f, (float) std::max (0, w - 1), (float) std::max (0, h - 1));
    g.setColour (juce::Colour (topbarBg));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (face, 4.0f, 1.0f);

    const float wellH = (float) std::max (0, h - 1) - 8.0f;
    g.setColour (juce::Colour (0x8c000000u));
    g.fillRoundedRectangle ({ 6.0f, 4.5f, 10.0f, wellH }, 2.0f);

    const float load = clampedLoad (shownLoad);
    // The fill keeps 1 pixel inside the well at top and bottom. At a height of 40 the well is 31
    // high, inner is 29 and bottom is 34.5, so a load of 0.5 fills from y = 20.
    const float inner = wellH - 2.0f, bottom = wellH + 3.5f;
    const float fill = fillHeight (load, inner);
    if (fill > 0.0f)
    {
        const auto c = loadColour (load);
        // The gradient spans the filled part alone, so its bright end stays at the top of the bar
        // at each load.
        g.setGradientFill (juce::ColourGradient (brighter (c, 1.2f), 0.0f, bottom - fill, darker (c), 0.0f, bottom, false));
        g.fillRoundedRectangle ({ 7.0f, bottom - fill, 8.0f, fill }, 1.5f);
    }
    g.setColour (juce::Colour (0x2effffffu));
    // The quarter marks are drawn after the fill, so they stay visible across it.
    for (const float share : { 0.25f, 0.5f, 0.75f })
        g.fillRect (juce::Rectangle<float> (7.0f, bottom - share * inner, 8.0f, 1.0f));

    g.setFont (ZantuLook::font (13.0f, "Bold"));
    g.setColour (juce::Colour (textNormal));
    g.drawText (juce::String (juce::roundToInt (load * 100.0f)) + "%", juce::Rectangle<int> (22, 2, w - 26, h / 2), juce::Justification::centredLeft, false);
    g.setFont (ZantuLook::font (10.0f, "Regular"));
    // Well above the rule: the 10 px letters' thin strokes show much less than their ink.
    g.setColour (readableOn (juce::Colour (shownXruns > 0 ? muteRed : textDim), juce::Colour (topbarBg), bodyTextContrast + 0.6));
    g.drawText ("XR " + juce::String (shownXruns), juce::Rectangle<int> (22, h / 2 - 1, w - 26, h / 2 - 2), juce::Justification::centredLeft, true);
}

void CpuMeter::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu click doesn't open the panel.
    if (! e.mods.isPopupMenu())
        openPanel();
}

void CpuMeter::openPanel()
{
    if (getSnapshot == nullptr)
        return;
    // A second click brings the open window forward instead of making another.
    if (window != nullptr)
    {
        window->toFront (true);
        return;
    }
    // The panel reports back through a weak reference, so a call that comes after the meter is
    // gone does nothing.
    auto panel = std::make_unique<CpuPanel> (getSnapshot, onReset, detailsShown, [weak = juce::WeakReference<CpuMeter> (this)] (bool shown)
                                             {
                                                 if (auto* meter = weak.get())
                                                 {
                                                     meter->detailsShown = shown;
                                                     if (meter->onDetailsChanged != nullptr)
                                                         meter->onDetailsChanged (shown);
                                                 } });
    auto next = std::make_unique<CpuWindow> (std::move (panel));
    // The queued message may run after the meter has been deleted, so it holds a weak reference
    // and checks it before closing the window.
    next->onClose = [weak = juce::WeakReference<CpuMeter> (this)]
    {
        // The window is not deleted inside its own close button: the next turn of the loop does it.
        juce::MessageManager::callAsync ([weak]
                                         {
                                             if (auto* meter = weak.get())
                                                 meter->window.reset(); });
    };
    window = std::move (next);
    window->setVisible (true);
    window->toFront (true);
    const auto at = getScreenPosition();
    // Centres the window under the meter with a gap of 8 pixels. A meter at y = 10 and 40 high
    // with a window 300 high gives a centre of 208, so the window's top is at 58.
    window->setCentrePosition (at.x + getWidth() / 2, at.y + getHeight() + 8 + window->getHeight() / 2);
}

std::unique_ptr<juce::AccessibilityHandler> CpuMeter::createAccessibilityHandler()
{
    // Assistive technology sees a button, and its press action takes the same path as a mouse
    // click.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button,
                                                         juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
                                                                                                 { openPanel(); }));
}
