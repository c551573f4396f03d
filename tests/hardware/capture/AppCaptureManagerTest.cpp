/*
 * Runs AppCaptureManager against an in-memory backend, with a clock the tests move by hand. A test
 * edits the shared State, setApps waits until the manager's lister has published the edit, and
 * synchronise then starts, switches or stops taps on the test's own thread. Starts, mute switches
 * and tap ends leave lines in one log, so a test checks both what happened and in which order. The
 * lister calls the backend from elsewhere while the test runs, so the application list and the log
 * are accessed under State's lock. The last test drops the fixture and lets two threads compete in
 * real time.
 */
#include "hardware/capture/AppCaptureManager.h"
#include "hardware/capture/AppRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using Processes = std::vector<juce::uint32>;

/** A backend whose list and failures the test sets; it logs every start and every tap's end
    (with the hash its slot holds at that moment). */
class FakeBackend final : public platform::AppCaptureBackend
{
public:
    // Held through a shared_ptr by the test, the backend and each tap, so that the log and the tap
    // count can still be read after the manager and its backend are gone.
    struct State
    {
        std::mutex lock;
        std::condition_variable released;
        // While this is false, listApplications blocks and no list can be published. Whoever opens
        // the gate must also notify released, or the waiting lister sleeps on.
        bool listGateOpen = true;
        std::vector<platform::RunningApp> apps;
        // A start is refused when the first of its processes is in this set; later ones are not
        // looked up.
        std::set<juce::uint32> failingProcesses;
        std::vector<juce::String> log;
        int liveTaps = 0;
        /** Whether the taps switch their mute in place. */
        bool switchable = false;
    };

    explicit FakeBackend (std::shared_ptr<State> s) : state (std::move (s)) {}

    bool isSupported() const override { return true; }
    juce::String unsupportedReason() const override { return "unsupported"; }

    std::vector<platform::RunningApp> listApplications() override
    {
        std::unique_lock hold (state->lock);
        // The wait gives up the lock while it sleeps, so a test can still change the state and
        // open the gate. The list is then copied with the lock held again.
        state->released.wait (hold, [this]
                              { return state->listGateOpen; });
        return state->apps;
    }

    std::unique_ptr<platform::AppCaptureTap> startCapture (const Processes& processes, bool mute, platform::AppCaptureTap::Deliver deliver,
                                                           void* user, juce::String& error) override
    {
        const std::scoped_lock hold (state->lock);
        juce::String text = "start";
        for (auto p : processes)
            text << " " << (int) p;
        text << (mute ? " muted" : " heard");
        // Logged before the refusal is decided, so a failed attempt shows up too. The retry test
        // depends on this to see its second attempt.
        state->log.push_back (text);
        if (! processes.empty() && state->failingProcesses.count (processes.front()) != 0)
        {
            error = "The sound server refused the capture (error -13).";
            return nullptr;
        }
        // This tap keeps the deliver callback but does not call it, so no audio flows and the
        // tests see only the bookkeeping.
        auto tap = std::make_unique<Tap> (deliver, user, state);
        // The manager copies this rate into the slot's sourceRate, where the first capture test
        // expects it.
        tap->sampleRate = 44100.0;
        ++state->liveTaps;
        return tap;
    }

private:
    struct Tap final : platform::AppCaptureTap
    {
        Tap (Deliver d, void* u, std::shared_ptr<State> s) : AppCaptureTap (d, u), state (std::move (s)) {}
        ~Tap() override
        {
            // The user pointer given to startCapture is the slot the tap feeds. Reading its hash
            // in the destructor reveals the order of a stop: 0 means the manager cleared the slot
            // first, any other value that the tap went while the slot still named its application.
            const auto* slot = static_cast<CrossDeviceFifo*> (user);
            const std::scoped_lock hold (state->lock);
            state->log.push_back ("destroy, slot hash " + juce::String (slot->sourceId.load()));
            --state->liveTaps;
        }
        // Returning false tells the manager that the tap cannot change in place and has to be
        // rebuilt; the request is logged either way.
        bool switchMute (bool mute) override
        {
            const std::scoped_lock hold (state->lock);
            state->log.push_back (juce::String ("switch to ") + (mute ? "muted" : "heard"));
            return state->switchable;
        }
        std::shared_ptr<State> state;
    };

