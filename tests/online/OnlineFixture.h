/*
 * Gives each test a client on a fresh fake handle and clears up after it. SetUp resets the fake,
 * makes a folder, diverts announcements to a sink and only then builds the client. Tests queue
 * events, move nowMs and read back the log and the announced texts. TearDown lets the client go
 * before the sink and the folder it uses.
 */
#pragma once

// A client on the fake library: a handle, a log in a temporary folder, a
// clock the test moves, announcements recorded.

#include "engine/core/RoomBridge.h"
#include "online/OrvixLinkClient.h"
#include "platform/A11y.h"
#include "tests/online/FakeOrvixLink.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class OnlineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeOrvixLink::reset();
        // Made atomically: ctest runs the tests as processes side by side, and a name merely
        // free when looked at may be taken by another one before it is made.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zantu-online-XXXXXX").getFullPathName().toStdString();
        // mkdtemp writes the final name into pattern itself, so pattern must be writable and is
        // read only afterwards.
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
        previousSink = A11y::setSink (&sink);
        A11y::setForegroundQuery (nullptr);
        session = std::make_shared<OrvixLinkAuth::Session> (nullptr, "https://signin.test", "https://service.test");
        client = makeClient();
        // Drops the create call just made, so a test's list starts empty.
        FakeOrvixLink::clearCalls();
    }

    void TearDown() override
    {
        client.reset();
        A11y::setSink (previousSink);
        auto& bridge = RoomBridge::get();
        // The bridge is shared by the whole process, so levels a test left would leak into the
        // next one.
        for (size_t i = 0; i < RoomBridge::maxParticipants; ++i)
        {
            bridge.peerGain[i].store (1.0f);
            bridge.peerLevel[i].store (0.0f);
        }
        bridge.sendLevel.store (0.0f);
        folder.deleteRecursively();
    }

    std::unique_ptr<OrvixLinkClient> makeClient()
    {
        auto c = std::make_unique<OrvixLinkClient> (session);
        // Reads nowMs through this, so a client made here must not outlive the fixture.
        c->clock = [this]
        { return nowMs; };
        c->logFile = folder.getChildFile ("OrvixLink.log");
        orvixlink_config config {};
        config.size = sizeof (config);
        config.token = &OrvixLinkClient::tokenFn;
        config.tokenUser = c.get();
        c->adopt (orvixlink_create (&config));
        return c;
    }

    /** The log's lines without their time stamps. */
    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addLines (folder.getChildFile ("OrvixLink.log").loadFileAsString());
        lines.removeEmptyStrings();
        // Cuts through the first double space, which ends the time stamp; a line without one
        // becomes empty.
        for (auto& l : lines)
            l = l.fromFirstOccurrenceOf ("  ", false, false);
        return lines;
    }

    juce::StringArray announced() const
    {
        juce::StringArray texts;
        for (const auto& e : sink.entries)
            texts.add (e.text);
        return texts;
    }

    void lobby (const juce::String& json) { FakeOrvixLink::queueEvent (ORVIXLINK_LOBBY_MESSAGE, -1, 0, json.toStdString()); }

    static orvixlink_peer peer (int slot, const char* id, const char* name)
    {
        orvixlink_peer p {};
        p.slot = slot;
        // One byte short of the field: the zeroed record keeps the last one as the terminator, and
        // a longer id is cut.
        std::strncpy (p.id, id, sizeof (p.id) - 1);
        std::strncpy (p.name, name, sizeof (p.name) - 1);
        return p;
    }

    juce::File folder;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    uint32_t nowMs = 100000;
    std::shared_ptr<OrvixLinkAuth::Session> session;
    std::unique_ptr<OrvixLinkClient> client;
};
