// Windows the user opens come to the front of the program's windows and take the focus, every
// time: the Reset window over the always-on-top Audio Hardware window it is opened from, the
// Video window over the Media window whose VIDEO opened it. Under openbox, started by the test
// on a display of its own (ZANTU_TEST_WM=openbox), the order is the manager's
// _NET_CLIENT_LIST_STACKING; without one, the X server's order of the root's children.

#include "MainFixture.h"

#include "common/base/DataFolders.h"
#include "control/WebRemote.h"
#include "control/ui/WebRemoteWindow.h"
#include "hardware/ui/HardwareSetupWindow.h"
#include "hardware/ui/RecordingSetupWindow.h"
#include "hardware/ui/ResetWindow.h"
#include "media/ui/RecorderWindow.h"
#include "pads/ui/PadWindow.h"
#include "tests/support/XDesktopWindows.h"
#include "ui/look/DialogUtil.h"

#include <algorithm>

namespace
{
using WindowStacking = MainFixture;

/** The window has the X input focus and the framework takes it as the active window (a
    message box in front, modal, with nothing in it to take the keyboard focus, gets the keys as
    the modal window). */
bool holdsTheFocus (const juce::TopLevelWindow& window)
{
    return xdesktop::holdsInputFocus (xdesktop::windowOf (window))
           && (window.isActiveWindow() || (dynamic_cast<const juce::AlertWindow*> (&window) != nullptr && juce::Component::getCurrentlyModalComponent() == &window));
}

/** openbox for the test when ZANTU_TEST_WM=openbox; null without. */
std::unique_ptr<xdesktop::Openbox> startWindowManager (bool withManager)
{
    return withManager ? std::make_unique<xdesktop::Openbox>() : nullptr;
}

/** The program's windows bottom to top as the window manager stacks them, by name. */
juce::String orderText()
{
    juce::StringArray names;
    for (const auto xid : xdesktop::stackingOrder())
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i); (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() == xid)
                names.add (peer->getComponent().getName());
    return names.joinIntoString (", ");
}

/** The window that holds the X focus, by name. */
juce::String focusText()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i); xdesktop::holdsInputFocus ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()))
            return peer->getComponent().getName();
    return "none of the program's";
}

bool testWithManager()
{
    return juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) == "openbox";
}

bool makeClip (const juce::File& file)
{
    juce::ChildProcess p;
    const juce::StringArray cmd { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=320x180:rate=25:duration=20", "-f", "lavfi", "-i",
                                  "sine=frequency=1000:sample_rate=48000:duration=20", "-c:v", "libx264", "-preset", "ultrafast",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file.getFullPathName() };
    return p.start (cmd) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
}

} // namespace

