// Two peer connections in one process over loopback: channels and their streams,
// messages large, many and textual, buffering, refusals, closing, a forged
// fingerprint, the logger, and teardown while traffic flows or from a callback.

#include "tests/net/rtc/RtcTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace rtctest;
using State = rtc::PeerConnection::State;

namespace
{
// Each single wait gets this limit, so a helper that waits several times can take several times as
// long before it reports failure.
constexpr int timeoutMs = 20000;

// The count includes "." and "..", and for /proc/self/fd also the descriptor that opendir holds
// while reading. Callers compare two counts of the same folder, so these extras cancel out. A
// folder that cannot be opened counts as 0.
size_t countEntries (const char* folder)
{
    size_t count = 0;
    if (DIR* dir = ::opendir (folder))
    {
        while (::readdir (dir) != nullptr)
            ++count;
        ::closedir (dir);
    }
    return count;
}

// Reads back the number that numbered() wrote. A text message makes std::get throw
// std::bad_variant_access, and a binary one under four bytes reads as 0. Both ends run in one
// process, so the byte order matches without conversion.
uint32_t numberOf (const rtc::message_variant& message)
{
    const auto& bytes = std::get<rtc::binary> (message);
    uint32_t value = 0;
    if (bytes.size() >= 4)
        std::memcpy (&value, bytes.data(), 4);
    return value;
}

// The size must be at least 4, because the copy writes four bytes whatever the size is. The rest
// is filled with the low byte of n: for n = 300 that is 300 & 0xff = 44.
rtc::binary numbered (uint32_t n, size_t size)
{
    rtc::binary bytes (size, std::byte (n & 0xff));
    std::memcpy (bytes.data(), &n, 4);
    return bytes;
}
} // namespace

TEST (RtcLoopbackThreads, ChannelsOpenOnBothSidesWithOppositeStreamParity)
{
    Side offerer (loopbackConfig()), answerer (loopbackConfig());
    ASSERT_TRUE (connectPair (offerer, answerer, timeoutMs));

    // The answer is active, so the answerer is the DTLS client: even streams there, odd here.
    for (const char* label : { "video", "input" })
    {
        SCOPED_TRACE (label);
        // The operator[] inside the reader would insert an entry with a null channel for an
        // unknown label. It is sound here because connectPair returned true only after finding
        // both labels on both sides.
        const auto stream = offerer.read<std::optional<uint16_t>> ([&] (Side& s)
                                                                   { return s.channels[label].channel->stream(); });
        ASSERT_TRUE (stream.has_value());
        EXPECT_EQ (*stream % 2, 1);
        const auto remote = answerer.read<std::optional<uint16_t>> ([&] (Side& s)
                                                                    { return s.channels[label].channel->stream(); });
        // The two ends of one channel share a single stream number, so the answerer has to report
        // the odd number the offerer saw.
        EXPECT_EQ (remote, stream);
    }
    EXPECT_EQ (offerer.pc->state(), State::Connected);

    // Made after the connection is up, with no new exchange of descriptions. The offerer learns of
    // it through onDataChannel, which Side passes on to watch, so the wait below tests count first
    // and does not insert an empty entry while polling.
    answerer.watch (answerer.pc->createDataChannel ("extra"));
    ASSERT_TRUE (offerer.waitFor ([] (Side& s)
                                  { return s.channels.count ("extra") && s.channels["extra"].opened; },
                                  timeoutMs));
    ASSERT_TRUE (answerer.waitFor ([] (Side& s)
                                   { return s.channels["extra"].opened; },
                                   timeoutMs));
    // This channel was opened by the answerer, so its number comes from the even half. The split
    // lets both sides open channels at once without picking the same stream.
    const auto extra = answerer.read<std::optional<uint16_t>> ([] (Side& s)
                                                               { return s.channels["extra"].channel->stream(); });
    ASSERT_TRUE (extra.has_value());
    EXPECT_EQ (*extra % 2, 0);

    rtc::Candidate local, remote;
    ASSERT_TRUE (offerer.pc->getSelectedCandidatePair (&local, &remote));
    EXPECT_EQ (local.type(), rtc::Candidate::Type::Host);
    EXPECT_EQ (remote.address(), "127.0.0.1");
}