    std::shared_ptr<State> state;
};

// The slots are declared before the manager and so outlive it, which matters because ending taps
// still read them.
struct Capture : ::testing::Test
{
    std::shared_ptr<FakeBackend::State> state = std::make_shared<FakeBackend::State>();
    AppCaptureManager::Slots slots;
    // Milliseconds. Adding to this value lets the settling time of 1500 and the retry delay of
    // 15000 pass without any sleeping.
    std::atomic<juce::uint32> now { 100000 };
    std::unique_ptr<AppCaptureManager> manager;
    std::vector<juce::String> errors;

    void SetUp() override
    {
        // The registry is shared by the whole process, so records left by an earlier test would
        // show up in this one.
        AppRegistry::records().clear();
        manager = std::make_unique<AppCaptureManager> (slots, std::make_unique<FakeBackend> (state));
        manager->clock = [this]
        { return now.load(); };
        manager->onError = [this] (const juce::String& text)
        { errors.push_back (text); };
    }
    void TearDown() override
    {
        // The manager goes first, while the slots and the registry it works with still exist.
        manager.reset();
        AppRegistry::records().clear();
    }

    void setApps (std::vector<platform::RunningApp> apps)
    {
        {
            const std::scoped_lock hold (state->lock);
            state->apps = std::move (apps);
        }
        // Two more publications: the second began after the change.
        auto& lister = manager->appLister();
        // With 5 publications so far the target is 7. Number 6 may come from a listing that had
        // already copied the old applications.
        const int target = lister.publications() + 2;
        // A lister that is stuck makes the assertion below fail after 20 seconds instead of
        // hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (lister.publications() < target && std::chrono::steady_clock::now() < deadline)
        {
            lister.notify();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        // A failed ASSERT leaves just this helper; the calling test carries on with a stale list.
        ASSERT_GE (lister.publications(), target);
    }

    // Empties the log as well, so the next expectation covers only what happened since this call.
    std::vector<juce::String> takeLog()
    {
        const std::scoped_lock hold (state->lock);
        auto log = state->log;
        state->log.clear();
        return log;
    }

    int liveTaps()
    {
        const std::scoped_lock hold (state->lock);
        return state->liveTaps;
    }

    // The display name is the key in upper case, hence "PLAYER" for "player" in the registry
    // checks.
    static platform::RunningApp app (const char* key, Processes processes) { return { key, juce::String (key).toUpperCase(), processes }; }
    static int hash (const char* key) { return appKeyHash (key); }
};
} // namespace

TEST (CaptureWants, stripInputsAndExtraEntriesNameApplications)
{
    // An input id carries the hash above 0x50000000: 0x50000000 + 77 gives 77. The result 0 means
    // no application; it comes back for ids outside that range (9002, 0x60000001, -1) and for
    // 0x58000000 and 0x58000010, while 0x58000011 is a hash again.
    const std::pair<int, int> inputs[] = { { 0x50000000 + 77, 77 }, { 0x5FFFFFF0, 0x0FFFFFF0 }, { 0x58000000, 0 }, { 0x58000010, 0 }, { 0x58000011, 0x8000011 }, { 9002, 0 }, { 0x60000001, 0 }, { -1, 0 } };
    for (const auto& [id, hash] : inputs)
        EXPECT_EQ (AppCaptureManager::wantedHashOfInput (id), hash) << juce::String::toHexString (id);
    // An extra entry is the bare hash without an offset. Negative values and the two just above
    // 0x0FFFFFF0 name no application.
    const std::pair<int, int> extras[] = { { 77, 77 }, { -1, 0 }, { 0x0FFFFFF1, 0 }, { 0x0FFFFFF2, 0 }, { 0x0FFFFFF0, 0x0FFFFFF0 } };
    for (const auto& [entry, hash] : extras)
        EXPECT_EQ (AppCaptureManager::wantedHashOfExtra (entry), hash) << entry;
}

