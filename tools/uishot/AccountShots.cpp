// Shots of the toolbar's account button, signed out and signed in, and of
// the account panel in its popup, signed out and signed in with devices,
// help and support offered.

#include "online/ui/rooms/AccountUi.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Placement;

AccountUi::Host signedOutHost()
{
    AccountUi::Host host;
    host.updateText = []
    { return tr ("Version ") + "2.5.4" + tr (" - up to date"); };
    return host;
}

AccountUi::Host signedInHost()
{
    AccountUi::Host host;
    host.isSignedIn = []
    { return true; };
    host.accountName = []
    { return juce::String ("Mixing Desk"); };
    host.accountLine = []
    { return juce::String ("@mixingdesk"); };
    host.onlineState = []
    { return 3; };
    host.roomName = []
    { return juce::String ("Friday Jam"); };
    host.updateText = []
    { return tr ("Update ") + "2.6.0" + tr (" available"); };
    host.devicesOnline = []
    { return 2; };
    host.getHelp = host.openSupport = host.signIn = host.openRooms = host.openDevices = [] {};
    host.canGiveSupport = []
    { return true; };
    return host;
}

/** The toolbar's end with the button signed out above and signed in below. */
class ButtonPair : public juce::Component
{
public:
    ButtonPair()
    {
        signedIn.host = signedInHost();
        signedOut.host = signedOutHost();
        for (auto* b : { &signedOut, &signedIn })
            addAndMakeVisible (*b);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (topbarBg)); }
    void resized() override
    {
        signedOut.setBounds (10, 8, 230, 24);
        signedIn.setBounds (10, 40, 230, 24);
    }

private:
    AccountUi::Button signedOut, signedIn;
};

/** The panel in its (unlaunched) popup; the hosts live as long as the program, as the button's do. */
std::unique_ptr<juce::Component> panelShot (AccountUi::Host& host)
{
    return GlassPopup::makeUnlaunched (std::make_unique<AccountUi::Panel> (host));
}

const uishot::Registration button ({ "account.button", { 250, 72 }, Placement::fill, []
                                     { return std::make_unique<ButtonPair>(); } });
const uishot::Registration signedOut ({ "account.panel-signed-out", { 380, 220 }, Placement::window, []
                                        {
                                            static auto host = signedOutHost();
                                            return panelShot (host);
                                        } });
const uishot::Registration signedIn ({ "account.panel-signed-in", { 380, 320 }, Placement::window, []
                                       {
                                           static auto host = signedInHost();
                                           return panelShot (host);
                                       } });
} // namespace
