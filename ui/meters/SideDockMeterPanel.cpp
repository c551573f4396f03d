// SideDocks::MeterPanel: the right column's panel of one pinned Meter Suite.
// The panel stores nothing of its own: where it sits and whether it is pinned
// are the effect's parameters, and the column creates and destroys panels from
// its poll. Every action asks the compact view for the effect again, so a
// suite destroyed under an open menu is never written to.

#include "ui/meters/SideDocks.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterPaint.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripHost.h"

namespace SideDocks
{
namespace
{
// headingReserve is the width of the two keys, 2 * 22, which lie over the right end of the
// heading; change it together with keyWidth.
constexpr int keyWidth = 22, headingReserve = 44, compactInset = 4, compactMinHeight = 40;
// Starts at 1 because a popup menu reports 0 when it is dismissed.
enum MenuItem
{
    underPlayer = 1,
    underPads,
    openOrFold,
    unpinItem
};
} // namespace

// The name of the first shown strip whose channel has this suite among its effects. The suite is
// compared by address and never read; the name is empty for null or when no shown strip holds it.
juce::String channelHolding (const MeterSuiteEffect* suite)
{
    if (suite == nullptr)
        return {};
    for (auto* strip : StripHost::current().shownStrips())
        if (strip != nullptr)
            for (const auto& slot : strip->channel().effects())
                if (slot.get() == suite)
                    return strip->channel().identity().name;
    return {};
}

MeterPanel::MeterPanel (MeterSuiteEffect* suite)
{
    heading.rightReserve = headingReserve;
    heading.setTooltip (tr ("Click: fold or open. Right-click: put it under the Player or the Sample Pads, unpin."));
    heading.setDescription (tr ("expanded"));
    heading.onClick = [this]
    { toggleFold(); };
    heading.onMenu = [this]
    { showMenu(); };

    moveKey.setTitle (tr ("Move the meter"));
    moveKey.setTooltip (tr ("Put this meter under the Player or under the Sample Pads"));
    moveKey.onClick = [this]
    { showMenu(); };
    unpinKey.setTitle (tr ("Unpin the meter"));
    unpinKey.setTooltip (tr ("Unpin this Meter Suite from the sidebar"));
    unpinKey.onClick = [this]
    { unpin(); };

    compact.effect = suite;
    refreshBackdrop();
    // The keys are added after the heading, which spans the full width, so they lie in front of it
    // and get the clicks on its right end.
    addAndMakeVisible (heading);
    addAndMakeVisible (compact);
    addAndMakeVisible (moveKey);
    addAndMakeVisible (unpinKey);
}

MeterPanel::~MeterPanel()
{
    // From here on the weak references handed to open menus give null, so a choice made after the
    // panel is gone does nothing. Clearing first keeps them from reaching a half-destroyed panel.
    masterReference.clear();
}

void MeterPanel::toggleFold()
{
    // The flag changes first because refreshHeading picks its caption and value from it, and
    // onLayoutChanged runs last, when the panel's state is complete.
    collapsed = ! collapsed;
    heading.folded = collapsed;
    heading.setDescription (collapsed ? tr ("collapsed") : tr ("expanded"));
    A11y::announce (tr ("Meter Suite") + (collapsed ? tr (" collapsed") : tr (" expanded")), A11y::defaultPriority);
    refreshHeading();
    heading.repaint();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

juce::PopupMenu MeterPanel::buildMenu (MeterSuiteEffect& suite) const
{
    const bool player = suite.getParam (MeterSuiteMenus::sidebarPanel) > 0.5f;
    juce::PopupMenu menu;
    menu.addItem (underPlayer, tr ("Pin under Media Player"), true, player);
    menu.addItem (underPads, tr ("Pin under Sample Pads"), true, ! player);
    menu.addSeparator();
    menu.addItem (openOrFold, collapsed ? tr ("Open") : tr ("Fold"));
    menu.addItem (unpinItem, tr ("Unpin"));
    return menu;
}

void MeterPanel::showMenu()
{
    auto* suite = compact.pinnedEffect();
    if (suite == nullptr)
        return;
    auto menu = buildMenu (*suite);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The column may delete this panel while the menu is open, so the callback holds a weak
    // reference and not a bare this.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moveKey).withStandardItemHeight (30),
                        [weak = juce::WeakReference<MeterPanel> (this)] (int result)
                        {
                            if (auto* panel = weak.get())
                                panel->applyMenuResult (result);
                        });
}

void MeterPanel::applyMenuResult (int result)
{
    auto* suite = compact.pinnedEffect();
    if (suite == nullptr || result == 0)
        return;
    switch (result)
    {
        case underPlayer:
        case underPads:
        {
            // Stored as 1 for the Player and 0 for the Sample Pads; buildMenu reads it back with a
            // threshold of 0.5 to place the tick.
            const bool player = result == underPlayer;
            suite->setParamClamped (MeterSuiteMenus::sidebarPanel, player ? 1.0f : 0.0f);
            A11y::announce (player ? tr ("Meter moved under the Player") : tr ("Meter moved under the Sample Pads"), A11y::defaultPriority);
            if (onLayoutChanged != nullptr)
                onLayoutChanged();
            break;
        }
        case openOrFold:
            // Goes through the heading's own click handler, so the menu and a click on the heading
            // fold in the same way.
            if (heading.onClick != nullptr)
                heading.onClick();
            break;
        case unpinItem:
            unpin();
            break;
        default:
            break;
    }
}

void MeterPanel::unpin()
{
    auto* suite = compact.pinnedEffect();
    if (suite == nullptr)
        return;
    suite->setParamClamped (MeterSuiteMenus::pinToSidebar, 0.0f);
    A11y::announce (tr ("Meter Suite unpinned"), A11y::defaultPriority);
}

// Composes the heading from the fold state, the channel name and, while folded, the short-term
// loudness that stands in for the hidden view. On a channel named Drums an open panel reads "Hide
// Meter Suite - Drums".
void MeterPanel::refreshHeading()
{
    auto* suite = compact.pinnedEffect();
    const auto channel = channelHolding (suite);
    auto caption = collapsed ? tr ("Show Meter Suite") : tr ("Hide Meter Suite");
    if (channel.isNotEmpty())
        caption << " - " << channel;
    juce::String value;
    if (suite != nullptr && collapsed)
        value = MeterPaint::loudnessText (suite->shortTermLufs.load (std::memory_order_relaxed)) + " LUFS";
    // Repeated calls with the same texts stop here and cost no repaint.
    if (caption == heading.caption && value == heading.valueText)
        return;
    heading.caption = caption;
    heading.valueText = value;
    heading.setTitle (caption);
    heading.repaint();
}

// Draws the glass once and keeps it until its size or look changes; both paint and the compact
// view's backdrop take their pixels from it. The reference is to the member, so a later call may
// replace the picture behind it.
const juce::Image& MeterPanel::glassPicture()
{
    const auto bounds = getLocalBounds();
    if (bounds.isEmpty())
    {
        glass = {};
        return glass;
    }
    // What the picture was drawn from: the size and every look variable the glass reads.
    const std::array<juce::int64, 4> key { ((juce::int64) bounds.getWidth() << 32) | (juce::int64) bounds.getHeight(),
                                           ((juce::int64) stripAreaBg << 32) | (juce::int64) sectionBg,
                                           ((juce::int64) panelDepth << 32) | (juce::int64) panelGradient, (juce::int64) panelTexture };
    if (! glass.isValid() || key != glassKey)
    {
        // Each entry packs two values into its halves, so a panel resized from 220 by 300 to 220
        // by 301 differs in the low half of the first entry and is redrawn.
        glassKey = key;
        // Created cleared, so pixels that fillGlassPanel leaves alone, such as those outside the
        // rounded corners, stay transparent.
        glass = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics p (glass);
        fillGlassPanel (p, bounds, 5.0f);
    }
    return glass;
}

void MeterPanel::refreshBackdrop()
{
    // The glass is opaque inside its rounded outline when the section colour is; the view sits
    // well inside that outline.
    if (! juce::Colour (sectionBg).isOpaque())
    {
        compact.setBackdrop (nullptr);
        return;
    }
    compact.setBackdrop ([this] (juce::Rectangle<int> area)
                         {
                             const auto& picture = glassPicture();
                             // The view asks in its own coordinates. If it sits at (4, 28), its
                             // area (10, 0, 50, 20) becomes (14, 28, 50, 20) in the panel. An area
                             // that sticks out of the picture gets a null image, because clipping
                             // would return one smaller than the size the view was promised.
                             const auto inPanel = area + compact.getPosition();
                             return picture.getBounds().contains (inPanel) ? picture.getClippedImage (inPanel) : juce::Image(); });
}

void MeterPanel::lookAndFeelChanged()
{
    juce::Component::lookAndFeelChanged();
    // Only a change between opaque and translucent needs a new backdrop. Other look changes reach
    // the view through glassPicture, whose key then no longer matches.
    if (juce::Colour (sectionBg).isOpaque() != compact.isOpaque())
        refreshBackdrop();
}

void MeterPanel::paint (juce::Graphics& g)
{
    const auto& picture = glassPicture();
    // Only the clipped part: a whole image would be clipped line by line.
    const auto area = getLocalBounds().getIntersection (g.getClipBounds());
    if (! picture.isValid() || area.isEmpty())
        return;
    // drawImageAt uses the context's current opacity, so it is set to full first.
    g.setOpacity (1.0f);
    g.drawImageAt (picture.getClippedImage (area), area.getX(), area.getY());
}

void MeterPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int h = juce::jmin (H, headingHeight);
    heading.setBounds (0, 0, W, h);
    const int u = juce::jmin (W, keyWidth);
    unpinKey.setBounds (W - u, 0, u, h);
    // In a narrow panel the unpin key takes its width first and the move key gets the rest: at W =
    // 30 they are 22 and 8 wide, and no width goes negative.
    const int m = juce::jmin (W - u, keyWidth);
    moveKey.setBounds (W - u - m, 0, m, h);
    // The view needs more than 40 pixels below the heading. With 41 it shows 33 high after the two
    // insets; with 40 it is hidden and keeps its old bounds.
    const bool showCompact = ! collapsed && H - h > compactMinHeight;
    compact.setVisible (showCompact);
    if (showCompact)
        compact.setBounds (compactInset, h + compactInset, juce::jmax (W - 2 * compactInset, 0), juce::jmax (H - h - 2 * compactInset, 0));
}
} // namespace SideDocks