// Regression: with the Sample Pads window open (it stays on top), Reset opened with the focus
// but wholly under it. Every window the mixer opens (from a menu, a key or a button) comes over
// each window of the program that stays on top, the Sample Pads and the Media window with its
// ON TOP lit, holds the focus and keeps both past the window manager's late answers.
TEST_F (WindowStacking, everyWindowOpenedFromTheMixerOpensOverTheWindowsThatStayOnTop)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    // Staying on top is the window manager's: without one no layer keeps a window above others.
    if (! testWithManager())
        GTEST_SKIP() << "for a display with openbox (ZANTU_TEST_WM=openbox)";
    const bool withManager = true;
    const auto openbox = startWindowManager (withManager);
    ASSERT_TRUE (openbox->isRunning());
    const auto folder = recordingFolder().getChildFile ("Player");
    folder.createDirectory();
    ASSERT_TRUE (makeClip (folder.getChildFile ("Clip.mp4")));
    main = std::make_unique<MainComponent>();
    showInFront();
    WebRemote remote;

    main->padsControl.showPadEditorWindow();
    ASSERT_NE (main->panels[PanelNames::padWindow], nullptr);
    auto& pads = *main->panels[PanelNames::padWindow];
    main->mediaControl.showRecorder (true);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    auto& media = *main->panels[PanelNames::mediaWindow];
    auto& content = *main->mediaControl.recorderContent();
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.media.rows.size() == 1; },
                                     20000));

    // The video song is loaded: VIDEO opens its window from then on.
    content.cellDoubleClicked (0, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &content, &content, juce::Time(), {}, juce::Time(), 1, false));
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.video.videoWindow != nullptr; },
                                     20000));
    content.video.videoWindow->closeButtonPressed();
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.video.videoWindow == nullptr; },
                                     20000));

    /** Closes what an opener opened, as its close button or Escape would. */
    const auto closeModal = []
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
    };
    struct Opener
    {
        const char* what;
        std::function<juce::Component*()> open;
        std::function<void()> close;
    };
    const std::vector<Opener> openers {
        { "Reset", [&]
          {
              main->setupControl.showResetWindow();
              return (juce::Component*) main->panels[PanelNames::resetWindow].get(); },
          [&]
          { main->panels[PanelNames::resetWindow]->setVisible (false); } },
        { "Recording Setup", [&]
          {
              main->setupControl.showRecordingSetup();
              return (juce::Component*) main->panels[PanelNames::recordingWindow].get(); },
          [&]
          { main->panels[PanelNames::recordingWindow]->closeButtonPressed(); } },
        { "Hardware", [&]
          {
              main->setupControl.showHardwareSetup();
              return (juce::Component*) main->panels[PanelNames::hardwareWindow].get(); },
          [&]
          { main->panels[PanelNames::hardwareWindow]->closeButtonPressed(); } },
        { "Key Commands", [&]
          {
              main->keysControl.showKeyCommands();
              return (juce::Component*) main->panels[PanelNames::keyCommandsWindow].get(); },
          [&]
          { main->panels[PanelNames::keyCommandsWindow]->setVisible (false); } },
        { "Web Remote", [&]
          { return (juce::Component*) WebRemoteUi::show (remote, { "127.0.0.1:8787" }, nullptr); },
          closeModal },
        { "a notice", [&]
          {
              DialogUtil::showNoticeNearMouse (false, "Notice", "A message of the mixer.", main.get());
              return juce::Component::getCurrentlyModalComponent(); },
          closeModal },
        { "Video", [&]() -> juce::Component*
          {
              content.videoKey.triggerClick();
              if (! testkit::pumpUntil ([&content]
                                        { return content.video.videoWindow != nullptr; },
                                        20000))
                  return nullptr;
              return content.video.videoWindow.get(); },
          [&]
          {
              content.video.videoWindow->closeButtonPressed();
              testkit::pumpUntil ([&content]
                                  { return content.video.videoWindow == nullptr; },
                                  20000); } },
    };

    struct OnTop
    {
        const char* what;
        juce::TopLevelWindow& window;
        std::function<void()> show;
    };
    const OnTop onTopWindows[] = {
        { "Sample Pads", pads, [&]
          { main->padsControl.showPadEditorWindow(); } },
        { "Media, ON TOP lit", media, [&]
          {
              if (! content.onTopKey.getToggleState())
                  content.onTopKey.triggerClick();
              main->mediaControl.showRecorder (true); } },
    };
    for (const auto& below : onTopWindows)
    {
        below.show();
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return below.window.isAlwaysOnTop() && xdesktop::isUp (below.window, withManager); },
                                         20000))
            << below.what;
        for (const auto& opener : openers)
        {
            SCOPED_TRACE (juce::String (opener.what) + " over " + below.what);
            // The window the user has in front stays on top; the opener is used from the mixer.
            below.show();
            ASSERT_TRUE (testkit::pumpUntil ([&]
                                             { return holdsTheFocus (below.window); },
                                             20000));
            auto* opened = opener.open();
            ASSERT_NE (opened, nullptr);
            auto* window = dynamic_cast<juce::TopLevelWindow*> (opened);
            ASSERT_NE (window, nullptr);
            EXPECT_TRUE (testkit::pumpUntil ([&]
                                             { return window->isShowing() && xdesktop::onTopOf (*window, below.window, withManager); },
                                             20000))
                << "behind the window that stays on top (on top: " << (window->isAlwaysOnTop() ? "yes" : "no") << ", order " << orderText() << ")";
            EXPECT_TRUE (testkit::pumpUntil ([&]
                                             { return holdsTheFocus (*window); },
                                             20000))
                << "without the focus";
            // Past the window manager's last answers to the open.
            testkit::pumpFor (1000);
            EXPECT_TRUE (xdesktop::onTopOf (*window, below.window, withManager)) << "sent behind afterwards, order " << orderText();
            EXPECT_TRUE (holdsTheFocus (*window)) << "lost the focus afterwards to " << focusText();
            opener.close();
            testkit::pumpFor (200);
        }
    }
    main.reset();
}