TEST (RtcLoopbackThreads, LargeAndManyMessagesArriveWholeAndInOrderBothWays)
{
    Side offerer (loopbackConfig()), answerer (loopbackConfig());
    ASSERT_TRUE (connectPair (offerer, answerer, timeoutMs));
    constexpr uint32_t small = 10000;
    // Exactly the maxMessageSize set in loopbackConfig, so this is the largest message that send
    // takes.
    const auto large = pattern (262144, 7);

    // Both directions are filled before either is checked, so the two flows overlap on the one
    // connection instead of running one after the other.
    for (Side* from : { &offerer, &answerer })
    {
        auto channel = from->read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                      { return s.channels["video"].channel; });
        ASSERT_TRUE (channel->send (large));
        // Sizes cycle from 4 to 103 bytes: n = 99 gives 103 and n = 100 gives 4 again. Four is the
        // least that still holds the number.
        for (uint32_t n = 0; n < small; ++n)
            ASSERT_TRUE (channel->send (numbered (n, 4 + n % 100)));
        ASSERT_TRUE (channel->send (std::string ("done")));
        // SCTP cannot carry a message of zero bytes, so an empty one needs its own marking on the
        // wire. One empty text and one empty binary check that each arrives, and arrives as its
        // own kind.
        ASSERT_TRUE (channel->send (std::string()));
        ASSERT_TRUE (channel->send (rtc::binary()));
    }

    for (Side* to : { &answerer, &offerer })
    {
        // The expected total is 10004: the large message, 10000 numbered ones, "done" and the two
        // empties. The test is for equality, so a surplus message already recorded when the wait
        // looks makes it time out.
        ASSERT_TRUE (to->waitFor ([] (Side& s)
                                  { return s.channels["video"].messages.size() == small + 4; },
                                  60000));
        // The whole comparison runs under the side's lock, so the message list cannot change
        // meanwhile. EXPECT is used because an ASSERT returns without a value, which does not
        // compile in a lambda returning int.
        to->read<int> (
            [&] (Side& s)
            {
                const auto& messages = s.channels["video"].messages;
                EXPECT_EQ (std::get<rtc::binary> (messages[0]), large);
                for (uint32_t n = 0; n < small; ++n)
                {
                    // Index 0 holds the large message, so number n sits at n + 1.
                    const auto& bytes = std::get<rtc::binary> (messages[n + 1]);
                    EXPECT_EQ (bytes.size(), 4 + n % 100);
                    if (numberOf (messages[n + 1]) != n)
                    {
                        // One missing message shifts all that follow, so the loop stops at the
                        // first mismatch instead of reporting thousands.
                        ADD_FAILURE() << "message " << n << " out of order";
                        break;
                    }
                }
                EXPECT_EQ (std::get<std::string> (messages[small + 1]), "done");
                EXPECT_EQ (std::get<std::string> (messages[small + 2]), "");
                EXPECT_TRUE (std::get<rtc::binary> (messages[small + 3]).empty());
                return 0;
            });
    }
}

TEST (RtcLoopbackThreads, BufferedAmountRisesWhileQueuedThenDrains)
{
    Side offerer (loopbackConfig()), answerer (loopbackConfig());
    ASSERT_TRUE (connectPair (offerer, answerer, timeoutMs));
    auto channel = offerer.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                    { return s.channels["video"].channel; });

    // 8 MiB in chunks of 256 KiB makes 32 messages.
    constexpr size_t chunk = 262144, total = 8 * 1024 * 1024;
    size_t highest = 0;
    for (size_t sent = 0; sent < total; sent += chunk)
    {
        // The byte offset serves as the seed, so each chunk has different content.
        ASSERT_TRUE (channel->send (pattern (chunk, (uint32_t) sent)));
        // Sampled straight after each send, when the queue is at its fullest as seen from this
        // thread. Passing 1 MiB means that more than four chunks were waiting at once.
        highest = std::max (highest, channel->bufferedAmount());
    }
    EXPECT_GT (highest, 1024u * 1024u);
    ASSERT_TRUE (answerer.waitFor ([] (Side& s)
                                   { return s.channels["video"].bytes == total; },
                                   60000));
    // The receiver has counted all 8 MiB by now, so zero is expected at once, with no further
    // wait.
    EXPECT_EQ (channel->bufferedAmount(), 0u);
}

