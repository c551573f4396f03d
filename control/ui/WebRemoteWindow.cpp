#include "control/ui/WebRemoteWindow.h"

#include "control/ui/QrView.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

namespace WebRemoteUi
{
namespace
{
// The box owns its QR view, which the framework's box leaves to its caller, and follows the
// server while it is open. The remote outlives the box (the main window owns both and closes the
// box first); `alive` guards the last timer tick all the same.
class WebRemoteBox : public juce::AlertWindow, private juce::Timer
{
public:
    WebRemoteBox (WebRemote& r, const juce::StringArray& a)
        : juce::AlertWindow (tr ("Web Remote"), WebRemotePairing::messageText (r, a), juce::MessageBoxIconType::NoIcon), remote (r), alive (r.alive),
          addresses (a)
    {
        shownText = WebRemotePairing::messageText (r, a);
        startTimer (refreshIntervalMs);
    }

    std::unique_ptr<QrView> qr;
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
            setMessage (text);
        }
        if (qr == nullptr)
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
            qr->setCode (address.isNotEmpty() ? encodeQr (address) : std::optional<QrCode>());
        }
    }

    WebRemote& remote;
    std::shared_ptr<std::atomic<bool>> alive;
    juce::StringArray addresses;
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
    if (address.isNotEmpty())
    {
        window->qr = std::make_unique<QrView> (encodeQr (address));
        window->qr->setSize (qrSide, qrSide);
        window->qr->setTitle (tr ("QR code"));
        window->qr->setDescription (tr ("Scan it with the camera of the phone to open the Controller and sign in. It works for two minutes, once."));
        window->addCustomComponent (window->qr.get());
        window->addButton (tr ("New code"), WebRemotePairing::newCodeResult);
    }
    window->addButton (enabled ? tr ("Turn off") : tr ("Turn on"), WebRemotePairing::toggleResult);
    window->addButton (tr ("New PIN"), WebRemotePairing::newPinResult);
    window->addButton (tr ("Forget phones"), WebRemotePairing::forgetResult);
    return window;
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
    window->enterModalState (true, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
                                                                        {
                                                                            if (onResult != nullptr)
                                                                                onResult (result); }),
                             true);
    return window;
}
} // namespace WebRemoteUi
