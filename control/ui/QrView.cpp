/*
 * Keeps a copy of the symbol's rows and paints its dark modules as black squares on white.
 */
#include "control/ui/QrView.h"

#include <cmath>

QrView::QrView (const std::optional<QrCode>& code)
{
    setCode (code);
}

void QrView::setCode (const std::optional<QrCode>& code)
{
    rows = code.has_value() ? code->modules : std::vector<uint64_t>();
    size = code.has_value() ? code->size : 0;
    valid = code.has_value();
    repaint();
}

void QrView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
    if (! valid || size <= 0)
        return;
    g.setColour (juce::Colour (0xff000000));
    // Four extra modules make the two-module margin on each side: 21 modules in 100 pixels give 4
    // pixels each. Rounding the side up avoids white seams when the division is uneven.
    const double m = (double) juce::jmin (getWidth(), getHeight()) / (double) (size + 4);
    const int side = (int) std::ceil (m);
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            if (((rows[(size_t) i] >> j) & 1u) != 0)
                g.fillRect ((int) std::floor ((j + 2) * m), (int) std::floor ((i + 2) * m), side, side);
}
