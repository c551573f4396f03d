#pragma once

// A recording stand-in for the online client's actions, and helpers to find
// the components of a rooms panel page, for the panel's tests.

#include "online/OrvixLinkModel.h"
#include "online/ui/rooms/OrvixLinkPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace roomstest
{
class FakeActions : public OrvixLinkModel::Actions
{
public:
    OrvixLinkModel::State current;
    std::vector<juce::String> calls; ///< "name(arg, arg)" in call order
    int polls = 0;

    const OrvixLinkModel::State& state() const override { return current; }
    void poll() override { ++polls; }
    void signIn() override { calls.push_back ("signIn()"); }
    void signOut() override { calls.push_back ("signOut()"); }
    void listRooms (const juce::String& q) override { calls.push_back ("listRooms(" + q + ")"); }
    void createRoom (const juce::String& json) override { calls.push_back ("createRoom(" + json + ")"); }
    void join (const juce::String& id, const juce::String& pw) override { calls.push_back ("join(" + id + ", " + pw + ")"); }
    void joinInvite (const juce::String& link) override { calls.push_back ("joinInvite(" + link + ")"); }
    void leave() override { calls.push_back ("leave()"); }
    void endRoom() override { calls.push_back ("endRoom()"); }
    void setPrivate (bool on) override { calls.push_back ("setPrivate(" + juce::String ((int) on) + ")"); }
    void setQuality (const juce::String& q, const juce::String& s) override { calls.push_back ("setQuality(" + q + ", " + s + ")"); }
    void sendMessage (const juce::String& json) override { calls.push_back ("sendMessage(" + json + ")"); }
    void invite (const juce::String& id) override { calls.push_back ("invite(" + id + ")"); }
    void stillHere() override { calls.push_back ("stillHere()"); }
    void mirrorStart (const juce::String& id) override { calls.push_back ("mirrorStart(" + id + ")"); }
    void mirrorRevoke (const juce::String& id) override { calls.push_back ("mirrorRevoke(" + id + ")"); }
    float memberVolume (const juce::String&) const override { return 0.0f; }
    bool memberMuted (const juce::String&) const override { return false; }
    void setMemberVolume (const juce::String& m, bool muted, float db) override { calls.push_back ("setMemberVolume(" + m + ", " + juce::String ((int) muted) + ", " + juce::String (db) + ")"); }
    float takePeerLevel (int) override { return 0.0f; }

    /** Signed in and connected, with an account. */
    void connect (const juce::String& name = "Mixing Desk", const juce::String& username = "desk")
    {
        current.signedIn = true;
        current.serviceState = 4;
        auto* account = new juce::DynamicObject();
        account->setProperty ("name", name);
        account->setProperty ("username", username);
        current.account = juce::var (account);
    }
};

/** The cards of the current page, in page order. */
inline std::vector<OrvixLinkUi::Card*> cards (OrvixLinkUi::Panel& panel)
{
    std::vector<OrvixLinkUi::Card*> result;
    for (auto* c : panel.built)
        if (auto* card = dynamic_cast<OrvixLinkUi::Card*> (c))
            result.push_back (card);
    return result;
}

/** Every descendant of a component of one type, in child order. */
template <typename Type>
std::vector<Type*> findAll (juce::Component& root)
{
    std::vector<Type*> found;
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (child))
            found.push_back (t);
        auto deeper = findAll<Type> (*child);
        found.insert (found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

/** The first text button under root whose text is exactly `text`; null when none. */
inline juce::TextButton* button (juce::Component& root, const juce::String& text)
{
    for (auto* b : findAll<juce::TextButton> (root))
        if (b->getButtonText() == text)
            return b;
    return nullptr;
}

/** The texts of the buttons under root, in child order. */
inline juce::StringArray buttonTexts (juce::Component& root)
{
    juce::StringArray texts;
    for (auto* b : findAll<juce::TextButton> (root))
        texts.add (b->getButtonText());
    return texts;
}
} // namespace roomstest