TEST_F (Capture, nothingHappensBeforeTheFirstListThenOneCapturePerApplication)
{
    // The fixture's manager was built with the gate open and may already have a list, so the test
    // closes the gate and builds a new one, which needs its clock and error handler set again.
    manager.reset();
    {
        const std::scoped_lock hold (state->lock);
        state->listGateOpen = false;
        state->apps = { app ("player", { 42, 40 }) };
    }
    manager = std::make_unique<AppCaptureManager> (slots, std::make_unique<FakeBackend> (state));
    manager->clock = [this]
    { return now.load(); };
    manager->onError = [this] (const juce::String& text)
    { errors.push_back (text); };
    const std::set<int> wanted { hash ("player") };
    // The application is wanted and present in the state, but until a list has been published the
    // pass neither starts a capture nor touches the registry.
    EXPECT_FALSE (manager->synchronise (wanted));
    EXPECT_TRUE (manager->running().empty());
    EXPECT_TRUE (AppRegistry::records().empty());
    {
        const std::scoped_lock hold (state->lock);
        state->listGateOpen = true;
    }
    state->released.notify_all();
    setApps ({ app ("player", { 42, 40 }) });

    // Wanted by two strips' inputs and a third's extra input: one set entry, one capture.
    EXPECT_TRUE (manager->synchronise (wanted));
    EXPECT_FALSE (manager->synchronise (wanted)) << "the same list is no change";
    ASSERT_EQ (manager->running().size(), 1u);
    // The list gave 42 before 40. The manager sorts the processes, so a mere change of order does
    // not look like a different list.
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "start 40 42 muted" }));
    const auto& slot = slots[0];
    EXPECT_EQ (slot.sourceId.load(), hash ("player"));
    EXPECT_EQ (slot.sourceRate.load(), 44100.0);
    // The generation counts the writer's starts in this slot: 1 here, 2 after a rebuild in the
    // mute test.
    EXPECT_EQ (slot.generation.load(), 1);
    EXPECT_EQ (AppRegistry::records()[hash ("player")].displayName, "PLAYER");
    EXPECT_TRUE (AppRegistry::records()[hash ("player")].running);
    EXPECT_TRUE (errors.empty());

    // Not wanted any more: the slot's hash is cleared before the tap goes.
    manager->synchronise ({});
    EXPECT_TRUE (manager->running().empty());
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "destroy, slot hash 0" }));
}

TEST_F (Capture, aNinthApplicationStartsSilentlyWhenASlotFrees)
{
    std::vector<platform::RunningApp> apps;
    std::set<int> wanted;
    static const char* keys[] = { "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9" };
    for (int i = 0; i < 9; ++i)
    {
        apps.push_back (app (keys[i], { (juce::uint32) (10 + i) }));
        wanted.insert (hash (keys[i]));
    }
    setApps (apps);
    manager->synchronise (wanted);
    EXPECT_EQ (manager->running().size(), 8u);
    EXPECT_TRUE (errors.empty());
    // Which application went without a slot is looked up rather than assumed, so the test does not
    // depend on how the nine hashes sort.
    int left = 0;
    for (const auto* key : keys)
        if (std::none_of (manager->running().begin(), manager->running().end(), [key] (const auto& c)
                          { return c.hash == hash (key); }))
            left = hash (key);
    ASSERT_NE (left, 0);

    // One captured application quits: its slot goes to the ninth at the same pass.
    const int quitting = manager->running()[3].hash;
    // Noted before the next pass, which drops this entry from running() and appends the ninth
    // application at the back.
    const int freedSlot = manager->running()[3].slot;
    apps.erase (std::find_if (apps.begin(), apps.end(), [quitting] (const auto& a)
                              { return appKeyHash (a.key) == quitting; }));
    setApps (apps);
    EXPECT_TRUE (manager->synchronise (wanted)) << "a quit changes the list";
    ASSERT_EQ (manager->running().size(), 8u);
    EXPECT_EQ (manager->running().back().hash, left);
    EXPECT_EQ (manager->running().back().slot, freedSlot);
    EXPECT_EQ (slots[(size_t) freedSlot].sourceId.load(), left);
    EXPECT_TRUE (errors.empty());
    // Quitting clears the running flag but keeps the record, so the name can still be shown.
    EXPECT_FALSE (AppRegistry::records()[quitting].running);
    EXPECT_FALSE (AppRegistry::records()[quitting].displayName.isEmpty()) << "the quit application stays known";
}

