// The web remote window's layout with the QR code showing: the code centred in
// the box and clear of the buttons, and the body wide enough that the longest
// instruction stays on one line.

#include "control/ui/WebRemoteWindow.h"
#include "control/WebRemote.h"
#include "control/ui/QrView.h"

#include <gtest/gtest.h>

namespace
{
TEST (WebRemoteWindowLayout, theCodeIsCentredClearOfTheButtonsAndTheLinesKeepTheirLength)
{
    WebRemote remote;
    remote.settingsFileOverride = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("webremote-layout", ".json");
    remote.bindAddress = "127.0.0.1";
    remote.pin = "424242";
    remote.enabled = true;
    remote.port = 0;
    remote.start();
    const juce::StringArray addresses { "http://192.168.1.23:8787/", "http://10.0.0.5:8787/" };
    auto box = WebRemoteUi::build (remote, addresses);
    ASSERT_NE (box, nullptr);
    auto* qr = WebRemoteUi::qrOf (*box);
    ASSERT_NE (qr, nullptr);

    const auto code = box->getLocalArea (qr, qr->getLocalBounds());
    EXPECT_NEAR (code.getCentreX(), box->getWidth() / 2, 2) << code.toString() << " in a box " << box->getWidth() << " wide";
    int buttons = 0;
    for (auto* child : box->getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button == nullptr)
            continue;
        ++buttons;
        EXPECT_GE (button->getY() - code.getBottom(), 10) << button->getButtonText() << " at " << button->getY() << ", the code ends at " << code.getBottom();
    }

    EXPECT_EQ (buttons, 5);

    // The longest instruction fits the body's width, so it is not broken after a few words.
    auto* body = qr->getParentComponent();
    ASSERT_NE (body, nullptr);
    const auto font = box->getLookAndFeel().getAlertWindowMessageFont();
    EXPECT_LE (font.getStringWidthFloat ("Open this address in the browser of the phone (the same Wi-Fi):"), (float) body->getWidth());
    EXPECT_LE (font.getStringWidthFloat ("Or scan the QR code with the phone (it works for 2 minutes, once)."), (float) body->getWidth());
    EXPECT_TRUE (WebRemoteUi::shownMessage (*box).contains ("PIN: 424242"));
    box.reset();
    remote.stop();
    remote.settingsFileOverride.deleteFile();
}
} // namespace
