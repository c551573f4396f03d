// Shots of the splash, the About box's credits and the donation window.

#include "app/ZantuDonation.h"
#include "app/ZantuSplash.h"
#include "tools/uishot/UiShotRegistry.h"

namespace
{
using uishot::Placement;

// Splash times are read from this clock; the credits shot holds it 1.7 s in, two names whole.
juce::uint32 shotNowMs = 100000;

std::unique_ptr<juce::Component> splashShot (bool about, bool donation)
{
    ZantuSplash::soundAllowed() = false;
    ZantuSplash::clock() = []
    { return shotNowMs; };
    auto splash = std::make_unique<ZantuSplash> ([] {}, about, [] {}, nullptr, donation);
    splash->setVisible (false); // drawn into the picture only
    return splash;
}

std::unique_ptr<juce::Component> creditsShot()
{
    auto splash = splashShot (true, false);
    auto* s = static_cast<ZantuSplash*> (splash.get());
    shotNowMs += 5000;
    s->tick(); // the credits page begins
    shotNowMs += 1700;
    return splash;
}

const uishot::Registration splash ({ "shell.splash", { 700, 640 }, Placement::window, []
                                     { return splashShot (false, false); } });
const uishot::Registration splashDonation ({ "shell.splash-donation", { 700, 690 }, Placement::window, []
                                             { return splashShot (false, true); } });
const uishot::Registration aboutCredits ({ "shell.about-credits", { 700, 690 }, Placement::window, creditsShot });
const uishot::Registration donation ({ "shell.donation", { 1000, 320 }, Placement::fill, []
                                       { return std::make_unique<ZantuDonation::Dialog> ([] {}); } });
} // namespace
