// A customer and a supporter in one process, each an OrvixLinkClient with its own
// library handle, on the scripted help service of fake_service.py with coturn on
// 127.0.0.1 as the relay. The customer's side is the real controller with its help
// sheet and remote session on a small main window holding one button; the
// supporter's is the "Remote support" window. Get Help shows a code, the supporter
// joins with it, Allow connects, the canvas shows the main window, a click on the
// canvas at the button's place presses the button, and End brings both ended pages.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/help/Peer.h"
#include "online/OrvixLinkClient.h"
#include "online/ui/help/OrvixLinkHelpCustomer.h"
#include "online/ui/help/OrvixLinkSupportWindow.h"
#include "online/ui/help/RemoteSession.h"
#include "tests/net/FakeService.h"
#include "tests/net/ice/CoturnServer.h"
#include "tests/net/ice/IceTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using tamzo::orvixlink::fake::FakeService;
using namespace tamzo::orvixlink;

namespace
{
constexpr int waitMs = 30000;
const char* const helpCode = "441278";

int giveToken (void*, char* buffer, int)
{
    std::memcpy (buffer, "tok", 3);
    return 3;
}

/** Real peers on loopback only, so that nothing leaves the machine. */
help::LinkFactory loopbackPeers()
{
    return [] (const help::LinkRequest& wanted, help::Link::Callbacks callbacks) -> std::shared_ptr<help::Link>
    {
        return std::make_shared<help::Peer> (wanted.offerer ? help::Peer::Role::offerer : help::Peer::Role::answerer, wanted.servers,
                                             std::move (callbacks), 0, 0, wanted.localOnly, help::Peer::Interfaces::loopback);
    };
}

/** One side: a client owning a library handle of one help role, signed in to the service. */
struct Side
{
    Side (const std::string& address, int roles)
    {
        orvixlink_config c;
        std::memset (&c, 0, sizeof (c));
        c.size = sizeof (c);
        c.token = giveToken;
        c.serviceAddress = address.c_str();
        c.helpRoles = roles;
        auto* h = orvixlink_create (&c);
        h->help->linksForTesting = loopbackPeers();
        client.adopt (h);
    }

    bool signedIn()
    {
        return testkit::pumpUntil (
            [&]
            {
                orvixlink_event e;
                while (orvixlink_next_event (client.handle(), &e) == 1)
                    if (e.kind == ORVIXLINK_SERVICE_STATE && e.number == 4)
                        connected = true;
                return connected;
            },
            waitMs);
    }

    OrvixLinkClient client;
    bool connected = false;
};

/** The customer's main window: dark, with one bright button, clear of the supporter's
    window (which the capture shares too, being a window of the same program). */
struct MainWindow : juce::Component
{
    MainWindow()
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff08020));
        button.onClick = [this]
        { ++presses; };
        addAndMakeVisible (button);
        setBounds (20, 20, 400, 300);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }
    ~MainWindow() override { removeFromDesktop(); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff102040)); }
    void resized() override { button.setBounds (120, 110, 160, 80); }

    juce::TextButton button { "Press me" };
    int presses = 0;
};

json::Value iceList (const icetest::Coturn& turn)
{
    json::Value server = json::Value::makeObject();
    json::Value urls = json::Value::makeArray();
    urls.push ("turn:127.0.0.1:" + std::to_string (turn.port) + "?transport=udp");
    server["urls"] = std::move (urls);
    server["username"] = icetest::turnUser;
    server["credential"] = icetest::turnPassword;
    json::Value list = json::Value::makeArray();
    list.push (std::move (server));
    return list;
}

