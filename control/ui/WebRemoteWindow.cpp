#include "control/ui/WebRemoteWindow.h"

#include "control/ui/QrView.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/Translation.h"

namespace WebRemoteUi
{
namespace
{
constexpr int bodyWidth = 440;
constexpr int pinBoxHeight = 54;
constexpr int gapAboveQr = 14;
constexpr int gapAboveButtons = 16;
constexpr float paragraphGap = 8.0f;

// What the box shows above its buttons: the message's paragraphs centred and wrapped at the
// body's width, the PIN on a box of its own below them, the last lines, and the QR code (a
// child) centred under them with room above the buttons.
class Body : public juce::Component
{
public:
    explicit Body (std::unique_ptr<QrView> code) : qr (std::move (code))
    {
        if (qr != nullptr)
            addAndMakeVisible (*qr);
        setSize (bodyWidth, 10);
    }

    /** Splits the message around its PIN line and sizes the body for it at its width; the
        bottom margin keeps the QR code clear of the buttons the box places under it. */
    void setMessage (const juce::String& message, int buttonRowHeight)
    {
        before.clear();
        pin.clear();
        after.clear();
        const auto pinPrefix = tr ("PIN: ");
        auto lines = juce::StringArray::fromLines (message);
        bool seenPin = false;
        for (const auto& line : lines)
        {
            if (! seenPin && line.startsWith (pinPrefix))
            {
                pin = line.fromFirstOccurrenceOf (pinPrefix, false, false).trim();
                seenPin = true;
                continue;
            }
            (seenPin ? after : before).add (line);
        }
        if (! seenPin)
            before = lines;
        setTitle (tr ("Web Remote"));
        setDescription (message);
        layoutText();
        // The box places its buttons at 95 % of its height: the margin makes up for that share.
        const int content = textHeight() + (qr != nullptr ? gapAboveQr + qr->getHeight() : 0);
        const auto titleFont = getLookAndFeel().getAlertWindowTitleFont();
        const double boxWithout = 16 + 24 + titleFont.getHeight() + 30 + buttonRowHeight + content;
        const int margin = (int) std::ceil ((gapAboveButtons - 30 + 0.05 * boxWithout) / 0.95) + 2;
        setSize (getWidth(), content + std::max (margin, 0));
    }

    void resized() override
    {
        layoutText();
        if (qr != nullptr)
            qr->setTopLeftPosition ((getWidth() - qr->getWidth()) / 2, textHeight() + gapAboveQr);
    }

    void parentHierarchyChanged() override { layoutText(); }

    void paint (juce::Graphics& g) override
    {
        const auto colour = textColour();
        const auto width = (float) getWidth();
        float y = 0.0f;
        top.draw (g, { 0.0f, y, width, top.getHeight() });
        y += top.getHeight();
        if (pin.isNotEmpty())
        {
            y += paragraphGap;
            const auto box = pinBox (y);
            g.setColour (colour.withAlpha (0.10f));
            g.fillRoundedRectangle (box, 6.0f);
            g.setColour (colour.withAlpha (0.45f));
            g.drawRoundedRectangle (box.reduced (0.5f), 6.0f, 1.0f);
            g.setColour (colour);
            g.setFont (messageFont().withHeight (messageFont().getHeight() * 0.85f));
            // The caption is the message's own "PIN: " without its colon ("PIN" alone is another
            // word in the table: the pin of a panel).
            g.drawText (tr ("PIN: ").trim().trimCharactersAtEnd (":"), box.withHeight (18.0f).translated (0.0f, 3.0f), juce::Justification::centred, false);
            g.setFont (messageFont().withHeight (messageFont().getHeight() * 1.7f).boldened().withExtraKerningFactor (0.12f));
            g.drawText (pin, box.withTrimmedTop (17.0f), juce::Justification::centred, false);
            y = box.getBottom() + paragraphGap;
        }
        bottom.draw (g, { 0.0f, y, width, bottom.getHeight() });
    }

    std::unique_ptr<QrView> qr;

private:
    juce::Font messageFont() { return getLookAndFeel().getAlertWindowMessageFont(); }

    /** The alert's text colour, made to read on the band of the alert's glass panel this body
        covers. */
    juce::Colour textColour() const
    {
        const auto colour = getLookAndFeel().findColour (juce::AlertWindow::textColourId);
        if (auto* alert = findParentComponentOfClass<juce::AlertWindow>())
            return readableOnGlassIn (colour, bodyTextContrast, alert->getLocalBounds(), alert->getLocalArea (this, getLocalBounds()));
        return colour;
    }

    juce::Rectangle<float> pinBox (float y) const
    {
        const float w = std::min ((float) getWidth(), 200.0f);
        return { ((float) getWidth() - w) * 0.5f, y, w, (float) pinBoxHeight };
    }

    void layoutOne (juce::TextLayout& layout, const juce::StringArray& lines)
    {
        juce::AttributedString text;
        text.append (lines.joinIntoString ("\n").trim(), messageFont(), textColour());
        text.setJustification (juce::Justification::centredTop);
        text.setWordWrap (juce::AttributedString::byWord);
        layout.createLayout (text, (float) getWidth());
    }

    void layoutText()
    {
        layoutOne (top, before);
        layoutOne (bottom, after);
    }

    int textHeight() const
    {
        float h = top.getHeight();
        if (pin.isNotEmpty())
            h += paragraphGap + (float) pinBoxHeight + paragraphGap;
        return (int) std::ceil (h + bottom.getHeight());
    }

