// Where the pad panel puts its children and what it paints behind them. Rows
// are cut into slices from their remaining width, left or right; a slice is
// never wider than what remains, so a narrow panel gives zero widths.

#include "pads/ui/PadPanel.h"

#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int headerHeight = 44, headerInset = 10, headerControlTop = 9;
constexpr int bankTop = 43, bankHeight = 26, bankGap = 6, gridX = 8, gridY = 74, cellPitchX = 180, cellPitchY = 116,
              cellWidth = 172, cellHeight = 108;
constexpr int editorFolded = 62, editorShown = 214;
constexpr int headerBand = 36;
// The hint line sits in the band between the grid's last row and the editor, across the
// whole width: the header has no room left for a sentence.
constexpr int hintInset = 4;
// The editor's bottom row: the key field beside its label, the record source box and Reset Window.
constexpr int keyLabelWidth = 28, keyButtonMinWidth = 44, sourceBoxWidth = 150, sourceBoxMinWidth = 100, resetWindowWidth = 104;

class Row
{
public:
    Row (int x, int width, int rowTop, int rowHeight) : top (rowTop), height (std::max (rowHeight, 0)), left (x), right (x + std::max (width, 0)) {}

    juce::Rectangle<int> takeLeft (int n)
    {
        const int w = std::clamp (n, 0, right - left);
        juce::Rectangle<int> slice (left, top, w, height);
        left += w;
        return slice;
    }

    juce::Rectangle<int> takeRight (int n)
    {
        const int w = std::clamp (n, 0, right - left);
        right -= w;
        return { right, top, w, height };
    }

    void gap (int n) { left += std::clamp (n, 0, right - left); }
    void gapRight (int n) { right -= std::clamp (n, 0, right - left); }
    juce::Rectangle<int> rest() const { return { left, top, right - left, height }; }

    /** Exactly w x h, centred on the slice horizontally and on the row vertically. */
    juce::Rectangle<int> centred (juce::Rectangle<int> slice, int w, int h) const
    {
        return { slice.getX() + (slice.getWidth() - w) / 2, top + (height - h) / 2, w, h };
    }

    const int top, height;

private:
    int left, right;
};

juce::Rectangle<int> withRows (juce::Rectangle<int> slice, int y, int h)
{
    return { slice.getX(), y, slice.getWidth(), std::max (h, 0) };
}

struct EditorGeometry
{
    int depth, top;
};

/** Gives a label its theme colour, moved no more than needed to read on the band of the glass
    panel it lies on (Titanium's sheen near a panel's top leaves its dim text short of it). */
void keepReadableOnPanel (juce::Label& label, juce::Rectangle<int> panel)
{
    const auto stored = label.getProperties()[PadPanel::themeTextColour];
    if (! stored.isInt64() && ! stored.isInt())
        return;
    const juce::Colour colour ((juce::uint32) (juce::int64) stored);
    const auto bounds = label.getBounds();
    const auto next = panel.contains (bounds.getCentre()) ? readableOnGlassIn (colour, bodyTextContrast, panel, bounds) : colour;
    if (label.findColour (juce::Label::textColourId) != next)
        label.setColour (juce::Label::textColourId, next);
}

/** A key's width: at least minWidth, and its word in the key font with 8 pixels at each side. */
int keyWidthFor (const juce::TextButton& key, int minWidth)
{
    return std::max (minWidth, juce::roundToInt (std::ceil (ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (key.getButtonText()))) + 16);
}

EditorGeometry editorGeometry (int height, bool folded)
{
    const int depth = std::min (folded ? editorFolded : editorShown, std::max (height, 0));
    return { depth, height - depth };
}
} // namespace

