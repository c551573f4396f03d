#include "tools/uishot/UiShotRegistry.h"

#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/EffectVisuals.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ProgressSweepClock.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace uishot
{
namespace
{
// Filled by the static registrations of the shot files before main runs.
std::vector<Shot>& registry()
{
    static std::vector<Shot> shots;
    return shots;
}
} // namespace

void registerShot (Shot shot)
{
    auto& shots = registry();
    const auto same = std::find_if (shots.begin(), shots.end(), [&shot] (const Shot& s)
                                    { return s.name == shot.name; });
    if (same != shots.end())
        *same = std::move (shot);
    else
        shots.push_back (std::move (shot));
}

std::vector<Shot> allShots()
{
    auto shots = registry();
    std::sort (shots.begin(), shots.end(), [] (const Shot& a, const Shot& b)
               { return a.name < b.name; });
    return shots;
}

const Shot* findShot (const juce::String& name)
{
    const auto& shots = registry();
    const auto found = std::find_if (shots.begin(), shots.end(), [&name] (const Shot& s)
                                     { return s.name == name; });
    return found != shots.end() ? &*found : nullptr;
}

Board::Board (int columnsIn, int cellHeightIn, int gapIn)
    : columns (std::max (columnsIn, 1)), cellHeight (cellHeightIn), gap (gapIn)
{
}

void Board::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    g.setColour (readableOn (juce::Colour (textDim), juce::Colour (bodyBg)));
    g.setFont (ZantuLook::font (10.0f, "Semibold"));
    for (const auto& cell : cells)
    {
        const auto b = cell.component->getBounds();
        g.drawText (cell.caption, b.getX(), b.getY() - captionHeight, b.getWidth(), captionHeight - 2, juce::Justification::bottomLeft, true);
    }
}

void Board::resized()
{
    const auto cellWidth = (getWidth() - gap * (columns + 1)) / columns;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto column = (int) i % columns;
        const auto row = (int) i / columns;
        const auto x = gap + column * (cellWidth + gap);
        const auto y = gap + captionHeight + row * (cellHeight + captionHeight + gap);
        cells[i].component->setBounds (x, y, cellWidth, cellHeight);
    }
}
} // namespace uishot

double uishot::shotClockMs()
{
    return 1250.0;
}

void uishot::prepareShotProcess()
{
    installDedicatedEffectEditors();
    setEffectVisualClock (shotClockMs);
    setProgressSweepClock (shotClockMs);
}
