#pragma once

// The docked rooms and friends panel. It keeps no online state of its own:
// it reads the client's snapshot through Actions::state, throws its page away
// and builds it again whenever something shown has changed (the state
// signature, polled at 10 Hz), and turns clicks and Return keys into calls of
// the Actions. Live values (levels, countdowns) are refreshed by tickers that
// the page builders register, never by rebuilding.
//
// Convention for the page builders: a click or key that calls `actions` or
// changes a panel member ends with triggerAsyncUpdate(); nothing rebuilds
// inside a click handler. The six editors are members and survive every
// rebuild; builders only place them into rows.
//
// Message thread only.

#include "online/OrvixLinkModel.h"
#include "online/ui/rooms/OrvixLinkCards.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

namespace OrvixLinkUi
{
class Panel : public juce::Component, public juce::Timer, public juce::AsyncUpdater
{
public:
    explicit Panel (OrvixLinkModel::Actions& actions);
    ~Panel() override;

    std::function<void (bool)> onAttention; ///< told on every tick whether something waits for the user
    OrvixLinkModel::Actions& actions;
    juce::Viewport viewport;
    juce::Component content;
    juce::TextEditor inviteLinkEditor;
    juce::TextEditor friendEditor;
    juce::TextEditor searchEditor;
    juce::TextEditor roomPasswordEditor;
    juce::TextEditor roomNameEditor;
    juce::TextEditor newRoomPasswordEditor;
    juce::OwnedArray<juce::Component> built; ///< the cards of the page, in page order
    std::vector<std::function<void()>> tickers; ///< emptied at the start of every rebuild
    juce::Component* pasteJoinButton = nullptr; ///< owned by its card; null between pages
    juce::Component* addFriendButton = nullptr; ///< owned by its card; null between pages
    juce::String lastSignature;
    juce::String newRoomError;
    juce::String pendingPasswordRoom;
    juce::String tagFilter;
    juce::String newRoomName;
    juce::String newRoomPassword;
    juce::String newRoomQuality { "high" };
    juce::StringArray newRoomTags;
    bool newRoomPublic = false;
    int newRoomSize = 4;
    std::set<juce::String> invitedFriends;
    int lastServiceState = 0;
    /** Whether the panel was on screen at the previous tick. */
    bool wasShowing = false;
    bool formOpen = false;
    bool showAllRooms = false;
    bool showOfflineFriends = false;

    /** Whether some mouse button is held; the tick waits for its release before rebuilding.
        Replaceable so tests can hold the button without a real mouse. */
    std::function<bool()> mouseButtonDown;

    //==============================================================================
    // The frame.

    /** Throws the page away and builds it again from the State; keeps editor focus and scroll. */
    void rebuild();
    /** Stacks the cards of `built` in the content, each sized to fit its rows. */
    void layoutCards();
    /** A text that changes whenever anything the pages show changes. */
    juce::String stateSignature() const;
    /** Makes a card, appends it to `built` and the content, and returns it (owned by the panel). */
    Card* addCard (const juce::String& title, const juce::String& count);
    /** Asks for one rebuild (and the tickers) shortly after, on the message thread. */
    void rebuildSoon() { triggerAsyncUpdate(); }
    /** One 10 Hz tick; public so tests can step the panel. */
    void tick();

    //==============================================================================
    // Sign-in, account footer and devices.

    void buildMessage (const juce::String& text, bool withSignIn);
    void buildFooter (const OrvixLinkModel::State& state);
    void buildDevices (const OrvixLinkModel::State& state);

    //==============================================================================
    // New-room form.

    void buildForm (const OrvixLinkModel::State& state);
    void submitNewRoom();
    /** The tag menu's choice: removes a chosen tag, else adds it while fewer than five are chosen. */
    void toggleNewRoomTag (const juce::String& tag);
    /** The form's tag menu: every offered tag, ticked when chosen; the items outlive the panel safely. */
    juce::PopupMenu newRoomTagMenu();

    //==============================================================================
    // Outside a room: the IN ROOM card, joining by link, the public rooms.

    void buildNotInRoom (const OrvixLinkModel::State& state);
    void pasteRow (Card& card);
    void joinPastedLink();
    void buildRooms (const OrvixLinkModel::State& state);
    /** Joins `pendingPasswordRoom` with the password editor's text (the password row, Return). */
    void joinWithPassword();
    /** The public list's tag menu: "All tags", then the known tags; the items outlive the panel safely. */
    juce::PopupMenu publicTagMenu (const juce::StringArray& knownTags);

    //==============================================================================
    // Shared by the pages.

    /** A sound-quality key (toggled when current == key exactly), owned by the card. */
    static juce::TextButton* qualityKey (Card& card, const juce::String& key, const juce::String& label, const juce::String& current, bool enabled, std::function<void (const juce::String&)> onPick);
    /** The dim caption of a caption-and-value row, owned by the card; place it with addRow. */
    static Words* rowLabel (Card& card, const juce::String& text);

    //==============================================================================
    // Room view and members (defined with the room view).

    void buildRoom (const OrvixLinkModel::State& state);
    void roomMenu (juce::Component* button, bool canModerate, bool startedPrivate);
    void confirmEnd();
    void buildMember (Card& card, const juce::var& member, const juce::String& myRole, const juce::String& speakMode);
    void personMenu (juce::Component* target, const juce::String& memberId, const juce::String& name, const juce::String& role, bool muted, bool maySpeak, const juce::String& myRole, const juce::String& speakMode);
    /** The room menu as roomMenu shows it, read from the State now; the items carry their actions. */
    juce::PopupMenu roomMenuItems (bool canModerate, bool startedPrivate);
    /** The person menu as personMenu shows it; the items carry their actions. */
    juce::PopupMenu personMenuItems (const juce::String& memberId, const juce::String& name, const juce::String& role, bool muted, bool maySpeak, const juce::String& myRole, const juce::String& speakMode);
    /** Asks before banning; only "Ban" (or Return) sends the moderation message. */
    void confirmBan (const juce::String& memberId, const juce::String& name);

    //==============================================================================
    // Invitations and friends (defined with the friends list).

    void buildInvitations (const OrvixLinkModel::State& state);
    void buildFriends (const OrvixLinkModel::State& state);
    void sendFriendRequest();

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void handleAsyncUpdate() override;
    void timerCallback() override;

private:
    void buildPage (const OrvixLinkModel::State& state);
    juce::TextEditor* editors[6] { &inviteLinkEditor, &friendEditor, &searchEditor, &roomPasswordEditor, &roomNameEditor, &newRoomPasswordEditor };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Panel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace OrvixLinkUi
