/*
 * Builds and paints the donation cards and reports the user's answer through a callback. The
 * dialog settles its height from the methods it is given, then places an invisible-to-paint proxy
 * over each card for screen readers. Painting works out the same card positions again, so both
 * must keep using cardX and cardHeight. The dialog's button and the window's close button each
 * post their callback as a message and give it up on first use.
 */
#include "app/ZantuDonation.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace ZantuDonation
{
namespace
{
// Three cards with their gaps, whatever the number of methods.
constexpr int threeCardsWidth = 3 * Dialog::cardWidth + 2 * Dialog::cardGap;
} // namespace

// None of these has a QR image, so a dialog showing just them takes the low layout, 320 high.
std::vector<PaymentMethod> builtInMethods()
{
    // Example details: the program ships with placeholders that cannot reach anybody.
    return {
        { "BCA", juce::Colour (0xff1f6fd0), "Account: 000 000 0000 (example)", "Name: Zantu Mix Example Studio", {} },
        { "DANA", juce::Colour (0xff2a9df4), "Phone / ID: +62 000 0000 0000 (example)", {}, {} },
        { "PayPal", juce::Colour (0xff3b7bd8), "donate@zantumix.example", {}, {} },
    };
}

juce::String cardDescription (const PaymentMethod& method)
{
    auto text = method.line1;
    if (method.line2.isNotEmpty())
        text << ". " << method.line2;
    if (method.qrImage.isValid())
        text << ". QR code shown.";
    return text;
}

int Dialog::cardX (int index)
{
    // The cards start at 43, 355 and 667; the third ends at 957, which leaves 43 on the right too.
    return (width - threeCardsWidth) / 2 + (cardWidth + cardGap) * index;
}

Dialog::Dialog (std::function<void()> onDoneToUse, std::vector<PaymentMethod> methodsToUse)
    : onDone (std::move (onDoneToUse)), methods (std::move (methodsToUse))
{
    // One valid QR image makes all the cards tall. This has to be known before setSize and before
    // the proxies ask for cardHeight.
    for (auto& m : methods)
        hasQr = hasQr || m.qrImage.isValid();
    setSize (width, hasQr ? 600 : 320);
    setOpaque (true);

    doneButton.setButtonText ("I already donate");
    doneButton.onClick = [this]
    {
        // Posted, and only once: the callback deletes this dialog's window. A dialog
        // deleted first has nobody left to answer.
        if (onDone)
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Dialog> (this), done = std::exchange (onDone, {})]
                                             {
                                                 // The message owns the callback, so it stays alive
                                                 // while it deletes the dialog that held it.
                                                 if (safe != nullptr)
                                                     done(); });
    };
    addAndMakeVisible (doneButton);

    for (size_t i = 0; i < methods.size(); ++i)
    {
        auto* proxy = proxies.add (new A11y::Proxy (methods[i].label, cardDescription (methods[i]),
                                                    { juce::AccessibilityRole::staticText, {}, {}, {}, false }));
        // The proxy covers exactly the painted card; a change to the card's rectangle in paint
        // belongs here as well.
        proxy->setBounds (cardX ((int) i), cardTop, cardWidth, cardHeight());
        addAndMakeVisible (proxy);
    }
}

void Dialog::resized()
{
    // Keeps the button below the cards in both layouts: at height 320 it starts at 258 and the
    // cards end at 234, at 600 it starts at 538 and they end at 494.
    doneButton.setBounds (getWidth() / 2 - 100, getHeight() - 62, 200, 38);
}

void Dialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (bodyBg));

    g.setColour (juce::Colour (textBright));
    g.setFont (ZantuLook::font (30.0f, "Bold"));
    g.drawFittedText ("Support Zantu Mix Duvu Development", { 20, 24, w - 40, 40 }, juce::Justification::centred, 1, 1.0f);

    for (size_t i = 0; i < methods.size(); ++i)
    {
        const auto& m = methods[i];
        const int x = cardX ((int) i);
        const juce::Rectangle<float> card ((float) x, (float) cardTop, (float) cardWidth, (float) cardHeight());
        g.setColour (juce::Colour (sectionBg));
        g.fillRoundedRectangle (card, 10.0f);
        g.setColour (juce::Colour (separator));
        g.drawRoundedRectangle (card, 10.0f, 1.0f);

        // The method's own colour, moved no more than needed to read on the card in this theme.
        g.setColour (readableOn (m.colour, juce::Colour (sectionBg), captionTextContrast));
        g.setFont (ZantuLook::font (36.0f, "Bold"));
        g.drawText (m.label, x, 102, cardWidth, 46, juce::Justification::centred, true);

        g.setColour (juce::Colour (textNormal));
        g.setFont (ZantuLook::font (15.0f, "Semibold"));
        // 274 is the card's 290 less 8 on either side.
        g.drawText (m.line1, x + 8, 156, 274, 22, juce::Justification::centred, true);
        if (m.line2.isNotEmpty())
            g.drawText (m.line2, x + 8, 180, 274, 22, juce::Justification::centred, true);

        if (m.qrImage.isValid())
        {
            g.setColour (juce::Colours::white);
            // The white plate is centred in the card (40 + 210 + 40 = 290) and leaves a 6 pixel
            // margin around the 198 pixel image area.
            g.fillRoundedRectangle ((float) x + 40.0f, 224.0f, 210.0f, 210.0f, 6.0f);
            if (! g.getClipBounds().isEmpty())
            {
                // The smaller ratio keeps the proportions: a 400 x 300 image gets 0.495, becomes
                // 198 x 148.5 and is moved down 24.75 to sit in the middle.
                const float scale = std::min (198.0f / (float) m.qrImage.getWidth(), 198.0f / (float) m.qrImage.getHeight());
                const float iw = (float) m.qrImage.getWidth() * scale, ih = (float) m.qrImage.getHeight() * scale;
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                g.drawImage (m.qrImage, { (float) x + 46.0f + (198.0f - iw) / 2.0f, 230.0f + (198.0f - ih) / 2.0f, iw, ih });
            }
            g.setColour (juce::Colour (textDim));
            g.setFont (ZantuLook::font (12.0f, "Regular"));
            g.drawFittedText ("Scan the QR code or use the details above.", { x + 14, 450, 262, 32 }, juce::Justification::centred, 2);
        }
    }
}

Window::Window() : juce::DocumentWindow ("Donate", juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
}

// The exchange empties onClose, so a second close before the message arrives takes the else branch
// and just hides the window. If the window is deleted first, the posted call does nothing.
void Window::closeButtonPressed()
{
    // Posted, as the answer deletes this window.
    if (onClose)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Window> (this), close = std::exchange (onClose, {})]
                                         {
                                             if (safe != nullptr)
                                                 close(); });
    else
        setVisible (false);
}
} // namespace ZantuDonation
