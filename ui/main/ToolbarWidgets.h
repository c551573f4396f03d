#pragma once

// The toolbar widget the main window builds before its own subsystem
// arrives: the account button with its callback slots (the CPU meter and the
// status badges are in ui/meters). It paints its plain state; its menus and
// windows come with its subsystem. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace AccountUi
{
class Button : public juce::Button, private juce::Timer
{
public:
    static constexpr int pollMs = 500;

    Button();
    ~Button() override;

    // The fifteen slots, in the main window's order.
    std::function<bool()> hasSignIn;
    std::function<juce::String()> displayName, accountText;
    std::function<int()> signInState;
    std::function<juce::String()> roomName, updateStatus;
    std::function<void()> openRooms, openRoomsFromMenu, checkForUpdates, startRemoteHelp;
    std::function<bool()> maySupport;
    std::function<void()> openSupport;
    std::function<int()> pendingCount;
    std::function<void()> openRoomsFromBadge, relayout;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    /** The account text shown now (empty before the first poll or while signed out). */
    const juce::String& shownAccountText() const { return shownText; }

private:
    void timerCallback() override;
    juce::String shownText;
};
} // namespace AccountUi
