#pragma once

// The splash window, also shown as the About box. A borderless, always-on-top
// window of 640 x 574 (626 with the "Donate" button):
//
//   start-up splash  reveals the main window 3 s after it appeared (after the
//                    donation request was answered or its window closed, on the
//                    first start), fades
//                    out over 350 ms and closes itself; a click closes it at
//                    once (revealing the main window first).
//   About box        after 5 s switches to a credits page whose names rise
//                    through a 44-pixel band, and closes 15.5 s later; the
//                    credits clock stands still while the donation window is open.
//
// Both play the start-up sound once on a device manager of their own, opened
// on the shared output (never the mixer's device), unless the marker
// "startup_sound_off" exists; the toggle on the splash writes or removes it.
//
// While the donation window is open the splash is hidden: it is an
// override-redirect window, which stays above every managed window whatever
// its always-on-top flag says, and would cover the donation window and its
// button.
//
// Times come from clock() (the framework's millisecond counter), which tests
// replace. Message thread, apart from the sound's audio callback.

#include "app/ZantuDonation.h"
#include "ui/look/DialogUtil.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

/** The marker that turns the start-up sound off, in libraryFolder. */
juce::File startupSoundOffFile();

/** The marker of an answered donation request, in libraryFolder. */
juce::File donationShownFile();

/** The 16 names of the credits page. */
extern const char* const contributorNames[16];

/** One drawn row of the credits: its name index, top y (rounded) and alpha. */
struct CreditsRow
{
    int index;
    int y;
    juce::uint8 alpha;
};

/** The rows drawn elapsedMs into the credits: rising 26 px a second from y 391 and
    stopping after 352 px, a name shown while its letters are inside the band 347..391 and
    fading over the last 4 px before either edge. */
std::vector<CreditsRow> creditsRows (juce::uint32 elapsedMs);

class ZantuSplash : public juce::Component, private juce::Timer
{
public:
    ZantuSplash (std::function<void()> onClose, bool aboutMode, std::function<void()> onReveal, juce::Component* parent,
                 bool showDonation);
    ~ZantuSplash() override;

    /** Stops the timer, reveals the main window if that is still due, and posts the close callback once. */
    void dismiss();

    /** The "Donate" button's action: opens the donation window (once). */
    void openDonation();
    /** The donation dialog's answer: writes the marker, closes the window, and lets a waiting splash count. */
    void donationDone();
    /** The donation window's close button ("not now"): closes the window and lets a waiting
        splash count, writing no marker, so the next start asks again. */
    void donationDeclined();
    /** The toggle's action: writes or removes the marker; turning it on stops the sound. */
    void toggleStartupSound();

    /** One step of the 60 Hz timer at clock() (the timer calls it; tests call it directly). */
    void tick();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The millisecond clock of every splash (tests replace it). */
    static std::function<juce::uint32()>& clock();
    /** False keeps every splash silent (picture tools); true by default. */
    static bool& soundAllowed();
    /** Opens the sound's own device manager (the shared output; tests replace it):
        an empty text when a device is open, else the reason. */
    static std::function<juce::String (juce::AudioDeviceManager&)>& openSoundOutput();

    bool isAboutMode() const noexcept { return aboutMode; }
    bool isWaitingForDonation() const noexcept { return showDonation; }
    bool isShowingCredits() const noexcept { return creditsMode; }
    bool isRevealPending() const noexcept { return static_cast<bool> (onReveal); }
    bool isSoundPlaying() const noexcept { return soundDevice != nullptr; }
    ZantuDonation::Window* getDonationWindow() const noexcept { return donationWindow.get(); }

    juce::TextButton donateButton;
    juce::HyperlinkButton makerLink;
    juce::ToggleButton soundToggle;

private:
    /** Held by the start-up splash (not the About box) while it is on the screen. */
    std::unique_ptr<DialogUtil::StartupScreen> startupHold;
    void timerCallback() override { tick(); }
    void placeOver (juce::Component& parent);
    /** Deletes the donation window, shows the splash on top again and lets a waiting splash count. */
    void closeDonation();
    void startSound();
    void stopSound();
    void paintCredits (juce::Graphics&, juce::uint32 now);

    std::unique_ptr<ZantuDonation::Window> donationWindow;
    juce::AudioSourcePlayer soundPlayer;
    std::unique_ptr<juce::AudioDeviceManager> soundDevice;
    std::unique_ptr<juce::AudioFormatReaderSource> soundSource;
    std::function<void()> onClose;
    std::function<void()> onReveal;
    juce::Image logo;
    juce::uint32 startMs = 0;
    bool aboutMode = false;
    bool showDonation = false;
    bool blurBackdrop = false;
    bool creditsMode = false;
    juce::uint32 creditsStartMs = 0;
    juce::uint32 lastTickMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZantuSplash)
};
