#pragma once

// The donation request: a window of payment-method cards with one button,
// "I already donate". The start-up splash of the first start waits until it
// has been answered; the About box offers the same window. The cards are
// painted; each has an A11y::Proxy so a screen reader can read it.
// Message thread.

#include "ui/controls/A11yProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ZantuDonation
{
/** One card: its label (shown large, the accessible title), the label's
    colour, two lines of details (the second may be empty) and an optional QR
    code. */
struct PaymentMethod
{
    juce::String label;
    juce::Colour colour;
    juce::String line1;
    juce::String line2;
    juce::Image qrImage;
};

/** The methods built into the program, in display order. */
std::vector<PaymentMethod> builtInMethods();

/** The accessible description of a card: line1, ". " and line2 when there is
    one, and ". QR code shown." when it has a QR code. */
juce::String cardDescription (const PaymentMethod& method);

class Dialog : public juce::Component
{
public:
    static constexpr int width = 1000;
    static constexpr int cardWidth = 290;
    static constexpr int cardGap = 22;
    static constexpr int cardTop = 84;

    explicit Dialog (std::function<void()> onDone, std::vector<PaymentMethod> methods = builtInMethods());

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Left edge of card i: (width - 914) / 2 + 312 i. */
    static int cardX (int index);
    int cardHeight() const { return hasQr ? 410 : 150; }

    juce::TextButton doneButton;
    juce::OwnedArray<A11y::Proxy> proxies;

private:
    std::function<void()> onDone;
    std::vector<PaymentMethod> methods;
    bool hasQr = false;
};

/** The window that holds the dialog: titled "Donate", with the title bar's
    close button. Closing it is the answer "not now": onClose runs (the splash
    goes on without writing the marker, so the request comes back at the next
    start); without an onClose the window only hides. */
class Window : public juce::DocumentWindow
{
public:
    Window();
    void closeButtonPressed() override;

    std::function<void()> onClose;
};
} // namespace ZantuDonation
