#include "ui/strip/sections/OutputSection.h"

#include "ui/strip/sections/ControlIds.h"

#include "engine/core/RoutingIds.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/sections/SectionPaint.h"

#include <algorithm>

namespace
{
using Rect = juce::Rectangle<int>;
using namespace SectionPaint;
} // namespace

OutputSection::OutputSection (Host& hostIn) : host (hostIn)
{
    setInterceptsMouseClicks (false, true);
    // The strip's choosers are narrow: this one keeps its text close to its edges and sets a text
    // too wide for it a size smaller (the look's "compact" chooser).
    outputBox.setComponentID (ControlIds::output);
    outputBox.getProperties().set ("compact", true);
    outputBox.getProperties().set ("recessed", true);
    addAndMakeVisible (outputBox);
}

void OutputSection::wireControls()
{
    outputBox.onChange = [this]
    {
        host.repaintStrip();
        const bool option = Mods::option (juce::ModifierKeys::getCurrentModifiers());
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<OutputSection> (this), option]
                                         {
                                             if (auto* s = self.getComponent())
                                                 s->host.applyRoutingToSelection (1, 0, option); });
    };
    outputBox.openHook = [this]
    {
        host.showOutputMenu();
        return true;
    };
    outputBox.contextHook = [this] (const juce::MouseEvent&)
    { return host.showOutputRenameMenu(); };
}

std::unique_ptr<juce::AccessibilityHandler> OutputSection::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

char OutputSection::outputBadge() const
{
    const auto id = outputBox.getSelectedId();
    if (id == RoutingIds::noOutput)
        return 0;
    if ((id >= 6 && id <= 9) || (id >= 3005 && id <= 3999))
        return 'M';
    return 'S';
}

void OutputSection::layOut (Rect area, int stripW)
{
    // Laid out in the band's own coordinates. The component reaches on to the strip's right edge,
    // as the input band's does: the renderer keeps a shape's right edge short of a clip's right
    // edge by a shade, so a panel edge on the component's own edge would come out lighter than
    // the strip draws it.
    bandArea = area.withZeroOrigin();
    setBounds (area.isEmpty() ? area : area.withRight (std::max (stripW, area.getRight())));
    const auto cap = captionOf (bandArea);
    outputBox.setBounds (box (4, cap + 2, innerWidth (bandArea), std::min (std::max (bandArea.getHeight() - 4, 0) - cap, 20)));
    outputBox.setVisible (present (bandArea));
}

juce::Rectangle<int> OutputSection::outputBadgeArea() const
{
    const auto outputArea = bandArea + getPosition();
    if (! present (outputArea) || outputBadge() == 0)
        return {};
    return { outputArea.getRight() - 15, outputArea.getY() + 1, 12, 12 };
}

void OutputSection::paint (juce::Graphics& g)
{
    // Drawn from the strip's origin, in the strip's coordinates: a shape at fractional
    // coordinates rounds to the same pixels only from the same numbers.
    g.setOrigin (-getPosition());
    const auto outputArea = bandArea + getPosition();
    sectionPanel (g, outputArea, host.outputCaption());
    if (const auto r = outputBadgeArea(); ! r.isEmpty())
        if (const auto badge = outputBadge(); badge != 0)
        {
            g.setColour (juce::Colour (sectionBg));
            g.fillRoundedRectangle (r.toFloat(), 2.0f);
            // An 8 px letter shows lighter than its colour (its strokes are mostly edge), so it
            // aims a little above the caption rule on the badge's fill.
            g.setColour (readableOn (juce::Colour (badge == 'M' ? monoOrange : accentBlue), juce::Colour (sectionBg), bodyTextContrast + 0.5));
            g.setFont (boldFont (8.0f));
            g.drawFittedText (juce::String::charToString (badge), r, juce::Justification::centred, 1);
        }
}