void PadPanel::resized()
{
    const int W = getWidth(), H = getHeight();

    // Header.
    Row header (headerInset, std::max (0, W - 2 * headerInset), 0, std::min (H, headerHeight));
    const int controlHeight = std::max (header.height - 2 * headerControlTop, 0);
    const auto top9 = [&] (juce::Rectangle<int> slice)
    { return withRows (slice, headerControlTop, controlHeight); };
    titleLabel.setBounds ({});
    masterLabel.setBounds ({});
    moreButton.setBounds (header.centred (header.takeRight (30), 30, 28));
    pinButton.setBounds (header.centred (header.takeRight (30), 30, 28));
    listingButton.setBounds (header.centred (header.takeRight (30), 30, 28));
    header.gapRight (10);
    masterValueLabel.setBounds (header.takeRight (56));
    masterKnob.setBounds (header.centred (header.takeRight (26), 22, 22));
    header.gapRight (10);
    redoButton.setBounds (header.centred (header.takeRight (30), 30, 28));
    undoButton.setBounds (header.centred (header.takeRight (30), 30, 28));
    header.gapRight (6);
    stopAllButton.setBounds (header.centred (header.takeLeft (30), 30, 28));
    header.gap (4);
    velocityButton.setBounds (top9 (header.takeLeft (44)));
    header.gap (4);
    normalizeButton.setBounds (top9 (header.takeLeft (50)));
    header.gap (14);
    midiInLabel.setBounds (header.takeLeft (46));
    midiPortBox.setBounds (top9 (header.takeLeft (112)));
    header.gap (8);
    channelLabel.setBounds (header.takeLeft (22));
    midiChannelBox.setBounds (top9 (header.takeLeft (52)));

    // Banks.
    Row banks (gridX, W - 2 * gridX, bankTop, bankHeight);
    const int t = (W - 34) / 4;
    for (int k = 0; k < 3; ++k)
    {
        bankButtons[k].setBounds (banks.takeLeft (t));
        banks.gap (bankGap);
    }
    bankButtons[3].setBounds (banks.rest());

    // Cells: the four banks share the same places.
    for (int i = 0; i < SamplePads::numPads; ++i)
        cells[(size_t) i]->setBounds (gridX + cellPitchX * (i % 4), gridY + cellPitchY * ((i / 4) % 4), cellWidth, cellHeight);

    // Editor.
    const auto [E, T] = editorGeometry (H, waveFolded);
    const int C = std::max (0, W - 16), D = std::max (0, E - 8);

    const int hintTop = gridY + 3 * cellPitchY + cellHeight;
    hintLabel.setBounds (gridX + hintInset, hintTop, std::max (0, C - 2 * hintInset), std::max (0, T - hintTop));
    const int r = std::min (D, 26), q = std::min (D - r, 28), P = D - r - q;

    Row first (gridX, C, T + 4, r);
    foldArrow.setBounds (first.centred (first.takeLeft (22), 22, 22));
    padTitleLabel.setBounds (first.takeLeft (200));
    // The keys take the width their words need (the Indonesian "Ganti Nama" is wider than
    // "Rename"); the sample's figures take what is left between the title and Choke.
    clearButton.setBounds (first.takeRight (keyWidthFor (clearButton, 60)));
    first.gapRight (6);
    playButton.setBounds (first.takeRight (keyWidthFor (playButton, 60)));
    first.gapRight (6);
    renameButton.setBounds (first.takeRight (keyWidthFor (renameButton, 70)));
    first.gapRight (8);
    chokeBox.setBounds (withRows (first.takeRight (70), T + 6, r - 4));
    chokeLabel.setBounds (first.takeRight (juce::roundToInt (std::ceil (chokeLabel.getFont().getStringWidthFloat (chokeLabel.getText()))) + 12));
    sampleInfoLabel.setBounds (first.rest());

    waveEdit.setBounds (gridX, T + r + 4, C, std::max (P - 6, 0));

    const int Y = T + r + 4 + P;
    Row bottom (gridX, C, Y, q);
    const auto field = [&] (juce::Rectangle<int> slice)
    { return withRows (slice, Y + 2, q - 4); };
    noteLabel.setBounds (bottom.takeLeft (66));
    noteEditor.setBounds (field (bottom.takeLeft (44)));
    bottom.gap (6);
    ccLabel.setBounds (bottom.takeLeft (24));
    ccEditor.setBounds (field (bottom.takeLeft (44)));
    bottom.gap (8);
    learnButton.setBounds (field (bottom.takeLeft (56)));
    bottom.gap (10);
    keyLabel.setBounds (bottom.takeLeft (keyLabelWidth));
    // Wide enough for "Press key" too, so that starting a learn does not move the row.
    const int keyWidth = std::max (keyWidthFor (keyButton, keyButtonMinWidth),
                                   juce::roundToInt (std::ceil (ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (tr ("Press key")))) + 16);
    keyButton.setBounds (field (bottom.takeLeft (keyWidth)));
    bottom.gap (10);
    recTimeLabel.setBounds (bottom.takeRight (56));
    recButton.setBounds (bottom.takeRight (56));
    bottom.gapRight (6);
    // The source box gives up what the key button needs, down to sourceBoxMinWidth.
    const int sourceWidth = std::clamp (bottom.rest().getWidth() - 12 - resetWindowWidth, sourceBoxMinWidth, sourceBoxWidth);
    recordSourceBox.setBounds (field (bottom.takeRight (sourceWidth)));
    bottom.gapRight (12);
    resetWindowButton.setBounds (field (bottom.takeRight (resetWindowWidth)));

    const juce::Rectangle<int> editorPanel (3, T + 2, std::max (W - 6, 0), std::max (E - 4, 0));
    for (auto* label : { &padTitleLabel, &sampleInfoLabel, &chokeLabel, &noteLabel, &ccLabel, &keyLabel, &recTimeLabel })
        keepReadableOnPanel (*label, editorPanel);
}

void PadPanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (stripAreaBg));
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, 0, W, headerBand);
    if (W > 0)
    {
        g.setColour (juce::Colour (sectionBorder));
        g.fillRect (0, headerBand, W, 1);
    }
    fillGlassPanel (g, { 3, 38, std::max (W - 6, 0), 31 }, 7.0f);
    const auto [E, T] = editorGeometry (H, waveFolded);
    fillGlassPanel (g, { 3, T + 2, std::max (W - 6, 0), std::max (E - 4, 0) }, 7.0f);
}
