#pragma once

// The supporter's side of remote help: the "Remote support" window. The
// supporter types the customer's six-digit code, waits for the customer to
// allow the session, then sees the shared windows on the picture canvas with a
// top bar for the link quality and the picture mode. The window keeps no
// session logic: 30 times a second it reads the supporter status through
// OrvixLinkSupport::Actions, rebuilds its page when the state or the end reason
// changes, and turns every button into one Actions call. Its texts are English
// only. Message thread only.

#include "online/OrvixLinkHelpActions.h"
#include "online/ui/help/OrvixLinkSupportCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace OrvixLinkSupport
{
/** One page's texts and buttons, chosen from the status alone. */
struct Page
{
    juce::String heading, body;
    juce::String primary, secondary; ///< button texts; empty: the button is hidden
    bool primaryHighlighted = false;
};

/** The page of a card state (0, 4, 5, 6 and 9); states 7 and 8 have no card and give an empty page. */
Page pageFor (const OrvixLinkHelp::Status& status);

/** The top bar's status text: "Good" or "Slow" with the delay and the frame rate. */
juce::String linkStatusText (const Stats& stats);
/** Slow below 8 frames a second or at a delay of 150 ms and more (a NaN delay is slow). */
bool isSlow (const Stats& stats);

/** The top bar's picture line: the mode asked for and, once the customer took it, the figures. */
juce::String pictureLine (const LinkInfo& info);
/** The link holds the picture down (from a fresh link-state message). */
bool pictureLimited (const LinkInfo& info);

class Content : public juce::Component, private juce::Timer
{
public:
    explicit Content (Actions& actions);
    ~Content() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    Canvas& pictureCanvas() { return canvas; }
    juce::TextEditor& codeEntry() { return codeBox; }
    juce::TextButton& primary() { return primaryButton; }
    juce::TextButton& secondary() { return secondaryButton; }
    juce::TextButton& pointerToggle() { return pointerButton; }
    juce::TextButton& fit() { return fitButton; }
    juce::TextButton& actualSizeToggle() { return actualSizeButton; }
    juce::TextButton& endSession() { return endButton; }
    juce::TextButton& picture() { return pictureButton; }
    const juce::String& headingText() const { return heading; }
    const juce::String& bodyText() const { return body; }

    /** Reads the status and rebuilds the page when the state or the reason changed (the timer's tick). */
    void refresh();
    /** Joins with the code box's text, only in state 0 and only with 6 characters. */
    void joinWithCode();
    /** Asks for a picture mode as the picture menu's item id does (1 Image Quality, 2 Balance, 3 Speed). */
    void choosePictureItem (int itemId);

private:
    void timerCallback() override;
    void build();
    void codeChanged();
    void showPictureMenu();
    bool connected() const { return last.state == 7 || last.state == 8; }
    juce::Rectangle<int> cardBounds() const;
    void paintCard (juce::Graphics& g);
    void paintTopBar (juce::Graphics& g);

    Actions& actions;
    OrvixLinkHelp::Status last;
    bool built = false;
    juce::String heading, body;
    Canvas canvas;
    juce::TextEditor codeBox;
    juce::TextButton primaryButton, secondaryButton, pointerButton, fitButton, actualSizeButton, endButton, pictureButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

class Window : public juce::DocumentWindow
{
public:
    explicit Window (Actions& actions);

    /** Ends a running session, returns an ended one to the code page, and hides the window. */
    void closeButtonPressed() override;

    Content& content() { return *contentView; }

private:
    Actions& actions;
    Content* contentView = nullptr; ///< owned by the window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
} // namespace OrvixLinkSupport