// Regression: the Reset window opened behind the always-on-top Audio Hardware window, and a
// window shown again (the Audio Hardware window, the Reset window) often held the system focus
// with no component of it holding the keyboard focus: the framework had read its focus-out
// after the focus came back, and took the focus-in as nothing new.
TEST_F (WindowStacking, theResetWindowOpensOverTheHardwareWindowEveryTime)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const bool withManager = testWithManager();
    const auto openbox = startWindowManager (withManager);
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());
    main = std::make_unique<MainComponent>();
    showInFront();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        // The user has the hardware window in front, then opens Reset.
        main->setupControl.showHardwareSetup();
        ASSERT_NE (main->panels[PanelNames::hardwareWindow], nullptr);
        auto& hardware = *main->panels[PanelNames::hardwareWindow];
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return holdsTheFocus (hardware); },
                                         20000))
            << "the hardware window without the focus";
        main->setupControl.showResetWindow();
        ASSERT_NE (main->panels[PanelNames::resetWindow], nullptr);
        auto& reset = *main->panels[PanelNames::resetWindow];
        EXPECT_TRUE (reset.isAlwaysOnTop()) << "under an always-on-top window it would stay below it";
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return reset.isShowing() && xdesktop::onTopOf (reset, hardware, withManager); },
                                         20000))
            << "behind the hardware window";
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return holdsTheFocus (reset); },
                                         20000))
            << "the Reset window without the focus";
        // Past the window manager's last answers to the open.
        testkit::pumpFor (1000);
        EXPECT_TRUE (xdesktop::onTopOf (reset, hardware, withManager)) << "sent behind afterwards";
        EXPECT_TRUE (holdsTheFocus (reset)) << "lost the focus afterwards";
        reset.setVisible (false);
        hardware.closeButtonPressed();
    }
    main.reset();
}

// Regression: the Video window opened behind the Media window: under the Media window's ON TOP
// always, and a window shown on a press could be left without the focus (see the Reset
// window's test). Each round closes the Video window by its close button and opens it again
// with a real click on VIDEO: it is over the Media window and has the focus, and keeps both.
TEST_F (WindowStacking, theVideoWindowOpensOverTheMediaWindowEveryTime)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const bool withManager = testWithManager();
    const auto openbox = startWindowManager (withManager);
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());
    const auto folder = recordingFolder().getChildFile ("Player");
    folder.createDirectory();
    ASSERT_TRUE (makeClip (folder.getChildFile ("Clip.mp4")));

    main = std::make_unique<MainComponent>();
    showInFront();
    main->mediaControl.showRecorder (true);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    auto& media = *main->panels[PanelNames::mediaWindow];
    auto& content = *main->mediaControl.recorderContent();
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.media.rows.size() == 1; },
                                     20000));
    content.cellDoubleClicked (0, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &content, &content, juce::Time(), {}, juce::Time(), 1, false));
    // The follow step opens the window for the video song.
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.video.videoWindow != nullptr; },
                                     20000));
    // The Media window as it starts, then with its ON TOP lit: a window opened from an
    // always-on-top window is not covered by it.
    for (const bool mediaOnTop : { false, true })
    {
        if (content.onTopKey.getToggleState() != mediaOnTop)
            content.onTopKey.triggerClick();
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return media.isAlwaysOnTop() == mediaOnTop; },
                                         20000));
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (juce::String ("Media window on top: ") + (mediaOnTop ? "yes" : "no") + ", round " + juce::String (round));
            // The user closes the Video window by its close button, has the Media window in
            // front, and presses VIDEO on it.
            content.video.videoWindow->closeButtonPressed();
            ASSERT_TRUE (testkit::pumpUntil ([&content]
                                             { return content.video.videoWindow == nullptr && ! content.videoKey.getToggleState(); },
                                             20000));
            ASSERT_TRUE (testkit::pumpUntil ([&]
                                             { return xdesktop::isUp (media, withManager); },
                                             20000));
            ASSERT_TRUE (xdesktop::clickAtCentre (content.videoKey));
            ASSERT_TRUE (testkit::pumpUntil ([&content]
                                             { return content.video.videoWindow != nullptr; },
                                             20000))
                << content.statusLabel.getText();
            auto& video = *content.video.videoWindow;
            EXPECT_TRUE (testkit::pumpUntil ([&]
                                             { return video.isShowing() && xdesktop::onTopOf (video, media, withManager); },
                                             20000))
                << "behind the Media window";
            EXPECT_TRUE (testkit::pumpUntil ([&]
                                             { return holdsTheFocus (video); },
                                             20000))
                << "without the focus";
            // Past the window manager's last answers to the click and the open.
            testkit::pumpFor (1000);
            EXPECT_TRUE (xdesktop::onTopOf (video, media, withManager)) << "sent behind afterwards";
            EXPECT_TRUE (holdsTheFocus (video)) << "lost the focus afterwards";
        }
    }
    main.reset();
}