TEST (RtcLoopbackThreads, SendRefusesWhatItCannotDeliver)
{
    Side offerer (loopbackConfig()), answerer (loopbackConfig());
    // This channel is not handed to watch, so its events are not recorded. It stays on the
    // connection beside the two that connectPair adds.
    auto early = offerer.pc->createDataChannel ("early");
    EXPECT_FALSE (early->send (std::string ("before the association")));
    ASSERT_TRUE (connectPair (offerer, answerer, timeoutMs));
    auto channel = offerer.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                    { return s.channels["video"].channel; });

    EXPECT_EQ (channel->maxMessageSize(), 262144u);
    // One byte over the limit is refused and the exact limit is taken, which pins the boundary
    // from both sides.
    EXPECT_FALSE (channel->send (pattern (262145, 1)));
    EXPECT_TRUE (channel->send (pattern (262144, 1)));
    // Closing directly after a full-size send also checks that close lets the queued message
    // through: the answerer must still count it below.
    channel->close();
    EXPECT_FALSE (channel->send (std::string ("after close")));
    ASSERT_TRUE (answerer.waitFor ([] (Side& s)
                                   { return s.channels["video"].closedCount == 1; },
                                   timeoutMs));
    // The one message is the 262144-byte one. Any other count would mean that a refused send went
    // out after all, or that the accepted one was lost. The close was awaited first, so the count
    // is taken after the channel has ended.
    EXPECT_EQ (answerer.read<size_t> ([] (Side& s)
                                      { return s.channels["video"].messages.size(); }),
               1u);

    // The other channel lives on.
    auto input = offerer.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                  { return s.channels["input"].channel; });
    EXPECT_TRUE (input->send (std::string ("still here")));
    ASSERT_TRUE (answerer.waitFor ([] (Side& s)
                                   { return s.channels["input"].messages.size() == 1; },
                                   timeoutMs));
}

TEST (RtcLoopbackThreads, CloseBringsBothSidesToClosedWithOneCloseEachChannel)
{
    Side offerer (loopbackConfig()), answerer (loopbackConfig());
    ASSERT_TRUE (connectPair (offerer, answerer, timeoutMs));
    // Only the offerer closes. The answerer has to find out from its peer, which is why its
    // closing is awaited separately.
    offerer.pc->close();
    // Read with no wait, so close() must have changed the state by the time it returns.
    EXPECT_EQ (offerer.pc->state(), State::Closed);

    // The condition is "at least one", so a doubled close still ends the wait and is then reported
    // by the exact checks below, instead of showing up as a timeout.
    auto allClosed = [] (Side& s)
    { return s.channels["video"].closedCount >= 1 && s.channels["input"].closedCount >= 1; };
    ASSERT_TRUE (offerer.waitFor (allClosed, timeoutMs));
    ASSERT_TRUE (answerer.waitFor (allClosed, timeoutMs));
    ASSERT_TRUE (answerer.waitFor ([] (Side& s)
                                   { return ! s.states.empty() && s.states.back() == State::Closed; },
                                   timeoutMs));
    // Late events would show as a second close.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    for (Side* side : { &offerer, &answerer })
        side->read<int> (
            [] (Side& s)
            {
                EXPECT_EQ (s.channels["video"].closedCount, 1);
                EXPECT_EQ (s.channels["input"].closedCount, 1);
                EXPECT_FALSE (s.channels["video"].channel->isOpen());
                return 0;
            });
    // The pointer is copied out under the lock and send runs after its release, so a callback
    // arriving during the send can still take the lock.
    EXPECT_FALSE (offerer.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                   { return s.channels["input"].channel; })
                      ->send (std::string ("x")));
}

