// Shots of the pickers and panels: the channel icon sheet, the scene and
// preset picker, the sidechain filter panel and the icon picker.

#include "tools/uishot/UiShotRegistry.h"

#include "ui/controls/FilterScPanel.h"
#include "ui/controls/IconPicker.h"
#include "ui/controls/ScenePicker.h"
#include "ui/look/ChannelIconDrawables.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Placement;

/** Every channel icon at 40 px in iconGlyph, with its id and name below it. */
class IconSheet : public juce::Component
{
public:
    // The sheet is 18 * 72 + 2 * 8 = 1312 px wide. A cell's 68 px hold a 4 px gap, the 40 px icon,
    // another 4 px and 20 px of text, so a larger icon needs a higher cell.
    static constexpr int columns = 18;
    static constexpr int iconSize = 40;
    static constexpr int cellWidth = 72;
    static constexpr int cellHeight = 68;
    static constexpr int margin = 8;

    // Static, because the registration asks for the size before any sheet exists.
    static juce::Point<int> sheetSize()
    {
        // Rounds up so that a part-filled last row still counts: 18 icons give 1 row, 19 give (19
        // + 17) / 18 = 2.
        const auto rows = (numChannelIcons + columns - 1) / columns;
        return { columns * cellWidth + 2 * margin, rows * cellHeight + 2 * margin };
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (bodyBg));
        for (int id = 1; id <= numChannelIcons; ++id)
        {
            // Ids start at 1 and cells at 0, hence id - 1. Id 20 lands in column 1 of row 1, at x
            // = 8 + 72 = 80 and y = 8 + 68 = 76.
            const auto cell = juce::Rectangle<int> (margin + ((id - 1) % columns) * cellWidth,
                                                    margin + ((id - 1) / columns) * cellHeight, cellWidth, cellHeight);
            // Centring sets both axes; withY then moves the icon up to 4 px below the cell's top
            // to leave room for the name.
            const auto box = cell.withSizeKeepingCentre (iconSize, iconSize).withY (cell.getY() + 4).toFloat();
            drawChannelIcon (g, id, box, juce::Colour (iconGlyph));
            g.setColour (readableOn (juce::Colour (textDim), juce::Colour (bodyBg)));
            g.setFont (juce::Font (9.5f));
            // A long name may take two lines and be squeezed to 80 % of its width before it is
            // cut.
            g.drawFittedText (juce::String (id) + " " + channelIconName (id),
                              cell.withTrimmedTop (iconSize + 8).reduced (1, 0), juce::Justification::centredTop, 2, 0.8f);
        }
    }
};

/** The picker as it shows in its popup: a current fixed row, editable scenes, one locked, and
    the mouse over the grip of "Verse". */
std::unique_ptr<juce::Component> scenePickerShot()
{
    // Paints the popup's background around the holder with a 4 px margin. resized() uses the
    // holder unchecked, so it must be set before the first setSize().
    struct Shown : juce::Component
    {
        std::unique_ptr<ScenePicker::Holder> holder;
        void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::PopupMenu::backgroundColourId)); }
        void resized() override { holder->setTopLeftPosition (4, 4); }
    };
    auto rows = std::make_shared<std::vector<ScenePicker::Row>> (std::vector<ScenePicker::Row> {
        { tr ("Default"), 1, false, false, false, false },
        { "Soundcheck", 2, false, true, false, false },
        { "Opening act", 10, true, true, true, false },
        { "Verse", 11, false, true, true, true },
        { "Chorus", 12, false, true, true, false },
        { "Encore", 13, false, true, true, false } });
    ScenePicker::Host host;
    // The lambda shares ownership of the rows, which keeps them alive after this function returns;
    // each call hands out a copy.
    host.getRows = [rows]
    { return *rows; };
    host.onPick = [] (int) {};
    host.onDelete = [] (const juce::String&) {};
    host.onRename = [] (const juce::String&) {};
    host.onMove = [] (int, int) {};
    host.onLockToggle = [] (const juce::String&) {};
    host.itemNoun = "Scene";

    // A local that is gone by the time the shot is painted; it is there for makePresetPicker() to
    // open from.
    juce::Component anchor;
    anchor.setSize (180, 24);
    auto shown = std::make_unique<Shown>();
    shown->holder = ScenePicker::makePresetPicker (anchor, std::move (host));
    shown->addAndMakeVisible (*shown->holder);
    auto& panel = shown->holder->getPanel();
    // 6 px from the top, past three rows of 30 px and half of the next: y = 111, the middle of the
    // fourth row, "Verse".
    const auto y = 6 + 30 * 3 + 15;
    const auto now = juce::Time::getCurrentTime();
    // The move is handed straight to the panel in its own coordinates, 16 px from its right edge,
    // so the real pointer does not matter.
    panel.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { (float) panel.getWidth() - 16.0f, (float) y }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel, &panel, now, {}, now, 1, false));
    // The shot has no screen around the anchor: show every row.
    shown->holder->setSize (shown->holder->getWidth(), panel.getHeight());
    // Twice the 4 px margin that resized() leaves at the top left.
    shown->setSize (shown->holder->getWidth() + 8, shown->holder->getHeight() + 8);
    return shown;
}

const uishot::Registration scenePicker ({ "pickers.scene-picker", { 300, 220 }, Placement::window, scenePickerShot });

