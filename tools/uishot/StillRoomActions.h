#pragma once

// A stand-in for the online client in pictures and benchmarks of the rooms
// panel: it holds one snapshot, which nothing changes, and every action does
// nothing. Pictures that need more (member volumes, levels, remote help)
// derive from it and answer those themselves.

#include "online/OrvixLinkHelpActions.h"
#include "online/OrvixLinkModel.h"

namespace uishot
{
class StillRoomActions : public OrvixLinkModel::Actions
{
public:
    OrvixLinkModel::State current;

    const OrvixLinkModel::State& state() const override { return current; }
    void poll() override {}
    void signIn() override {}
    void signOut() override {}
    void listRooms (const juce::String&) override {}
    void createRoom (const juce::String&) override {}
    void join (const juce::String&, const juce::String&) override {}
    void joinInvite (const juce::String&) override {}
    void leave() override {}
    void endRoom() override {}
    void setPrivate (bool) override {}
    void setQuality (const juce::String&, const juce::String&) override {}
    void sendMessage (const juce::String&) override {}
    void invite (const juce::String&) override {}
    void stillHere() override {}
    void mirrorStart (const juce::String&) override {}
    void mirrorRevoke (const juce::String&) override {}
    float memberVolume (const juce::String&) const override { return 0.0f; }
    bool memberMuted (const juce::String&) const override { return false; }
    void setMemberVolume (const juce::String&, bool, float) override {}
    float takePeerLevel (int) override { return 0.0f; }
};

/** Remote help that is idle and does nothing when asked. */
class IdleHelpActions : public OrvixLinkHelp::Actions
{
public:
    OrvixLinkHelp::Status helpStatus() override { return {}; }
    void requestHelp() override {}
    void accept() override {}
    void decline() override {}
    void setPaused (bool) override {}
    void end() override {}
    void reset() override {}
};
} // namespace uishot
