// Shots of the pickers and panels: the channel icon sheet, the scene and
// preset picker, the sidechain filter panel and the icon picker.

#include "tools/uishot/UiShotRegistry.h"

#include "ui/look/ChannelIconDrawables.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/LookVariables.h"

namespace
{
using uishot::Placement;

/** Every channel icon at 40 px in iconGlyph, with its id and name below it. */
class IconSheet : public juce::Component
{
public:
    static constexpr int columns = 18;
    static constexpr int iconSize = 40;
    static constexpr int cellWidth = 72;
    static constexpr int cellHeight = 68;
    static constexpr int margin = 8;

    static juce::Point<int> sheetSize()
    {
        const auto rows = (numChannelIcons + columns - 1) / columns;
        return { columns * cellWidth + 2 * margin, rows * cellHeight + 2 * margin };
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (bodyBg));
        for (int id = 1; id <= numChannelIcons; ++id)
        {
            const auto cell = juce::Rectangle<int> (margin + ((id - 1) % columns) * cellWidth,
                                                    margin + ((id - 1) / columns) * cellHeight, cellWidth, cellHeight);
            const auto box = cell.withSizeKeepingCentre (iconSize, iconSize).withY (cell.getY() + 4).toFloat();
            drawChannelIcon (g, id, box, juce::Colour (iconGlyph));
            g.setColour (juce::Colour (textDim));
            g.setFont (juce::Font (9.5f));
            g.drawFittedText (juce::String (id) + " " + channelIconName (id),
                              cell.withTrimmedTop (iconSize + 8).reduced (1, 0), juce::Justification::centredTop, 2, 0.8f);
        }
    }
};

const uishot::Registration iconSheet ({ "pickers.icon-sheet", IconSheet::sheetSize(), Placement::fill, []
                                        { return std::make_unique<IconSheet>(); } });
} // namespace