TEST_F (Capture, aChangedStreamListMovesTheCaptureOnceItHasSettled)
{
    const std::set<int> wanted { hash ("player") };
    setApps ({ app ("player", { 5 }) });
    manager->synchronise (wanted);
    takeLog();

    setApps ({ app ("player", { 7, 5 }) });
    // This pass is the first to see { 5, 7 } against the running { 5 } and starts the settling
    // time at 100000. At 101499 the old capture still stands; at 101500 it is stopped.
    manager->synchronise (wanted);
    now += 1499;
    manager->synchronise (wanted);
    EXPECT_TRUE (takeLog().empty()) << "still settling";
    ASSERT_EQ (manager->running().size(), 1u);
    EXPECT_EQ (manager->running()[0].processes, (Processes { 5 }));

    now += 1;
    // A muted capture takes two passes to move: this one just ends the tap, and the next one
    // starts the new tap.
    manager->synchronise (wanted);
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "destroy, slot hash 0" }));
    manager->synchronise (wanted);
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "start 5 7 muted" })) << "a muted one is tapped again once it was moved back";
    manager->synchronise (wanted);
    EXPECT_TRUE (takeLog().empty()) << "rebuilt once";

    // A list that flickers back resets the watch.
    setApps ({ app ("player", { 9 }) });
    // This pass notices { 9 } and starts a new watch. By the next pass the list equals the running
    // { 5, 7 } again, so even 5000 ms later there is nothing to rebuild.
    manager->synchronise (wanted);
    setApps ({ app ("player", { 5, 7 }) });
    now += 5000;
    manager->synchronise (wanted);
    EXPECT_TRUE (takeLog().empty());
}

TEST_F (Capture, aFailureIsReportedOnceAndRetriedAfterFifteenSeconds)
{
    {
        const std::scoped_lock hold (state->lock);
        state->failingProcesses = { 3 };
    }
    const std::set<int> wanted { hash ("call"), hash ("player") };
    setApps ({ app ("call", { 3 }), app ("player", { 4 }) });
    manager->synchronise (wanted);
    EXPECT_EQ (errors, (std::vector<juce::String> { "The sound server refused the capture (error -13)." }));
    EXPECT_EQ (manager->running().size(), 1u) << "the other application goes on";
    takeLog();

    // The start failed at 100000, so the retry is due at 115000; this pass runs at 114999.
    now += 14999;
    manager->synchronise (wanted);
    EXPECT_TRUE (takeLog().empty());
    now += 1;
    manager->synchronise (wanted);
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "start 3 muted" }));
    EXPECT_EQ (errors.size(), 1u) << "shown once per application";

    {
        const std::scoped_lock hold (state->lock);
        state->failingProcesses.clear();
    }
    // The failed retry at 115000 began another full delay, which ends at 130000.
    now += 15000;
    manager->synchronise (wanted);
    EXPECT_EQ (manager->running().size(), 2u);
}

TEST_F (Capture, aMuteChangeRebuildsTheCapturesWhoseTapCannotSwitch)
{
    // One-letter keys hash to their character codes, 97 and 98, so the set holds a before b, in
    // line with the order of the expected starts.
    const std::set<int> wanted { hash ("a"), hash ("b") };
    setApps ({ app ("a", { 1 }), app ("b", { 2 }) });
    manager->synchronise (wanted);
    takeLog();
    manager->mute = false;
    manager->synchronise (wanted);
    // The fake refuses to switch, so each tap is asked once and then ended. Both were muted, so
    // their new taps wait for the next pass.
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "switch to heard", "destroy, slot hash 0", "switch to heard", "destroy, slot hash 0" }));
    manager->synchronise (wanted);
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "start 1 heard", "start 2 heard" }));
    EXPECT_EQ (slots[0].generation.load(), 2) << "a restarted writer makes the reader start over";

    // Unmuted captures move nothing, so muting them rebuilds them in the same pass.
    manager->mute = true;
    manager->synchronise (wanted);
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "switch to muted", "destroy, slot hash 0", "switch to muted", "destroy, slot hash 0",
                                                       "start 1 muted", "start 2 muted" }));
}