juce::MouseEvent canvasEvent (OrvixLinkSupport::Canvas& canvas, juce::Point<float> at, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &canvas, &canvas,
                             juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

juce::Image paintCanvas (OrvixLinkSupport::Canvas& canvas)
{
    juce::Image shot (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (shot);
    canvas.paint (g);
    return shot;
}

bool isOrange (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 90 && c.getGreen() < 170 && c.getBlue() < 80; }
} // namespace

TEST (SupportEndToEnd, JoinAllowClickTheSharedButtonAndEnd)
{
    struct RelayFilesGo
    {
        ~RelayFilesGo() { icetest::removeTestPki(); }
    } relayFilesGo; // after the relay has stopped
    // The relay's certificates point SSL_CERT_FILE at their own CA; the service's is the one
    // the clients must trust (the relay is plain UDP here).
    ASSERT_TRUE (tamzo::orvixlink::fake::useTestCa());
    const std::string serviceCa = std::getenv ("SSL_CERT_FILE");
    icetest::Coturn turn (false);
    ASSERT_TRUE (turn.ready);
    ::setenv ("SSL_CERT_FILE", serviceCa.c_str(), 1);
    FakeService service;
    ASSERT_TRUE (service.running());
    json::Value relay = json::Value::makeObject();
    relay["do"] = "helpRelay";
    relay["code"] = helpCode;
    relay["ice"] = iceList (turn);
    relay["limit"] = 3600;
    service.command (relay);
    ASSERT_FALSE (service.waitEvent ("done").isNull());

    Side customer (service.url(), 1), supporter (service.url(), 2);
    ASSERT_TRUE (customer.signedIn());
    ASSERT_TRUE (supporter.signedIn());

    // Get Help: the controller shows the code on its sheet.
    MainWindow mainWindow;
    RemoteSession session;
    session.customer = std::make_unique<OrvixLinkHelp::Customer> (customer.client, mainWindow);
    auto& controller = *session.customer;
    controller.tickHook = [&]
    { session.tick (customer.client, mainWindow); };
    controller.resetHook = [&]
    { session.reset(); };
    controller.userOpened = true;
    OrvixLinkHelp::Actions& help = customer.client;
    help.requestHelp();
    controller.startTimerHz (OrvixLinkHelp::Customer::timerHz);
    const auto sheetTitle = [&]
    { return controller.sheet != nullptr ? controller.sheet->title : juce::String(); };
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return controller.sheet != nullptr && controller.sheet->status.state == 2; },
                                     waitMs));
    EXPECT_EQ (sheetTitle(), juce::String ("Get help from Zantu Audio"));
    const auto code = controller.sheet->status.code;
    ASSERT_EQ (code, juce::String (helpCode));

    // The supporter types it into the window and connects.
    OrvixLinkSupport::Window window (supporter.client);
    auto& content = window.content();
    ASSERT_TRUE (content.codeEntry().isVisible());
    content.codeEntry().insertTextAtCaret (code);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.primary().isEnabled(); }));
    content.primary().triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return sheetTitle() == "Supporter wants to help"; },
                                     waitMs))
        << "the request reaches the customer's sheet: " << sheetTitle();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.headingText() == "Waiting for Customer"; },
                                     waitMs));

    // Allow: both sides connect and the sheet goes.
    ASSERT_EQ (controller.sheet->primaryButton.getButtonText(), juce::String ("Allow"));
    controller.sheet->primaryButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return help.helpStatus().state == 7 && content.pictureCanvas().isVisible() && controller.sheet == nullptr; },
                                     waitMs));

    // The canvas shows the main window: the button is orange in the picture.
    auto& canvas = content.pictureCanvas();
    const juce::Point<float> onButton = mainWindow.button.getBounds().toFloat().getRelativePoint (0.15f, 0.25f); // clear of its text
    juce::Point<float> onCanvas;
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            const auto shot = paintCanvas (canvas);
            const auto& shown = canvas.shownWindows();
            const auto main = std::find_if (shown.begin(), shown.end(), [] (const auto& w)
                                            { return w.id == 0; });
            if (main == shown.end() || main->width != mainWindow.getWidth())
                return false;
            const auto m = canvas.mapping();
            const juce::Point<float> remote ((float) main->x + onButton.x, (float) main->y + onButton.y);
            onCanvas = (remote - canvas.toRemote ({ 0.0f, 0.0f })) * m.scale;
            return shot.getBounds().contains (onCanvas.toInt()) && isOrange (shot.getPixelAt ((int) onCanvas.x, (int) onCanvas.y))
                   && ! isOrange (shot.getPixelAt ((int) onCanvas.x, (int) (onCanvas.y - 40.0f * m.scale)));
        },
        waitMs))
        << "the canvas shows the customer's main window";

    // A click there presses the customer's button, through its window's own peer.
    canvas.mouseDown (canvasEvent (canvas, onCanvas, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    canvas.mouseUp (canvasEvent (canvas, onCanvas, {}));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return mainWindow.presses == 1; },
                                     waitMs))
        << "the click reaches the button";

    // End on the supporter's side brings both ended pages.
    content.endSession().triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return sheetTitle() == "Supporter ended the session" && content.headingText() == "Session ended"; },
                                     waitMs))
        << sheetTitle() << " / " << content.headingText();
    EXPECT_EQ (content.bodyText(), juce::String ("You ended the session. Nothing was changed outside Zantu Mix."));
    EXPECT_EQ (content.primary().getButtonText(), juce::String ("Back"));

    // Closing the window on the ended page returns the supporter to the code page.
    window.closeButtonPressed();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.codeEntry().isVisible(); },
                                     waitMs));
    EXPECT_EQ (mainWindow.presses, 1);
    controller.stopTimer();
}
