/*
 * Plays the program's side of SceneHost and keeps what it is given in public fields, where a test
 * reads it afterwards. Overrides that run a callback or hook record the call first, so the records
 * stand in the order the calls came, even when a callback calls back in. What happens with no
 * scripted answer differs: a question waits for answer, a text prompt and an import go
 * unconfirmed, and a file chooser reports an empty file at once. Work given to post waits for
 * runPosted.
 */
#pragma once

// A scripted program around the scene list and the project file: dialogs and
// choosers keep their callbacks until the test answers them (or answer at once
// from a queue of scripted answers), and everything shown is recorded.

#include "document/SceneHost.h"

#include <deque>
#include <map>
#include <optional>

class FakeSceneHost : public SceneHost
{
public:
    struct Shown
    {
        std::vector<std::pair<int, juce::String>> items;
        int selectedId = 0;
        juce::String tooltip;
        bool previous = false, next = false;
    };
    Shown box;
    int boxFills = 0;
    juce::String storeText = "Store";
    int storeTextSets = 0;

    struct Asked
    {
        SceneQuestion box;
        std::function<void (int)> answer;
    };
    std::vector<Asked> questions;
    /** Answers given at once, in order; with none left a question waits for answer(). */
    std::deque<int> scriptedAnswers;
    std::vector<std::pair<juce::String, juce::String>> told;
    std::vector<SceneTextPrompt> prompts;
    std::deque<juce::String> scriptedTexts;
    std::vector<SceneFileRequest> choosers;
    std::deque<juce::File> scriptedFiles;
    std::map<juce::String, juce::String> settings;
    int settingWrites = 0;
    juce::StringArray announcements;
    std::vector<std::pair<float, float>> fades;
    int defaultChannelResets = 0, masterChannelResets = 0;
    /** Runs when the strips are replaced: true for the default set, false for a Master alone. */
    std::function<void (bool defaults)> onReplaceChannels;
    std::function<void (float step, float target)> onFade;
    NewSceneInfo wizardInfo;
    std::function<void (const NewSceneRequest&)> wizardDone;
    int wizardsShown = 0;
    bool gateClosed = false;
    int gateStops = 0;
    std::vector<std::function<void()>> posted;

    /** Answers the oldest waiting question. */
    void answer (int result)
    {
        // An answered question keeps its record with an empty callback, so the first one that
        // still has a callback is the oldest waiting. With none waiting, the result is dropped.
        for (auto& q : questions)
            if (q.answer)
            {
                // Moved out before the call, because the callback may ask again and grow
                // questions, which would leave q dangling.
                auto f = std::move (q.answer);
                q.answer = nullptr;
                f (result);
                return;
            }
    }
    void runPosted()
    {
        // The list is taken away first, so work posted by these functions waits for the next run
        // instead of changing the list under the loop.
        auto functions = std::move (posted);
        posted.clear();
        for (auto& f : functions)
            f();
    }
    juce::StringArray boxTexts() const
    {
        juce::StringArray texts;
        for (auto& [id, text] : box.items)
            texts.add (text);
        return texts;
    }

    void showSceneList (const std::vector<std::pair<int, juce::String>>& items, int selectedId, const juce::String& tooltip,
                        bool previousEnabled, bool nextEnabled) override
    {
        box = { items, selectedId, tooltip, previousEnabled, nextEnabled };
        ++boxFills;
    }
    void setStoreButtonText (const juce::String& text) override
    {
        storeText = text;
        ++storeTextSets;
    }
    void ask (const SceneQuestion& q, std::function<void (int)> answerWith) override
    {
        questions.push_back ({ q, nullptr });
        if (! scriptedAnswers.empty())
        {
            const int result = scriptedAnswers.front();
            // Taken off the queue before the call, so a question asked from inside the callback
            // gets the next answer: with 1 and 2 scripted, the outer question gets 1 and the inner
            // one 2.
            scriptedAnswers.pop_front();
            answerWith (result);
        }
        else
            questions.back().answer = std::move (answerWith);
    }
    void tell (SceneQuestion::Icon, const juce::String& title, const juce::String& message) override { told.emplace_back (title, message); }
    // With no scripted text, confirmed is not called, and it is not kept for later either.
    void askText (const SceneTextPrompt& prompt, std::function<void (const juce::String&)> confirmed) override
    {
        prompts.push_back (prompt);
        if (! scriptedTexts.empty())
        {
            const auto text = scriptedTexts.front();
            scriptedTexts.pop_front();
            confirmed (text);
        }
    }
    void chooseFile (const SceneFileRequest& request, std::function<void (const juce::File&)> done) override
    {
        choosers.push_back (request);
        juce::File chosen;
        if (! scriptedFiles.empty())
        {
            chosen = scriptedFiles.front();
            scriptedFiles.pop_front();
        }
        done (chosen);
    }
    // Reading an unknown key adds it with an empty text, so settingWrites, not the size of
    // settings, tells how much was written.
    juce::String readSetting (const juce::String& key) override { return settings[key]; }
    void writeSetting (const juce::String& key, const juce::String& value) override
    {
        settings[key] = value;
        ++settingWrites;
    }
    void announce (const juce::String& text) override { announcements.add (text); }
    double publishedSampleRate() override { return rate; }
    void setSceneFade (float step, float target) override
    {
        fades.emplace_back (step, target);
        if (onFade)
            onFade (step, target);
    }
    void replaceWithDefaultChannels() override
    {
        ++defaultChannelResets;
        if (onReplaceChannels)
            onReplaceChannels (true);
    }
    void replaceWithMasterChannel() override
    {
        ++masterChannelResets;
        if (onReplaceChannels)
            onReplaceChannels (false);
    }
    void showNewSceneWizard (NewSceneInfo info, std::function<void (const NewSceneRequest&)> done) override
    {
        // A second wizard replaces the callback of the first, so only the latest one can be
        // answered.
        wizardInfo = std::move (info);
        wizardDone = std::move (done);
        ++wizardsShown;
    }
    bool remoteHelpStopsFileDialog() override
    {
        // Only calls made while the gate is closed count as stops.
        gateStops += gateClosed ? 1 : 0;
        return gateClosed;
    }
    void post (std::function<void()> function) override { posted.push_back (std::move (function)); }

    bool blockedByRemoteHelp() override { return quitBlocked; }
    void saveAudioDeviceState() override { ++deviceStateSaves; }
    void stopMessageLoop (bool restart) override
    {
        ++loopStops;
        // One request to restart is enough: a later stop without it does not clear the flag.
        restartRequested = restartRequested || restart;
    }
    bool runningProcessing64() override { return processing64; }

    void showImportScenesDialog (const SceneImportRequest& request, std::function<void (const std::vector<bool>&, int)> confirmed) override
    {
        imports.push_back (request);
        if (importAnswer)
            confirmed (importAnswer->first, importAnswer->second);
    }

    std::vector<SceneImportRequest> imports;
    /** The tick boxes and the position the import dialog answers with; none cancels. */
    std::optional<std::pair<std::vector<bool>, int>> importAnswer;
    double rate = 48000.0;
    bool quitBlocked = false, restartRequested = false, processing64 = true;
    int deviceStateSaves = 0, loopStops = 0;
};
