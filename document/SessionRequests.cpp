// Scene templates, and the requests that end the program's run: quit, restart
// and the processing precision (SceneDocument, third source).

#include "document/SceneDocument.h"

#include "document/plist/Plist.h"
#include "platform/PlatformPaths.h"

#include <algorithm>

namespace
{
// Upper bound on the files listSceneTemplates sorts and returns.
constexpr int maxTemplateFiles = 10000;
} // namespace

//==================================================================================================
juce::File SceneDocument::sceneTemplateFolder() { return platform::PlatformPaths::library ("ZantuMixDuvu/SceneTemplates"); }

juce::Array<juce::File> SceneDocument::listSceneTemplates()
{
    // The false keeps the search to the folder itself, so templates in subfolders are not listed.
    auto files = sceneTemplateFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, juce::String ("*") + templateExtension);
    // The cut comes before the sort and so bounds the sorting too. Past the limit, the files kept
    // are the first ones the search returned, not the first by name.
    if (files.size() > maxTemplateFiles)
        files.removeRange (maxTemplateFiles, files.size());
    // The order is by path without regard to case. All files share one folder, so this is file
    // name order, which can differ from the names sceneTemplateName reads.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

juce::String SceneDocument::sceneTemplateName (const juce::File& file)
{
    const auto root = readPlistFile (file);
    // readPlistFile gives void for a missing or damaged file, so such a file falls back to its
    // file name, as does one with an empty name entry.
    const auto name = root.isObject() ? root["name"].toString() : juce::String();
    return name.isNotEmpty() ? name : file.getFileNameWithoutExtension();
}

void SceneDocument::saveSceneAsTemplate()
{
    // With no valid active scene the prompt starts with a fixed word, and the scene list is not
    // indexed.
    const bool inList = activeScene >= 0 && activeScene < (int) scenes.size();
    const auto initial = inList ? scenes[(size_t) activeScene].name : juce::String ("Template");
    // The answer can arrive after the document is gone, so the callback tests the token before it
    // uses a member.
    host.askText ({ tr ("Save as Template"), tr ("Template name:"), initial, tr ("Save") }, [this, weak = token()] (const juce::String& typed)
                  {
        if (weak.expired())
            return;
        const auto name = typed.trim();
        // A name made only of characters a file name cannot hold names no file.
        if (name.isEmpty() || juce::File::createLegalFileName (name).isEmpty())
            return;
        // Either kind of clash counts. "A/B" and "AB" both map to the file name "AB", which the
        // file test catches; the loop catches a template whose stored name matches although its
        // file is called something else.
        bool exists = sceneTemplateFolder().getChildFile (juce::File::createLegalFileName (name) + templateExtension).existsAsFile();
        for (const auto& file : listSceneTemplates())
            exists = exists || sceneTemplateName (file) == name;
        if (! exists)
        {
            writeSceneTemplate (name);
            return;
        }
        SceneQuestion box;
        box.icon = SceneQuestion::warning;
        box.title = tr ("Replace Template");
        box.message = tr ("A template named \"") + name + tr ("\" already exists.\nDo you want to replace it?");
        box.buttons = { { tr ("Replace"), 1 }, { tr ("Cancel"), 0 } };
        host.ask (box, [this, weak, name] (int result)
                  {
            if (! weak.expired() && result == 1)
                writeSceneTemplate (name); }); });
}

void SceneDocument::writeSceneTemplate (const juce::String& name)
{
    auto state = mixer.captureMixerState (true);
    if (auto* object = state.getDynamicObject())
    {
        // The var shares its object by reference, so these removals show in the state written
        // below.
        object->removeProperty ("audioDevice");
        object->removeProperty ("ioNames");
    }
    writeSceneTemplateFile (name, state);
}

bool SceneDocument::writeSceneTemplateFile (const juce::String& name, const juce::var& state)
{
    auto* root = new juce::DynamicObject();
    // The var takes a share in the object's ownership; root stays usable while file lives and must
    // not be deleted.
    juce::var file (root);
    root->setProperty ("app", "Zantu Mix");
    root->setProperty ("version", 1);
    root->setProperty ("name", name);
    root->setProperty ("state", state);
    // The stored name keeps the typed characters and only the file name is reduced to legal ones.
    // If nothing legal is left, no file is written.
    const auto legal = juce::File::createLegalFileName (name);
    return legal.isNotEmpty() && writePlistFile (sceneTemplateFolder().getChildFile (legal + templateExtension), file);
}

//==================================================================================================
void SceneDocument::requestQuit()
{
    if (host.blockedByRemoteHelp())
        return;
    // Saved ahead of the unsaved-changes question, so it does not depend on the answer.
    host.saveAudioDeviceState();
    confirmUnsaved ([this, weak = token()]
                    {
        if (! weak.expired())
            host.stopMessageLoop (false); });
}

// Takes the same steps as requestQuit; only the flag given to stopMessageLoop differs.
void SceneDocument::requestRestart()
{
    if (host.blockedByRemoteHelp())
        return;
    host.saveAudioDeviceState();
    confirmUnsaved ([this, weak = token()]
                    {
        if (! weak.expired())
            host.stopMessageLoop (true); });
}

void SceneDocument::chooseProcessing (bool use64)
{
    const auto label = tr ("Processing") + ": " + (use64 ? tr ("64-bit (best quality)") : tr ("32-bit (light CPU)"));
    // The setting is written even when the choice is already running, because an earlier "Later"
    // may have stored the other one. Running 32-bit with "1" stored, choosing 32-bit puts "0" back
    // without a question.
    if (use64 == host.runningProcessing64())
    {
        host.writeSetting ("processing64", use64 ? "1" : "0");
        host.announce (label);
        return;
    }
    SceneQuestion box;
    box.icon = SceneQuestion::question;
    box.title = tr ("Processing");
    box.message = use64 ? tr ("64-bit processing starts after a restart. Restart now?") : tr ("32-bit processing starts after a restart. Restart now?");
    box.buttons = { { tr ("Restart Now"), 1 }, { tr ("Later"), 2 }, { tr ("Cancel"), 0 } };
    host.ask (box, [this, weak = token(), use64, label] (int result)
              {
        // Only 1 and 2 store the choice; another result leaves the setting as it was.
        if (weak.expired() || (result != 1 && result != 2))
            return;
        host.writeSetting ("processing64", use64 ? "1" : "0");
        host.announce (label + tr (" - after restart"));
        // The setting is already written here, so it holds for the next start even if
        // requestRestart returns early.
        if (result == 1)
            requestRestart(); });
}