TEST_F (Capture, aMuteChangeSwitchesRunningCapturesWithoutStoppingThem)
{
    state->switchable = true;
    const std::set<int> wanted { hash ("a"), hash ("b") };
    setApps ({ app ("a", { 1 }), app ("b", { 2 }) });
    manager->synchronise (wanted);
    takeLog();
    // Kept for comparison only. The address alone could be reused by a new tap, but the log check
    // rules out a restart.
    const auto* first = manager->running()[0].tap.get();

    // Captures start out muted, so going to false and then to true is a real change both times.
    for (const bool mute : { false, true })
    {
        manager->mute = mute;
        manager->synchronise (wanted);
        const juce::String switched = mute ? "switch to muted" : "switch to heard";
        EXPECT_EQ (takeLog(), (std::vector<juce::String> { switched, switched })) << "nothing stopped, nothing started";
        manager->synchronise (wanted);
        EXPECT_TRUE (takeLog().empty()) << "switched once";
        ASSERT_EQ (manager->running().size(), 2u);
        EXPECT_EQ (manager->running()[0].mute, mute);
        EXPECT_EQ (manager->running()[0].tap.get(), first);
        EXPECT_EQ (slots[0].generation.load(), 1) << "the reader goes on without starting over";
        EXPECT_EQ (slots[0].sourceId.load(), hash ("a"));
    }
}

TEST_F (Capture, destructionClearsEverySlotBeforeItsTapGoes)
{
    setApps ({ app ("a", { 1 }), app ("b", { 2 }) });
    manager->synchronise ({ hash ("a"), hash ("b") });
    takeLog();
    // TearDown resets the manager again, which does nothing on an empty pointer.
    manager.reset();
    EXPECT_EQ (takeLog(), (std::vector<juce::String> { "destroy, slot hash 0", "destroy, slot hash 0" }));
    EXPECT_EQ (liveTaps(), 0);
    for (const auto& slot : slots)
        EXPECT_EQ (slot.sourceId.load(), 0);
}

// One thread keeps rewriting the list and waking the lister while this one runs passes for ten
// seconds on the manager's own clock. A data race would surface as a crash or under a thread
// checker, not through the closing expectation.
TEST (CaptureThreads, listerAgainstPassIsRaceFree)
{
    auto state = std::make_shared<FakeBackend::State>();
    AppCaptureManager::Slots slots;
    AppRegistry::records().clear();
    {
        AppCaptureManager manager (slots, std::make_unique<FakeBackend> (state));
        std::atomic<bool> done { false };
        std::thread changer ([&]
                             {
                                 for (juce::uint32 i = 0; ! done; ++i)
                                 {
                                     {
                                         const std::scoped_lock hold (state->lock);
                                         // Application a cycles through processes 0, 1 and 2, and
                                         // b alternates between the names B0 and B1, so both the
                                         // capture and the registry paths see constant change.
                                         state->apps = { { "a", "A", { i % 3 } }, { "b", "B" + juce::String (i % 2), { 9 } } };
                                     }
                                     manager.appLister().notify();
                                     std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                 } });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        const std::set<int> wanted { appKeyHash ("a"), appKeyHash ("b") };
        while (std::chrono::steady_clock::now() < end)
        {
            manager.synchronise (wanted);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        done = true;
        // The thread uses the manager and done by reference, so it has to end before either leaves
        // this scope.
        changer.join();
        // Application b keeps process 9 throughout, so its capture has no reason to be rebuilt and
        // at least that one is running.
        EXPECT_FALSE (manager.running().empty());
    }
    AppRegistry::records().clear();
}
