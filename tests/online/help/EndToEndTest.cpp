// A customer and a supporter in one process, each an OrvixLinkClient with its own
// library handle, on the scripted help service of fake_service.py with coturn on
// 127.0.0.1 as the relay. The supporter drives its "Remote support" window; the
// customer asks for help, allows the request and shares a window with a button:
// the canvas shows that window, a click on the canvas at the button's place
// presses the button, and End brings both sides to their ended state.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/help/Peer.h"
#include "online/OrvixLinkClient.h"
#include "online/ui/help/OrvixLinkSupportWindow.h"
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

/** The customer's shared window: a dark window with one bright button. */
struct SharedWindow : juce::Component
{
    SharedWindow()
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff08020));
        button.onClick = [this]
        { ++presses; };
        addAndMakeVisible (button);
        setSize (400, 300);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }
    ~SharedWindow() override { removeFromDesktop(); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff102040)); }
    void resized() override { button.setBounds (120, 110, 160, 80); }

    juce::TextButton button { "Press me" };
    int presses = 0;
};

/** The customer's half of a capture tick for one window: its picture as window 0 whenever the
    library can take one, and the helper's button events applied through the window's own peer. */
void customerTick (orvixlink* h, SharedWindow& window)
{
    if (orvixlink_help_can_send (h) == 1)
    {
        const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        orvixlink_help_surface s;
        std::memset (&s, 0, sizeof (s));
        s.width = image.getWidth();
        s.height = image.getHeight();
        s.pixels = data.getLinePointer (0);
        s.stride = data.lineStride;
        orvixlink_help_send_frame (h, &s, 1, 5);
    }
    orvixlink_help_input_event e;
    while (orvixlink_help_next_input (h, &e) == 1)
    {
        if (e.window == 0 && (e.kind == 2 || e.kind == 3) && std::isfinite (e.x) && std::isfinite (e.y))
            if (auto* peer = window.getPeer())
            {
                const juce::Point<float> at (std::clamp (e.x, 0.0f, 1.0f) * (float) window.getWidth(),
                                             std::clamp (e.y, 0.0f, 1.0f) * (float) window.getHeight());
                const auto mods = e.kind == 2 ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, 1.0f, 0.0f,
                                        juce::Time::currentTimeMillis());
            }
        orvixlink_help_input_applied (h, e.sequence);
    }
}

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

    // The customer asks for help and gets the code to read out.
    OrvixLinkHelp::Actions& help = customer.client;
    help.requestHelp();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return help.helpStatus().state == 2; },
                                     waitMs));
    const auto code = help.helpStatus().code;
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
                                     { return help.helpStatus().state == 3; },
                                     waitMs))
        << "the request reaches the customer";
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.headingText() == "Waiting for Customer"; },
                                     waitMs));

    // Allow: both sides connect; the customer shares its window.
    help.accept();
    SharedWindow shared;
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            customerTick (customer.client.handle(), shared);
            return help.helpStatus().state == 7 && content.pictureCanvas().isVisible();
        },
        waitMs));

    // The canvas shows the shared window: the button's middle is orange in the picture.
    auto& canvas = content.pictureCanvas();
    // A point of the button clear of its text.
    const juce::Point<float> onButton = shared.button.getBounds().toFloat().getRelativePoint (0.15f, 0.25f);
    juce::Point<float> onCanvas;
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            customerTick (customer.client.handle(), shared);
            const auto shot = paintCanvas (canvas);
            const auto m = canvas.mapping();
            onCanvas = (onButton - canvas.toRemote ({ 0.0f, 0.0f })) * m.scale;
            return shot.getBounds().contains (onCanvas.toInt()) && isOrange (shot.getPixelAt ((int) onCanvas.x, (int) onCanvas.y))
                   && ! isOrange (shot.getPixelAt ((int) onCanvas.x, (int) (onCanvas.y - 40.0f * m.scale)));
        },
        waitMs))
        << "the canvas shows the customer's window";

    // A click there presses the customer's button.
    canvas.mouseDown (canvasEvent (canvas, onCanvas, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    canvas.mouseUp (canvasEvent (canvas, onCanvas, {}));
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            customerTick (customer.client.handle(), shared);
            return shared.presses == 1;
        },
        waitMs))
        << "the click reaches the button";

    // End on the supporter's side brings both to their ended state.
    content.endSession().triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return help.helpStatus().state == 9 && content.headingText() == "Session ended"; },
                                     waitMs))
        << help.helpStatus().state << " " << content.headingText();
    EXPECT_EQ (help.helpStatus().reason, 2) << "the helper ended it";
    EXPECT_EQ (content.bodyText(), juce::String ("You ended the session. Nothing was changed outside Zantu Mix."));
    EXPECT_EQ (content.primary().getButtonText(), juce::String ("Back"));

    // Closing the window on the ended page returns the supporter to the code page.
    window.closeButtonPressed();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.codeEntry().isVisible(); },
                                     waitMs));
    EXPECT_EQ (shared.presses, 1);
}
