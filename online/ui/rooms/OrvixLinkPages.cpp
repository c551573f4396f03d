// The cards that do not depend on rooms: the message page (signed out, or the
// service not connected), the account footer and the account's other devices.

#include "online/ui/rooms/OrvixLinkPanel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace OrvixLinkUi
{
namespace
{
constexpr int signInButtonWidth = 160;
constexpr int centredTop = juce::Justification::horizontallyCentred | juce::Justification::top;
} // namespace

// The caller gives the main text, while the notice and the sign-in progress are read from the
// current state. An empty notice adds no words.
void Panel::buildMessage (const juce::String& text, bool withSignIn)
{
    const auto& state = actions.state();
    auto* card = addCard ({}, {});
    card->flat = true;

    auto* message = new Words (text, juce::Colour (textNormal));
    message->justification = centredTop;
    card->addWords (message, 12);

    if (state.notice.isNotEmpty())
    {
        auto* notice = new Words (state.notice, juce::Colour (soloYellow));
        notice->justification = centredTop;
        card->addWords (notice, 6);
    }

    if (withSignIn)
    {
        // Disabled while a sign-in is running, so a second click cannot start another. The state
        // signature includes signingIn, so the button is rebuilt when that changes.
        auto* button = card->addButton (
            tr ("Sign in"), tr ("Sign in to your Zantu Audio account in the browser; there is no password to type here."), [this]
            {
                actions.signIn();
                triggerAsyncUpdate(); },
            false, ! state.signingIn);
        // Empty components take the cells on both sides, which keeps the fixed-width button in the
        // middle.
        auto* left = card->own (new juce::Component());
        auto* right = card->own (new juce::Component());
        card->addRow ({ { left, 0 }, { button, signInButtonWidth }, { right, 0 } }, 30);
    }
}

void Panel::buildFooter (const OrvixLinkModel::State& state)
{
    auto* card = addCard ({}, {});
    card->flat = true;

    // An account without a handle gives a single line of text, and the row below is then 30 high
    // instead of 40.
    const auto handle = atUsername (state.account);
    auto text = tr ("Signed in as ") + accountName (state);
    if (handle.isNotEmpty())
        text << "\n"
             << handle;

    auto* words = card->own (new Words (text, juce::Colour (textDim)));
    words->justification = juce::Justification::centredLeft;

    const auto label = tr ("Sign out");
    auto* button = card->addButton (
        label, tr ("Sign out of your Zantu Audio account on this computer."), [this]
        {
            actions.signOut();
            triggerAsyncUpdate(); },
        false, true);
    // Measured from the translated label, so a longer translation widens the button: a label 51.3
    // wide gives 52 + 22 = 74.
    const int buttonWidth = std::max (12, (int) std::ceil (textWidth (font (false, 15.0f), label))) + 22;
    card->addRow ({ { words, 0 }, { button, buttonWidth } }, handle.isNotEmpty() ? 40 : 30);
}

// Lists the account's devices except this one, each with a status line and the buttons that apply
// to it.
void Panel::buildDevices (const OrvixLinkModel::State& state)
{
    // Counted before the card is made, because the card takes the number in its constructor. The
    // device running this panel is left out here and in the loop below.
    int others = 0;
    for (auto& device : state.devices)
        if (! device.isThis)
            ++others;

    auto* card = addCard (tr ("YOUR DEVICES"), juce::String (others));
    if (others == 0)
    {
        card->addWords (new Words (tr ("None online. Sign in to Zantu Mix on your other device with this account."), juce::Colour (textDim)), 6);
        return;
    }

    for (auto& device : state.devices)
    {
        if (device.isThis)
            continue;

        // Being offline is tested first, so a switched-off device never shows a network status. A
        // sameNetwork of 0 means another network; any other value reads as plain "online".
        const auto status = ! device.online           ? tr ("switched off")
                            : device.sameNetwork != 0 ? tr ("online")
                                                      : tr ("online, on another network");
        auto* person = card->own (new Person (device.name, status, avatarColour (device.id)));
        card->addRow ({ { person, 0 } }, 40);

        // Access in either direction counts as paired. Removing it does not depend on
        // reachability, so a paired device that is switched off still offers "Remove access" but
        // not "Control".
        const bool paired = device.canControl || device.controlsMe;
        const bool reachable = device.online && device.sameNetwork != 0;
        // The click handlers keep their own copy of the id, since they run long after this loop
        // and the device list may have changed by then.
        const auto id = device.id;
        std::vector<std::pair<juce::Component*, int>> buttons;
        if (reachable)
            buttons.push_back ({ card->addButton (
                                     tr ("Control"), tr ("See and use this Zantu Mix from here. The other device is asked once."), [this, id]
                                     {
                                         actions.mirrorStart (id);
                                         triggerAsyncUpdate(); },
                                     true, true),
                                 0 });
        if (paired)
            buttons.push_back ({ card->addButton (
                                     tr ("Remove access"), tr ("Take the pairing between the two devices away; the next time the question comes again."), [this, id]
                                     {
                                         actions.mirrorRevoke (id);
                                         triggerAsyncUpdate(); },
                                     false, true),
                                 0 });
        // A device that is neither reachable nor paired has no buttons, and an empty row would
        // only add height.
        if (! buttons.empty())
            card->addRow (std::move (buttons), 30);
        card->addDivider();
    }
}
} // namespace OrvixLinkUi