TEST (RtcLoopbackThreads, AlteredFingerprintFailsTheConnectionAndDeliversNothing)
{
    Side offerer (loopbackConfig()), answerer (loopbackConfig());
    // These steps repeat connectPair by hand, because the answer must be altered between its
    // creation and its delivery.
    offerer.watch (offerer.pc->createDataChannel ("video"));
    offerer.pc->setLocalDescription (rtc::Description::Type::Offer);
    const auto offer = waitForLocalSdp (offerer, timeoutMs);
    ASSERT_FALSE (offer.empty());
    answerer.pc->setRemoteDescription (rtc::Description (offer, rtc::Description::Type::Offer));
    answerer.pc->setLocalDescription (rtc::Description::Type::Answer);
    auto answer = waitForLocalSdp (answerer, timeoutMs);
    ASSERT_FALSE (answer.empty());

    // One hex digit of the certificate's digest changed.
    const auto at = answer.find ("a=fingerprint:sha-256 ") + 22;
    // The digit changes whatever it was: 'A' becomes 'B' and anything else becomes 'A'. The line
    // stays well formed, so the description still parses and the mismatch appears when the offerer
    // compares the certificate it receives.
    answer[at] = answer[at] == 'A' ? 'B' : 'A';
    offerer.pc->setRemoteDescription (rtc::Description (answer, rtc::Description::Type::Answer));

    ASSERT_TRUE (offerer.waitFor ([] (Side& s)
                                  { return ! s.states.empty() && s.states.back() == State::Failed; },
                                  timeoutMs));
    // Gives a wrongly opened channel time to show itself before the checks for absence.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_FALSE (offerer.read<bool> ([] (Side& s)
                                      { return s.channels["video"].opened; }));
    // A channel that did not open is still closed, exactly once, so its user learns that the
    // connection failed.
    EXPECT_EQ (offerer.read<int> ([] (Side& s)
                                  { return s.channels["video"].closedCount; }),
               1);
    // Entries appear on this side when onDataChannel announces a channel, so an empty map shows
    // that none was announced.
    EXPECT_TRUE (answerer.read<bool> ([] (Side& s)
                                      { return s.channels.empty(); }));
}

TEST (RtcLoopbackThreads, ADescriptionWithoutAFingerprintIsRefusedWhenSet)
{
    // Pins the fingerprint check in setRemoteDescription: without it the offer would be taken
    // and answered, and the fault would only show as a failed handshake later.
    Side offerer (loopbackConfig()), answerer (loopbackConfig());
    offerer.watch (offerer.pc->createDataChannel ("video"));
    offerer.pc->setLocalDescription (rtc::Description::Type::Offer);
    auto offer = waitForLocalSdp (offerer, timeoutMs);
    ASSERT_FALSE (offer.empty());
    // A description may carry the fingerprint for the session and again for a media section, so
    // the loop goes on until none is left. Each pass erases the line with its line end: from 100
    // with "\r\n" at 200, that is 200 + 2 - 100 = 102 characters.
    for (size_t at; (at = offer.find ("a=fingerprint:")) != std::string::npos;)
        offer.erase (at, offer.find ("\r\n", at) + 2 - at);
    const rtc::Description stripped (offer, rtc::Description::Type::Offer);
    // Confirms the setup. With a fingerprint still present, the call below would be testing
    // something else.
    ASSERT_TRUE (stripped.fingerprint().empty());
    // Caught by hand instead of with EXPECT_THROW, so that the text can be checked too: an
    // std::invalid_argument raised for another reason does not pass.
    try
    {
        answerer.pc->setRemoteDescription (stripped);
        FAIL() << "the description was taken";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_NE (std::string (e.what()).find ("fingerprint"), std::string::npos) << e.what();
    }
    // The refusal must leave no trace: no offer pending, and no description stored on either side
    // of the exchange.
    EXPECT_EQ (answerer.pc->signalingState(), rtc::PeerConnection::SignalingState::Stable);
    EXPECT_FALSE (answerer.pc->remoteDescription().has_value());
    EXPECT_FALSE (answerer.pc->localDescription().has_value());
}

