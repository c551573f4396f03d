#include "pads/PadKitFile.h"

#include "pads/PadKitJson.h"
#include "platform/TextFiles.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
const juce::Identifier keyPads ("pads"), keyPath ("path");

bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

/** Every property present has the type a kit writes: a file value of another type is refused
    rather than converted, so a damaged kit never half-replaces the live one. */
bool hasKitTypes (const juce::var& object, std::initializer_list<const char*> texts,
                  std::initializer_list<const char*> numbers, std::initializer_list<const char*> flags)
{
    for (auto* key : texts)
        if (object.hasProperty (key) && ! object[key].isString())
            return false;
    for (auto* key : numbers)
        if (object.hasProperty (key) && ! isNumber (object[key]))
            return false;
    for (auto* key : flags)
        if (object.hasProperty (key) && ! object[key].isBool())
            return false;
    return true;
}

bool isKitValue (const juce::var& kit)
{
    if (kit.getDynamicObject() == nullptr || ! kit[keyPads].isArray())
        return false;
    if (! hasKitTypes (kit, { "midiPort" }, { "midiChannel", "masterGain", "stopNote", "stopCc" }, { "velocity", "normalize" }))
        return false;
    const auto& list = *kit[keyPads].getArray();
    if (list.size() > SamplePads::numPads)
        return false;
    for (const auto& entry : list)
    {
        if (entry.isVoid())
            continue;
        if (entry.getDynamicObject() == nullptr
            || ! hasKitTypes (entry, { "path", "name" }, { "gain", "start", "end", "note", "choke", "cc", "key", "colour" }, {}))
            return false;
    }
    return true;
}

bool isExistingFile (const juce::File& f)
{
    return f.existsAsFile();
}

/** The sample a stored path means, or none: the path itself (absolute, from "~", or relative
    to the kit), else its last component in the samples folder, else beside the kit. */
juce::File resolveSamplePath (const juce::String& stored, const juce::File& kitFolder, const juce::File& samplesFolder)
{
    const auto candidate = stored.startsWith ("~") || stored.startsWith ("/") ? juce::File (stored)
                                                                              : kitFolder.getChildFile (stored);
    if (isExistingFile (candidate))
        return candidate;
    const auto name = stored.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    if (name.isEmpty() || name == "." || name == "..")
        return {};
    for (const auto& folder : { samplesFolder, kitFolder })
        if (const auto f = folder.getChildFile (name); isExistingFile (f))
            return f;
    return {};
}

/** Copies source over target through a temporary file beside it, so a failed copy leaves
    what was there. */
bool copyReplacing (const juce::File& source, const juce::File& target)
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    return source.copyFileTo (temp.getFile()) && platform::renameOver (temp.getFile(), target);
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a.getFullPathName().equalsIgnoreCase (b.getFullPathName()))
        return true;
    if (! a.existsAsFile() || ! b.existsAsFile())
        return false;
    const auto id = a.getFileIdentifier();
    return id != 0 && id == b.getFileIdentifier();
}

/** Copies every pad's sample into folder once and rewrites the entries' paths relative to the
    kit. Names already taken by a sample of this save inside the folder are reserved first,
    so no copy lands on a file another pad still reads. */
bool copySamplesInto (juce::Array<juce::var>& list, const juce::File& folder, juce::String& error)
{
    std::map<juce::String, juce::String> copied; // source path (exact) -> name in folder
    std::set<juce::String> usedNames; // lower case

    for (const auto& entry : list)
    {
        const auto path = entry[keyPath].toString();
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;
        if (const juce::File source (path); source.existsAsFile() && source.getParentDirectory() == folder)
        {
            copied[source.getFullPathName()] = source.getFileName();
            usedNames.insert (source.getFileName().toLowerCase());
        }
    }

    for (auto& entry : list)
    {
        const auto path = entry[keyPath].toString();
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            continue;
        const juce::File source (path);
        juce::String name;
        if (auto found = copied.find (source.getFullPathName()); found != copied.end())
            name = found->second;
        else
        {
            name = source.getFileName();
            for (int n = 2; usedNames.count (name.toLowerCase()) != 0; ++n)
                name = source.getFileNameWithoutExtension() + " (" + juce::String (n) + ")" + source.getFileExtension();
            usedNames.insert (name.toLowerCase());

            const auto target = folder.getChildFile (name);
            if (! sameFile (target, source) && ! copyReplacing (source, target))
            {
                error = tr ("Could not copy ") + source.getFileName() + " to " + folder.getFullPathName();
                return false;
            }
            copied[source.getFullPathName()] = name;
        }
        if (auto* object = entry.getDynamicObject())
            object->setProperty (keyPath, folder.getFileName() + "/" + name);
    }
    return true;
}
} // namespace

