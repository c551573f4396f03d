#pragma once

// The invitation banner: a 26-pixel strip across the top of the main window,
// shown while at least one room invitation is pending, with the first one's
// sender, room and countdown, a "+n" for the others and Join / Decline
// links. It polls the client's snapshot at 5 Hz, rings the bell and
// announces each invitation that becomes the first, and rings once when a
// remote-help supporter starts asking to connect. The main window owns one
// per client and lays it out under its top strip (onVisibilityChanged).
// Message thread.

#include "online/OrvixLinkClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

class OrvixLinkBanner : public juce::Component, private juce::Timer
{
public:
    /** A text link of the banner: bold and bright when primary; Return or space presses it. */
    class Link : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Link (const juce::String& text, bool primary);

        juce::String text;
        bool primary = false;
        std::function<void()> onClick;

        /** The width the link asks for: its text in the bold 12-point font, rounded up, + 8. */
        int preferredWidth() const;

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    explicit OrvixLinkBanner (OrvixLinkClient& client);
    OrvixLinkBanner (OrvixLinkModel::Actions& actions, OrvixLinkHelp::Actions& help);
    ~OrvixLinkBanner() override;

    /** Called after the banner has shown or hidden itself. */
    std::function<void()> onVisibilityChanged;
    /** The message thread's millisecond counter (tests move it). */
    std::function<uint32_t()> clock;

    Link joinLink, declineLink;

    /** One 5 Hz step; the timer runs it. */
    void tick();
    /** The links' actions, on the first pending invitation only. */
    void join();
    void decline();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Whole seconds until expiresAt, rounded up, never below 0 (32-bit counter difference). */
    static int secondsLeft (uint32_t expiresAt, uint32_t now);
    /** What the banner announces for an invitation. */
    static juce::String announcement (const OrvixLinkModel::Invitation& invitation);
    /** The banner's line for the first of count invitations, secondsLeft as given. */
    static juce::AttributedString line (const OrvixLinkModel::Invitation& first, int seconds);

    static constexpr int height = 26;

private:
    void timerCallback() override { tick(); }
    uint32_t now() const;

    OrvixLinkModel::Actions& actions;
    OrvixLinkHelp::Actions& help;
    juce::String shownInvitationId;
    bool helpRequestRinging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvixLinkBanner)
};
