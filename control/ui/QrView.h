#pragma once

// Paints a QR Code symbol on white with a quiet zone of two modules, at the
// top left when the view is not square; blank white when the text did not fit.

#include "control/QrCode.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QrView : public juce::Component
{
public:
    explicit QrView (const std::optional<QrCode>& code);

    /** Shows another symbol (blank white for none). */
    void setCode (const std::optional<QrCode>& code);

    void paint (juce::Graphics& g) override;

    bool isValid() const noexcept { return valid; }
    int symbolSize() const noexcept { return size; }

private:
    std::vector<uint64_t> rows;
    int size = 0;
    bool valid = false;
};
