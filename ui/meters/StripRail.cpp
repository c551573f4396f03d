// SideDocks::StripRail: the strip sections bar. Each key sits level with its
// section in the reference strip (a hidden section's key takes a small box at
// the next free place); a 10 Hz poll (its own timer, or its owner's tick)
// follows the strips as they scroll or change, moving keys only when a bound
// changed.

#include "ui/meters/ShownOnScreen.h"
#include "ui/meters/SideDocks.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace SideDocks
{
namespace
{
constexpr juce::uint32 railWindowAgeMs = 250;
// The toggle covers h - 24 to h - 2 and keys must end by h - 28, which leaves four pixels between
// them.
constexpr int toggleHeight = 22, toggleFromBottom = 24, keysEndAboveBottom = 28;
constexpr int firstKeyY = 2, keyGap = 2, minKeyHeight = 10, hiddenKeyHeight = 14;
} // namespace

StripRail::StripRail()
{
    setTitle (tr ("Strip sections"));
    setDescription (tr ("One box per strip section. Arrow down: shown. Arrow left: hidden. Click to show or hide the section in every strip."));
    toggle.setTitle (tr ("Hide the strip sections bar"));
    toggle.onClick = [this]
    { setCollapsed (! collapsed); };
    addAndMakeVisible (toggle);
    // numKeys must match the title list and the size of sectionShown, since rebuild uses one index
    // for all of them.
    for (int i = 0; i < numKeys; ++i)
    {
        auto* key = keys.add (new ArrowButton (sectionTitles()[i]));
        key->setTitle (tr (sectionTitles()[i]));
        key->onClick = [this, i]
        {
            // The shown state is shared by the strips, not held by the rail, so the key flips it
            // there and rebuilds at once instead of waiting for the next poll.
            StripView::setSectionShown (i, ! StripView::sectionShown[(size_t) i]);
            rebuild (true);
        };
        addChildComponent (key);
    }
    lastRects.assign ((size_t) numKeys, {});
    startTimerHz (pollHz);
}

StripRail::~StripRail()
{
    stopTimer();
    for (int i = keys.size(); --i >= 0;)
        keys.remove (i);
}

const juce::StringArray& StripRail::sectionTitles()
{
    static const juce::StringArray titles { "Input", "Preset", "Filter", "Insert", "Sends", "Latency",
                                            "Output", "Pan", "Icon", "Fader", "Control" };
    return titles;
}

void StripRail::setCollapsed (bool state)
{
    // Keeps a repeated call from announcing the bar or calling the owner again.
    if (state == collapsed)
        return;
    collapsed = state;
    rebuild (true);
    if (onCollapsedChanged != nullptr)
        onCollapsedChanged();
    A11y::announce (collapsed ? tr ("Strip sections bar hidden") : tr ("Strip sections bar shown"), A11y::defaultPriority);
}

void StripRail::poll()
{
    // A minimised window is seen within a few polls: asking the window system on every one
    // would be a round trip ten times a second.
    if (ShownOnScreen::isShowing (*this, railWindowAgeMs))
        rebuild (false);
}

void StripRail::rebuild (bool force)
{
    const int w = getWidth(), h = getHeight();
    // Packs everything the texts depend on into one number: bit 0 is the fold, bits 1 to 11 the
    // sections, and the language starts at bit 40. An open bar showing only sections 0 and 2 gives
    // 2 + 8 = 10 in the low bits.
    juce::int64 labelKey = ((juce::int64) uiLanguage.load() << 40) | (collapsed ? 1 : 0);
    for (int i = 0; i < numKeys; ++i)
        labelKey |= (juce::int64) (StripView::sectionShown[(size_t) i] ? 1 : 0) << (i + 1);
    const bool labelsDue = force || labelKey != lastLabelKey;
    lastLabelKey = labelKey;
    if (labelsDue)
    {
        toggle.direction = collapsed ? ArrowButton::right : ArrowButton::left;
        toggle.setTooltip (collapsed ? tr ("Show the strip sections bar") : tr ("Hide the strip sections bar"));
        toggle.repaint();
    }
    toggle.setBounds (0, h - toggleFromBottom, w, toggleHeight);

    std::vector<juce::Rectangle<int>> rects ((size_t) numKeys);
    // Without a strip, or while collapsed, the rectangles stay empty and the last loop hides the
    // keys.
    auto* strip = collapsed || referenceStrip == nullptr ? nullptr : referenceStrip();
    const bool aligned = strip != nullptr;
    if (aligned)
    {
        // y is the next free place, so keys never overlap whatever the strip reports.
        int y = firstKeyY;
        for (const int s : StripView::sectionOrder())
        {
            if (s < 0 || s >= numKeys)
                continue;
            const auto area = strip->sectionArea (s);
            if (StripView::sectionShown[(size_t) s] && area.getWidth() > 0 && area.getHeight() > 0)
            {
                const int top = getLocalPoint (strip, area.getPosition()).y;
                // A section starting above the free place is pushed down to it. With y = 2, a
                // section from -30 to 10 gets a key from 2 to 12, the minimum height, and the next
                // key may start at 14.
                const int y0 = juce::jmax (top, y);
                const int bottom = juce::jmax (y0 + minKeyHeight, top + area.getHeight());
                rects[(size_t) s] = { 1, y0, w - 2, bottom - y0 };
                y = bottom + keyGap;
            }
            else
            {
                rects[(size_t) s] = { 1, y, w - 2, hiddenKeyHeight };
                y += hiddenKeyHeight + keyGap;
            }
        }
    }
    const bool changed = force || rects != lastRects;
    lastRects = rects;

    for (int i = 0; i < numKeys; ++i)
    {
        auto* key = keys[i];
        const bool shown = StripView::sectionShown[(size_t) i];
        const int direction = shown ? ArrowButton::down : ArrowButton::left;
        // Runs before the skip below, because a section can change state without its key moving.
        // Comparing first keeps an unchanged poll from repainting.
        if (key->direction != direction || key->dim != ! shown)
        {
            key->direction = direction;
            key->dim = ! shown;
            key->repaint();
        }
        if (labelsDue)
        {
            key->setTooltip (tr (sectionTitles()[i]) + (shown ? tr (": shown. Click to hide.") : tr (": hidden. Click to show.")));
            key->setDescription (shown ? tr ("shown") : tr ("hidden"));
        }
        if (! changed)
            continue;
        const auto& r = rects[(size_t) i];
        // A key that would reach into the toggle's space is hidden, not shortened: at a height of
        // 400 it must end by 372. A section absent from sectionOrder has an empty rectangle and is
        // hidden too.
        const bool visible = ! collapsed && aligned && ! r.isEmpty() && r.getY() >= 0 && r.getBottom() <= h - keysEndAboveBottom;
        key->setVisible (visible);
        if (visible)
            key->setBounds (r);
    }
}
} // namespace SideDocks
