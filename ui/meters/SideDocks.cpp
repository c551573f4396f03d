/*
 * Builds and lays out the docks beside the mixer: a rail of keys for the strip sections, a
 * right-hand column that stacks the panels it hosts, and the splitter's setup. A key press leaves
 * the rail through a callback, and the resulting state is read back through a query, so the keys
 * hold only what they last displayed. Fold and collapse handlers change their flag first and lay
 * out afterwards, because the layout reads those flags. Hosted panels are pointers that may be
 * null, and a null one gets no row.
 */
#include "ui/meters/SideDocks.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace SideDocks
{
namespace
{
constexpr int foldedRowHeight = 24;
}

void ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    auto r = getLocalBounds().toFloat().reduced (3.0f);
    g.setColour (juce::Colour (highlighted ? textBright : textDim));
    juce::Path arrow;
    if (shown)
        arrow.addTriangle (r.getX(), r.getY(), r.getRight(), r.getY(), r.getCentreX(), r.getBottom());
    else
        arrow.addTriangle (r.getRight(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getCentreY());
    g.fillPath (arrow);
}

StripRail::StripRail()
{
    setTitle (tr ("Strip sections"));
    setDescription (tr ("One box per strip section. Arrow down: shown. Arrow left: hidden. Click to show or hide the section in every strip."));
    foldKey.setTitle (tr ("Hide the strip sections bar"));
    foldKey.onClick = [this]
    { setCollapsed (! collapsed); };
    addAndMakeVisible (foldKey);
    // A key's position in the title list is the section index passed to onSectionKey and
    // sectionShownQuery, so reordering the titles changes which section each key acts on. Keys
    // start invisible, and rebuild shows them.
    for (int i = 0; i < sectionTitles().size(); ++i)
    {
        auto* key = sectionKeys.add (new ArrowButton (sectionTitles()[i]));
        key->setTitle (tr (sectionTitles()[i]));
        key->onClick = [this, i]
        {
            if (onSectionKey != nullptr)
                onSectionKey (i);
            // Reads the state back at once, so the arrow turns with the click.
            rebuild();
        };
        addChildComponent (key);
    }
    startTimerHz (10);
}

StripRail::~StripRail()
{
    stopTimer();
}

const juce::StringArray& StripRail::sectionTitles()
{
    static const juce::StringArray titles { "Input", "Preset", "Filter", "Insert", "Sends", "Latency",
                                            "Output", "Pan", "Icon", "Fader", "Control" };
    return titles;
}

// Rebuilds before calling onFoldChanged, so the listener finds the keys already in their new
// state. Passing the present state still calls the listener and announces it.
void StripRail::setCollapsed (bool shouldCollapse)
{
    collapsed = shouldCollapse;
    rebuild();
    if (onFoldChanged != nullptr)
        onFoldChanged();
    A11y::announce (collapsed ? tr ("Strip sections bar hidden") : tr ("Strip sections bar shown"), 50);
}

void StripRail::rebuild()
{
    bool changed = false;
    for (int i = 0; i < sectionKeys.size(); ++i)
    {
        auto* key = sectionKeys[i];
        const bool shown = sectionShownQuery == nullptr || sectionShownQuery (i);
        // Must run before the key is updated below, as it compares old with new. The last test is
        // true when visibility is out of step: on an open bar, a hidden key gives false == false,
        // so a layout follows.
        changed = changed || key->shown != shown || key->isVisible() == collapsed;
        key->shown = shown;
        key->setDescription (shown ? tr ("shown") : tr ("hidden"));
        key->setVisible (! collapsed);
    }
    foldKey.shown = ! collapsed;
    if (changed)
    {
        resized();
        repaint();
    }
}

void StripRail::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (sectionBg));
}

void StripRail::resized()
{
    auto r = getLocalBounds();
    foldKey.setBounds (r.removeFromTop (juce::jmin (r.getHeight(), 20)));
    // Keys that run out of height shrink to nothing: at 100 pixels the fold key takes 20, three
    // keys take 22 each, the fourth gets 14 and the rest 0.
    for (auto* key : sectionKeys)
        key->setBounds (r.removeFromTop (juce::jmin (r.getHeight(), 22)));
}

RightBar::RightBar()
{
    addChildComponent (playerPanel);
    compactPlayer.onFoldToggle = [this]
    {
        compactPlayer.folded = ! compactPlayer.folded;
        // Called directly because folding leaves the column's own bounds unchanged, so no resize
        // would arrive by itself.
        resized();
    };
    compactPlayer.onListFoldToggle = [this]
    {
        MediaCompact::listFolded = ! MediaCompact::listFolded;
        resized();
    };
}

bool RightBar::holdsPanel() const
{
    return (padsShown && padPanelSlot != nullptr) || playerPinned || ! meterPanels.empty() || pinnedVisualiser != nullptr
           || roomsDock != nullptr || pinnedVideo != nullptr;
}

void RightBar::showPanel (int index)
{
    static const char* const names[] = { "Media", "Sample Pads", "Orvix Link" };
    // The clamp also keeps the index into names valid, and listeners receive the clamped page.
    page = juce::jlimit (0, 2, index);
    resized();
    if (onPageChanged != nullptr)
        onPageChanged (page);
    A11y::announce (tr (names[page]));
}

void RightBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (sectionBg));
}

void RightBar::resized()
{
    struct Row
    {
        juce::Component* panel;
        bool folded;
    };
    std::vector<Row> rows;
    playerPanel.setVisible (playerPinned);
    if (playerPinned)
        rows.push_back ({ &playerPanel, compactPlayer.folded });
    if (padsShown && padPanelSlot != nullptr)
        rows.push_back ({ padPanelSlot, false });
    if (pinnedVideo != nullptr)
        rows.push_back ({ pinnedVideo, false });
    if (roomsDock != nullptr)
        rows.push_back ({ roomsDock, false });
    if (pinnedVisualiser != nullptr)
        rows.push_back ({ pinnedVisualiser, visualiserFolded });

    // Folded rows keep their heading; the open ones share the rest, the first two boundaries
    // at the split fractions of what is left.
    auto r = getLocalBounds();
    int open = 0;
    for (const auto& row : rows)
        open += row.folded ? 0 : 1;
    int free = r.getHeight();
    for (const auto& row : rows)
        free -= row.folded ? juce::jmin (free, foldedRowHeight) : 0;
    int placed = 0;
    // With 600 pixels, one folded row, three open ones and both splits at 0.5, free starts at 576
    // and the open rows get 288, 144 and 144. The last open row takes the whole remainder, so
    // rounding leaves no gap. From the second open row on, splits[1] is used.
    for (const auto& row : rows)
    {
        int h = 0;
        if (row.folded)
            h = foldedRowHeight;
        else if (--open == 0)
            h = free;
        else
            h = juce::roundToInt ((float) free * juce::jlimit (0.1f, 0.9f, splits[juce::jmin (placed++, 1)]));
        if (! row.folded)
            free -= h;
        row.panel->setVisible (true);
        row.panel->setBounds (r.removeFromTop (juce::jmin (r.getHeight(), h)));
    }
}

HSplitter::HSplitter()
{
    setTitle (tr ("Meter height"));
    setDescription (tr ("Drag up or down, or use the Up and Down arrow keys, to share the height between the panel and the meters"));
    setTooltip (tr ("Drag to share the height between the panel and the meters"));
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    // Focus comes by keyboard only, so a drag does not take it from the control in use.
    setMouseClickGrabsKeyboardFocus (false);
}

void HSplitter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (sectionBg));
}
} // namespace SideDocks