TEST (RtcLoopbackThreads, LoggerAtWarningPassesOnlyWarningsAndErrors)
{
    // The log callback can run on several threads at once, so the lock guards both containers.
    std::mutex lock;
    std::vector<rtc::LogLevel> levels;
    std::set<std::thread::id> threads;
    rtc::InitLogger (rtc::LogLevel::Warning,
                     [&] (rtc::LogLevel level, std::string)
                     {
                         std::lock_guard<std::mutex> hold (lock);
                         levels.push_back (level);
                         threads.insert (std::this_thread::get_id());
                     });
    {
        // Two forged pairs at once: each failing side warns on its own worker thread.
        std::vector<std::unique_ptr<Side>> sides;
        // Sides 0 and 1 form the first pair, 2 and 3 the second. The inner scope destroys all four
        // before logging is switched off, so messages from their teardown are checked as well.
        for (int i = 0; i < 4; ++i)
            sides.push_back (std::make_unique<Side> (loopbackConfig()));
        for (int pair = 0; pair < 2; ++pair)
        {
            Side& offerer = *sides[(size_t) pair * 2];
            Side& answerer = *sides[(size_t) pair * 2 + 1];
            offerer.pc->createDataChannel ("video");
            offerer.pc->setLocalDescription();
            answerer.pc->setRemoteDescription (rtc::Description (waitForLocalSdp (offerer, timeoutMs), "offer"));
            answerer.pc->setLocalDescription();
            auto answer = waitForLocalSdp (answerer, timeoutMs);
            const auto at = answer.find ("a=fingerprint:sha-256 ") + 22;
            answer[at] = answer[at] == 'A' ? 'B' : 'A';
            offerer.pc->setRemoteDescription (rtc::Description (answer, "answer"));
        }
        // Waiting begins after both pairs have been started, so the two failing handshakes can
        // overlap and neither is held up by the other.
        for (int pair = 0; pair < 2; ++pair)
            ASSERT_TRUE (sides[(size_t) pair * 2]->waitFor ([] (Side& s)
                                                            { return ! s.states.empty() && s.states.back() == State::Failed; },
                                                            timeoutMs));
    }
    // Logging is switched off before the containers that the callback refers to go out of scope.
    rtc::InitLogger (rtc::LogLevel::None);

    std::lock_guard<std::mutex> hold (lock);
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE (levels.empty());
    for (auto level : levels)
        EXPECT_TRUE (level == rtc::LogLevel::Warning || level == rtc::LogLevel::Error || level == rtc::LogLevel::Fatal);
    EXPECT_GE (threads.size(), 2u);
}

TEST (RtcTeardownThreads, DestroyedWhileMessagesFlow)
{
    // Held by pointer so that each side can be destroyed at a chosen moment while the senders keep
    // running.
    auto offerer = std::make_unique<Side> (loopbackConfig());
    auto answerer = std::make_unique<Side> (loopbackConfig());
    ASSERT_TRUE (connectPair (*offerer, *answerer, timeoutMs));
    std::atomic<bool> stop { false };
    std::vector<std::thread> senders;
    for (Side* side : { offerer.get(), answerer.get() })
    {
        auto channel = side->read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                      { return s.channels["video"].channel; });
        // The lambda holds the channel by shared_ptr, so the channel outlives its Side and its
        // connection. Sending on such a leftover channel has to return false, not touch what is
        // gone.
        senders.emplace_back (
            [channel, &stop]
            {
                uint32_t n = 0;
                while (! stop)
                    if (! channel->send (numbered (n++, 1000)))
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
            });
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    // The offerer goes while both threads are sending, and the answerer 100 ms later, when its
    // peer has already left. The flag is set after both, so sends run before, during and after
    // each teardown. The test passes by neither crashing nor hanging.
    offerer.reset();
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    answerer.reset();
    stop = true;
    for (auto& sender : senders)
        sender.join();
}