/** The panel on a glass panel background, following a kick drum: ten seconds of a level that
    pulses and the cutoff that rises with it. */
std::unique_ptr<juce::Component> sidechainPanelShot()
{
    FilterScSettings settings;
    // The id that the source options below give to "Kick".
    settings.source = 101;
    settings.amount = 60.0;
    settings.range = 2.5;
    settings.threshold = -30.0;
    settings.attack = 8.0;
    settings.release = 250.0;

    // Shared, so that copies of the lambda go on counting together. Time advances by 1/15 s per
    // call rather than by the clock, which makes the curve the same on every run.
    auto tick = std::make_shared<int> (0);
    auto live = [tick] (float& level, float& cutoff)
    {
        const auto t = (double) (*tick)++ / 15.0;
        // Runs from 0 to 1 twice a second, which is 120 BPM.
        const auto beat = std::fmod (t, 0.5) / 0.5;
        // Starts each beat near -42 + 36 = -6 and decays towards -42, with a slow sway of up to 3
        // either way.
        level = (float) (-42.0 + 36.0 * std::exp (-6.0 * beat) + 3.0 * std::sin (t * 1.7));
        // 0 up to a level of -30 and 1 from -18. The -30 here and the 2.5 and 0.6 below repeat the
        // threshold, range and amount in the settings; change them together. At full push the
        // cutoff is 120 * 2^1.5, about 339.
        const auto push = juce::jlimit (0.0, 1.0, (level + 30.0) / 12.0);
        cutoff = (float) (120.0 * std::pow (2.0, 2.5 * 0.6 * push));
    };
    auto panel = std::make_unique<FilterScPanel> (
        tr ("HPF") + tr (" SIDECHAIN - ") + "Bass", settings, [] (const FilterScSettings&) {},
        [] (int id)
        { return "Channel " + juce::String (id); },
        live);
    panel->setSourceOptions ({ { 101, "Kick", true }, { 102, "Snare", true }, { 103, "Bass", false }, { 104, "Keys", true } });
    // The same 120 that the lambda's cutoff starts from.
    panel->fallbackCutoff = 120.0f;
    // Fills the whole history at once instead of waiting for it to run in real time.
    for (int i = 0; i < FilterScPanel::historyLength; ++i)
        panel->sampleLive();

    struct Backed : juce::Component
    {
        std::unique_ptr<FilterScPanel> content;
        void paint (juce::Graphics& g) override { fillGlassPanel (g, getLocalBounds(), 7.0f); }
        void resized() override { content->setBounds (getLocalBounds()); }
    };
    auto backed = std::make_unique<Backed>();
    backed->content = std::move (panel);
    backed->addAndMakeVisible (*backed->content);
    backed->setSize (372, 430);
    return backed;
}

const uishot::Registration sidechainPanel ({ "pickers.sidechain-panel", { 372, 430 }, Placement::window, sidechainPanelShot });

/** The icon picker of a strip whose icon is the kick drum, with a few favourites and recent
    icons, the mouse over the microphone. Its side file is a temporary one, never the user's. */
std::unique_ptr<juce::Component> iconPickerShot()
{
    const auto config = uishot::makeShotHome ("uishot-icon-picker");
    // Has to come before the picker's lists are written. The settings file is closed next, so that
    // one already open under the old path is not used again.
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    IconPicker::closeSettingsFile();
    // Both lists are written before the picker is built, so that it can find them.
    IconPicker::writeIconList ("iconFavorites", { 1, 88, 201, 9, 219, 192 });
    IconPicker::writeIconList ("iconRecent", { 88, 5, 12, 114 });

    struct Shown : juce::Component
    {
        // The least a strip needs to give the picker: an icon id. It is a member of Shown because
        // the picker is built on it and must not outlive it.
        struct Strip : juce::Component, IconStripSide
        {
            int icon = 0;
            int iconId() const override { return icon; }
        } strip;
        std::unique_ptr<IconPicker> picker;
        juce::File folder;
        // The order matters: the picker goes first, then the settings file is closed, and only
        // then is the folder that holds it deleted.
        ~Shown() override
        {
            picker.reset();
            IconPicker::closeSettingsFile();
            folder.deleteRecursively();
        }
        void paint (juce::Graphics& g) override { fillGlassPanel (g, getLocalBounds(), 9.0f); }
        void resized() override { picker->setBounds (getLocalBounds()); }
    };
    auto shown = std::make_unique<Shown>();
    shown->folder = config;
    shown->strip.icon = 88;
    shown->picker = std::make_unique<IconPicker> (shown->strip, [] (int) {});
    shown->addAndMakeVisible (*shown->picker);
    shown->setSize (560, 440);
    auto& grid = shown->picker->getGrid();
    const auto now = juce::Time::getCurrentTime();
    // Read after setSize(), since the tile's place depends on the layout.
    const auto at = grid.tiles[0].bounds().getCentre().toFloat();
    grid.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &grid, &grid, now, at, now, 1, false));
    return shown;
}

const uishot::Registration iconPicker ({ "pickers.icon-picker", { 560, 440 }, Placement::window, iconPickerShot });

// The size follows from the icon count, so new icons add rows without a change here.
const uishot::Registration iconSheet ({ "pickers.icon-sheet", IconSheet::sheetSize(), Placement::fill, []
                                        { return std::make_unique<IconSheet>(); } });
} // namespace