    juce::StringArray before, after;
    juce::String pin;
    juce::TextLayout top, bottom;
};

// The box owns its body and QR view, which the framework's box leaves to its caller, and follows
// the server while it is open. The remote outlives the box (the main window owns both and closes
// the box first); `alive` guards the last timer tick all the same.
class WebRemoteBox : public juce::AlertWindow, private juce::Timer
{
public:
    WebRemoteBox (WebRemote& r, const juce::StringArray& a)
        : juce::AlertWindow (tr ("Web Remote"), {}, juce::MessageBoxIconType::NoIcon), remote (r), alive (r.alive), addresses (a)
    {
        shownText = WebRemotePairing::messageText (r, a);
        startTimer (refreshIntervalMs);
    }

    /** Adds the body once the buttons are in: it is as wide as the box will be (the box puts a
        custom component at a tenth of its width), so it sits centred. */
    void addBody (std::unique_ptr<QrView> code)
    {
        int buttonsWidth = 40, buttonHeight = 28;
        for (auto* child : getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
            {
                buttonsWidth += 16 + b->getWidth();
                buttonHeight = b->getHeight();
            }
        body = std::make_unique<Body> (std::move (code));
        body->setSize (std::max (bodyWidth, (int) std::ceil (buttonsWidth * 0.8) + 1), 10);
        buttonRowHeight = buttonHeight;
        body->setMessage (shownText, buttonRowHeight);
        addCustomComponent (body.get());
    }

    QrView* qr() const { return body != nullptr ? body->qr.get() : nullptr; }
    juce::String shownText;

private:
    void timerCallback() override
    {
        if (! alive->load())
        {
            stopTimer();
            return;
        }
        // A dismissed box is on its way out: its Close has ended the code, and none is made anew.
        if (! isCurrentlyModal())
            return;
        const auto text = WebRemotePairing::messageText (remote, addresses);
        if (text != shownText)
        {
            shownText = text;
            if (body != nullptr)
            {
                body->setMessage (text, buttonRowHeight);
                body->repaint();
                lookAndFeelChanged(); // lays the box out again around the body's new height
            }
        }
        if (qr() == nullptr)
            return;
        bool spent = false;
        {
            const juce::ScopedLock sl (remote.lock);
            spent = remote.pairCode.isEmpty() || (int32_t) (remote.pairCodeExpiry - remote.clock()) <= 0;
        }
        // A phone signed in with the shown code, or it ran out: the next phone gets a new one.
        if (spent && WebRemotePairing::showsCode (remote, addresses))
        {
            const auto address = WebRemotePairing::startPairing (remote, addresses[0]);
            qr()->setCode (address.isNotEmpty() ? encodeQr (address) : std::optional<QrCode>());
        }
    }

    WebRemote& remote;
    std::shared_ptr<std::atomic<bool>> alive;
    juce::StringArray addresses;
    std::unique_ptr<Body> body;
    int buttonRowHeight = 28;
};
} // namespace

std::unique_ptr<juce::AlertWindow> build (WebRemote& remote, const juce::StringArray& addresses)
{
    const bool withCode = WebRemotePairing::showsCode (remote, addresses);
    bool enabled = false;
    {
        const juce::ScopedLock sl (remote.lock);
        enabled = remote.enabled;
    }
    auto window = std::make_unique<WebRemoteBox> (remote, addresses);
    window->addButton (tr ("Close"), WebRemotePairing::closeResult, juce::KeyPress (juce::KeyPress::escapeKey));
    const auto address = withCode ? WebRemotePairing::startPairing (remote, addresses[0]) : juce::String();
    if (withCode && address.isEmpty())
        window->addTextBlock (tr ("No pairing code could be made: sign in with the PIN."));
    std::unique_ptr<QrView> qr;
    if (address.isNotEmpty())
    {
        qr = std::make_unique<QrView> (encodeQr (address));
        qr->setSize (qrSide, qrSide);
        qr->setTitle (tr ("QR code"));
        qr->setDescription (tr ("Scan it with the camera of the phone to open the Controller and sign in. It works for two minutes, once."));
        window->addButton (tr ("New code"), WebRemotePairing::newCodeResult);
    }
    window->addButton (enabled ? tr ("Turn off") : tr ("Turn on"), WebRemotePairing::toggleResult);
    window->addButton (tr ("New PIN"), WebRemotePairing::newPinResult);
    window->addButton (tr ("Forget phones"), WebRemotePairing::forgetResult);
    window->addBody (std::move (qr));
    return window;
}

QrView* qrOf (const juce::AlertWindow& box)
{
    auto* ours = dynamic_cast<const WebRemoteBox*> (&box);
    return ours != nullptr ? ours->qr() : nullptr;
}

juce::String shownMessage (const juce::AlertWindow& box)
{
    auto* ours = dynamic_cast<const WebRemoteBox*> (&box);
    return ours != nullptr ? ours->shownText : juce::String();
}

juce::AlertWindow* show (WebRemote& remote, const juce::StringArray& addresses, std::function<void (int)> onResult)
{
    auto* window = build (remote, addresses).release();
    DialogUtil::placeNearMouseSoon (*window);
    // Over the program's windows that stay on top, which would otherwise cover it.
    WindowFront::liftOverOnTopWindows (*window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
                                                                        {
                                                                            if (onResult != nullptr)
                                                                                onResult (result); }),
                             true);
    return window;
}
} // namespace WebRemoteUi