TEST (RtcTeardownThreads, DestroyedFromInsideItsOwnCallback)
{
    Side answerer (loopbackConfig());
    // A bare connection instead of a Side, because the callback destroys it and a Side would still
    // use it in its destructor.
    auto pc = std::make_unique<rtc::PeerConnection> (loopbackConfig());
    std::mutex lock;
    std::condition_variable changed;
    std::unique_ptr<rtc::PeerConnection>* holder = &pc;
    std::string offer;
    bool destroyed = false;
    pc->onGatheringStateChange (
        [&] (rtc::PeerConnection::GatheringState state)
        {
            if (state != rtc::PeerConnection::GatheringState::Complete)
                return;
            std::lock_guard<std::mutex> hold (lock);
            // Taken when gathering is complete, so the text already holds the candidates and none
            // need to be sent separately.
            offer = (*holder)->localDescription()->generateSdp();
            changed.notify_all();
        });
    // This local pointer keeps the channel object alive while its own message callback destroys
    // the connection.
    auto channel = pc->createDataChannel ("video");
    channel->onMessage (
        [&] (rtc::message_variant)
        {
            // The connection goes away on its own worker thread.
            std::lock_guard<std::mutex> hold (lock);
            // Runs with the lock held on the thread that delivers the message, so the destructor
            // may not wait for that thread to end. Should another message still get through,
            // resetting the empty holder does nothing.
            holder->reset();
            destroyed = true;
            changed.notify_all();
        });
    pc->setLocalDescription();
    {
        std::unique_lock<std::mutex> hold (lock);
        ASSERT_TRUE (changed.wait_for (hold, std::chrono::milliseconds (timeoutMs), [&]
                                       { return ! offer.empty(); }));
    }
    answerer.pc->setRemoteDescription (rtc::Description (offer, "offer"));
    answerer.pc->setLocalDescription();
    const auto answer = waitForLocalSdp (answerer, timeoutMs);
    {
        // The callback resets pc under this lock, so the call cannot overlap with the destruction.
        std::lock_guard<std::mutex> hold (lock);
        pc->setRemoteDescription (rtc::Description (answer, "answer"));
    }
    ASSERT_TRUE (answerer.waitFor ([] (Side& s)
                                   { return s.channels.count ("video") && s.channels["video"].opened; },
                                   timeoutMs));
    auto remote = answerer.read<std::shared_ptr<rtc::DataChannel>> ([] (Side& s)
                                                                    { return s.channels["video"].channel; });
    // One message is enough to set off the destruction. The results are ignored, since the
    // connection may vanish at any point in the loop.
    for (int i = 0; i < 20; ++i)
        remote->send (std::string ("bye"));
    std::unique_lock<std::mutex> hold (lock);
    ASSERT_TRUE (changed.wait_for (hold, std::chrono::milliseconds (timeoutMs), [&]
                                   { return destroyed; }));
    // Released after its connection has gone, so destroying a leftover channel is exercised too.
    channel.reset();
}

TEST (RtcTeardownThreads, ConnectAndCloseCyclesLeaveNoThreadOrDescriptor)
{
    // A failed ASSERT leaves just this lambda, not the test, so the loop below asks
    // HasFatalFailure before each further cycle.
    auto cycle = []
    {
        Side offerer (loopbackConfig()), answerer (loopbackConfig());
        ASSERT_TRUE (connectPair (offerer, answerer, timeoutMs));
        offerer.pc->close();
    };
    // The first cycle starts the process-wide parts (the ICE poll thread, the SCTP stack).
    cycle();
    // Lets the first cycle's workers end. Counted too early, they would raise the baseline and
    // could hide a leak.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    const size_t threadsBefore = countEntries ("/proc/self/task");
    const size_t descriptorsBefore = countEntries ("/proc/self/fd");
    // Over 200 cycles, a leak of one thread or descriptor per cycle stands out clearly from the
    // baseline.
    for (int i = 0; i < 200 && ! testing::Test::HasFatalFailure(); ++i)
        cycle();
    // Detached workers finish just after their connection.
    size_t threadsAfter = 0;
    // Polls for at most 100 times 50 ms, so 5 seconds, and stops as soon as the count is back to
    // the baseline.
    for (int i = 0; i < 100; ++i)
    {
        threadsAfter = countEntries ("/proc/self/task");
        if (threadsAfter <= threadsBefore)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    EXPECT_LE (threadsAfter, threadsBefore);
    EXPECT_LE (countEntries ("/proc/self/fd"), descriptorsBefore);
}
