#include "control/ui/WebRemoteWindow.h"

#include "control/ui/QrView.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

namespace WebRemoteUi
{
namespace
{
// The box owns its QR view, which the framework's box leaves to its caller.
class WebRemoteBox : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;
    std::unique_ptr<QrView> qr;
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
    auto window = std::make_unique<WebRemoteBox> (tr ("Web Remote"), WebRemotePairing::messageText (remote, addresses),
                                                  juce::MessageBoxIconType::NoIcon);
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