juce::File PadKitFile::samplesFolderFor (const juce::File& kitFile)
{
    return kitFile.getParentDirectory().getChildFile (kitFile.getFileNameWithoutExtension() + " Samples");
}

namespace
{
juce::String countSentence (const juce::StringArray& refusals)
{
    return juce::String (refusals.size()) + tr (" samples of the kit could not be read; their pads stay empty.");
}
} // namespace

juce::String PadKitFile::unreadSamplesText (const juce::StringArray& refusals)
{
    if (refusals.size() <= 1)
        return refusals.joinIntoString ({});
    constexpr int named = 3;
    juce::StringArray parts { countSentence (refusals) };
    for (int i = 0; i < std::min (named, refusals.size()); ++i)
        parts.add (refusals[i]);
    if (refusals.size() > named)
        parts.add ("+ " + juce::String (refusals.size() - named) + tr (" more"));
    return parts.joinIntoString (" ");
}

juce::String PadKitFile::unreadSamplesHeadline (const juce::StringArray& refusals)
{
    return refusals.size() <= 1 ? refusals.joinIntoString ({}) : countSentence (refusals);
}

bool loadKitFile (SamplePads& pads, const juce::File& kitFile, juce::String& error, juce::StringArray* refusals)
{
    error = {};
    if (refusals != nullptr)
        refusals->clear();
    const auto refuse = [&]
    {
        error = kitFile.getFileName() + tr (" is not a sample pad kit.");
        return false;
    };

    const auto text = JsonText::readCapped (kitFile, (size_t) PadKitFile::maxKitBytes);
    if (! text.has_value())
        return refuse();
    auto kit = JsonText::parseShallow (*text);
    if (! isKitValue (kit))
        return refuse();

    const auto kitFolder = kitFile.getParentDirectory();
    const auto samplesFolder = PadKitFile::samplesFolderFor (kitFile);
    for (auto& entry : *kit[keyPads].getArray())
    {
        const auto stored = entry[keyPath].toString();
        if (stored.isEmpty())
            continue;
        if (const auto found = resolveSamplePath (stored, kitFolder, samplesFolder); found != juce::File())
            entry.getDynamicObject()->setProperty (keyPath, found.getFullPathName());
        else if (juce::File::isAbsolutePath (stored) ? juce::File (stored).isDirectory() : kitFolder.getChildFile (stored).isDirectory())
            return refuse(); // a sample path naming a folder: not a kit this program wrote
        else if (! juce::File::isAbsolutePath (stored))
            // Found nowhere: named where the kit would have it, so that the refusal names the file.
            entry.getDynamicObject()->setProperty (keyPath, kitFolder.getChildFile (stored).getFullPathName());
    }

    samplePadsFromVar (pads, kit, refusals);
    if (pads.onChange != nullptr)
        pads.onChange();
    return true;
}

bool saveKitFile (const SamplePads& pads, const juce::File& target, bool copySamples, juce::String& error)
{
    error = {};
    auto kit = samplePadsToVar (pads);
    if (copySamples)
    {
        const auto folder = PadKitFile::samplesFolderFor (target);
        if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        {
            error = tr ("Could not create the folder ") + folder.getFullPathName();
            return false;
        }
        if (! copySamplesInto (*kit[keyPads].getArray(), folder, error))
            return false;
    }

    // The framework's writer ends lines with CR LF; kit files use LF.
    const auto text = juce::JSON::toString (kit, false, 15).replace ("\r\n", "\n");
    if (! platform::writeTextFile (target, text))
    {
        error = tr ("Could not write ") + target.getFullPathName();
        return false;
    }
    return true;
}
