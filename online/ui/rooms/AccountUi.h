#pragma once

// The toolbar's account button and the small panel it opens: who is signed
// in, the online state, the account's other devices, help, support and
// updates in one popup. Neither knows the online client, the settings or the
// update machinery: everything they show or do goes through AccountUi::Host,
// a record of callbacks the main window fills once. An empty callback gives
// its default (false, an empty text, 0) or does nothing. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace AccountUi
{
/** What the button and the panel ask of the main window, in this order. */
struct Host
{
    std::function<bool()> isSignedIn;
    std::function<juce::String()> accountName;
    std::function<juce::String()> accountLine;
    /** 0 signed out, 1 connecting, 2 online and not in a room, 3 in a room. */
    std::function<int()> onlineState;
    std::function<juce::String()> roomName;
    std::function<juce::String()> updateText;
    std::function<void()> signIn;
    std::function<void()> openRooms;
    std::function<void()> checkUpdates;
    std::function<void()> getHelp;
    std::function<bool()> canGiveSupport;
    std::function<void()> openSupport;
    /** The account's other computers that are online. */
    std::function<int()> devicesOnline;
    std::function<void()> openDevices;

    // The answers, with the defaults of empty callbacks.
    bool signedIn() const { return isSignedIn != nullptr && isSignedIn(); }
    juce::String name() const { return accountName != nullptr ? accountName() : juce::String(); }
    juce::String line() const { return accountLine != nullptr ? accountLine() : juce::String(); }
    int state() const { return onlineState != nullptr ? onlineState() : 0; }
};

/** The one letter of an avatar: the first code point of the trimmed name, else of the trimmed
    fallback, in upper case; "?" when both are blank. */
juce::String initialFor (const juce::String& name, const juce::String& fallback);

/** A round avatar: blue when signed in, grey otherwise, the initial centred in it. */
void drawAvatar (juce::Graphics& g, const juce::String& initial, bool signedIn, juce::Rectangle<float> area);

/** Closes the popup that shows the component: a modal GlassPopup among its parents leaves its
    modal state with 0, failing that a CallOutBox among them is dismissed. */
void closePopupHolding (juce::Component& component);

/** One clickable line of the panel: a title, an optional status dot and a right-aligned detail. */
class Row : public juce::Button
{
public:
    enum Dot
    {
        noDot = -1,
        grey = 0,
        amber = 1,
        green = 2
    };

    explicit Row (const juce::String& title);

    juce::String detailText;
    int statusDot = noDot;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** The popup's content, built from the host once, when it opens; it keeps the host by reference
    (the host lives in the button, which outlives every panel). */
class Panel : public juce::Component
{
public:
    static constexpr int panelWidth = 330, baseHeight = 172, rowHeight = 30, helpGap = 8;
    static constexpr int inset = 10, insetY = 8, headerHeight = 54, headerGap = 14, rowGap = 8;
    static constexpr int signInWidth = 90, signInHeight = 28, avatarSize = 40;

    explicit Panel (Host& host);

    Host& host;
    bool signedIn = false;
    juce::String name, line;
    juce::TextButton signInButton;
    Row roomsRow, devicesRow, helpRow, supportRow, updatesRow;
    bool showDevices = false, showHelp = false, showSupport = false;
    /** Separator lines (y), worked out by resized: above Get Help, Orvix Link and Updates. */
    int helpSeparatorY = 0, roomsSeparatorY = 0, updatesSeparatorY = 0;

    /** The Orvix Link row's dot and detail for an online state code. */
    static std::pair<int, juce::String> onlineStatus (int code, const juce::String& room);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** A click copies the host's callback, closes the popup (which deletes this panel soon
        after) and then runs the copy. */
    void runOnClick (juce::Button& button, std::function<void()> Host::*callback);
};

/** The toolbar button: avatar, label, the brand and an arrow. Its label watch (every 500 ms)
    repaints and calls onLabelChange only when the label or the online state changed. */
class Button : public juce::Button, private juce::Timer
{
public:
    static constexpr int pollMs = 500;
    /** Widths in the button, left to right. */
    static constexpr int margin = 6, avatarWidth = 18, avatarGap = 8, arrowWidth = 12, arrowGap = 6, brandGap = 8;

    Button();
    ~Button() override;

    Host host;
    std::function<void()> onLabelChange;
    juce::String lastSignature;

    /** "Sign in", the account name up to its first blank, or "Account". */
    juce::String currentText() const;

    /** One run of the label watch. */
    void timerCallback() override;

    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** The brand after the label; it stays English. */
inline constexpr const char* brandText = "Zantu-Connect";
} // namespace AccountUi
