/*
 * Maps an effect name and a preset name to a JSON file below presetRoot and moves presets between
 * that file and memory. Paths go through folderFor, which reads presetRoot afresh on each call, so
 * the root must be set before listing, loading or saving. Loading and migration share readObject
 * and typeOf, which reject text that is not an object or has no usable type. Listing the "FX
 * Chain" presets also triggers the migration, so it can move files before it returns names.
 */
#include "ui/controls/EffectPresets.h"

#include "platform/PlatformPaths.h"
#include "platform/TextFiles.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <limits>

namespace EffectPresets
{
juce::File presetRoot;

namespace
{
constexpr const char* presetsFolderName = "Plug-In Presets";
constexpr const char* filePattern = "*.zantufxpreset";

// Former folder names of effects this program still has, and where their presets live now.
struct Rename
{
    const char* oldName;
    const char* newName;
};
// Files in these old folders move by folder alone, without a look at their type.
constexpr Rename renames[] = { { "Env Shaper", "Envelope Shaper" } };

constexpr int fxChainTypeCode = 37;

// Starts as an empty path, so listing before presetRoot is set migrates nothing and leaves the
// later run still to come.
juce::File lastMigratedRoot;

juce::Array<juce::File> presetFilesIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};
    return folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, filePattern);
}

/** The object a preset file holds, or a void var. */
juce::var readObject (const juce::File& file)
{
    const auto text = JsonText::readCapped (file, maxPresetFileBytes);
    if (! text)
        return {};
    // An array counts as an object to var::isObject; only a real object has members.
    auto parsed = JsonText::parseShallow (*text);
    return parsed.getDynamicObject() != nullptr && ! parsed.isArray() ? parsed : juce::var();
}

/** "type" as an int: -1 when absent, not a whole number or out of range. */
int typeOf (const juce::var& object)
{
    // The object must hold a DynamicObject, which callers check first. A type of 37.0 gives 37,
    // while 37.5, true or the string "37" gives -1.
    const auto& v = object.getDynamicObject()->getProperty ("type");
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return -1;
    const auto d = (double) v;
    // The range is checked before the cast, as converting a double that does not fit an int is
    // undefined.
    if (! std::isfinite (d) || d != std::floor (d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return -1;
    return (int) d;
}

bool moveUnlessTaken (const juce::File& source, const juce::File& targetFolder)
{
    const auto target = targetFolder.getChildFile (source.getFileName());
    // On a name clash the file already there wins and the source stays in its old folder.
    if (target.exists())
        return false;
    // The folder is created only when a file is about to move into it, so a migration with nothing
    // to move leaves no empty folder.
    if (! targetFolder.isDirectory() && ! targetFolder.createDirectory().wasOk())
        return false;
    return source.moveFileTo (target);
}
} // namespace

juce::File defaultRoot()
{
    return platform::PlatformPaths::music ("ZantuMix-Duvu");
}

juce::String safeName (const juce::String& name)
{
    return juce::File::createLegalFileName (name.trim()).trim();
}

juce::File folderFor (const juce::String& effectName, int typeCode)
{
    auto folder = safeName (effectName);
    // With type code 12, the name ".." gives the folder "_12" instead of climbing out of the
    // presets folder.
    if (folder.isEmpty() || folder == "." || folder == "..")
        folder = "_" + juce::String (typeCode);
    return presetRoot.getChildFile (presetsFolderName).getChildFile (folder);
}

juce::File fileFor (const juce::String& effectName, const juce::String& presetName, int typeCode)
{
    return folderFor (effectName, typeCode).getChildFile (safeName (presetName) + extension);
}

void migrateFolders()
{
    for (const auto& row : renames)
    {
        const auto newFolder = folderFor (row.newName);
        for (const auto& file : presetFilesIn (folderFor (row.oldName)))
            moveUnlessTaken (file, newFolder);
    }

    const auto chainFolder = folderFor ("FX Chain");
    for (const auto& file : presetFilesIn (folderFor ("Channel Strip")))
    {
        const auto object = readObject (file);
        // Only files of the chain's type leave this folder; other files, unreadable ones included,
        // stay where they are.
        if (object.getDynamicObject() != nullptr && typeOf (object) == fxChainTypeCode)
            moveUnlessTaken (file, chainFolder);
    }
}

juce::StringArray listNames (const juce::String& effectName, int typeCode)
{
    if (effectName == "FX Chain" && presetRoot != lastMigratedRoot)
    {
        // Recorded before the moves, so files that could not be moved are not tried again at each
        // listing. Only the latest root is kept: going from root A to B and back to A migrates A
        // again.
        lastMigratedRoot = presetRoot;
        migrateFolders();
    }

    juce::StringArray names;
    for (const auto& file : presetFilesIn (folderFor (effectName, typeCode)))
        names.add (file.getFileNameWithoutExtension());
    // Natural order puts "Bass 2" before "Bass 10".
    names.sortNatural();
    return names;
}

bool load (const juce::String& effectName, int typeCode, const juce::String& presetName, EffectPreset& preset)
{
    const auto object = readObject (fileFor (effectName, presetName, typeCode));
    if (object.getDynamicObject() == nullptr || typeOf (object) != typeCode)
        return false;

    // Filled apart from the caller's preset, which therefore stays unchanged whenever this returns
    // false.
    EffectPreset read;
    auto* members = object.getDynamicObject();
    const auto& state = members->getProperty ("state");
    if (state.isString())
        read.state = state.toString();

    if (const auto* values = members->getProperty ("values").getArray())
    {
        read.values.reserve ((size_t) values->size());
        for (const auto& v : *values)
        {
            // One bad element refuses the whole preset, as skipping it would shift the later
            // values to other positions.
            if (! (v.isInt() || v.isInt64() || v.isDouble()))
                return false;
            const auto d = (double) v;
            // A finite double such as 1e39 is still too large for a float, so the size is checked
            // before the cast.
            if (! std::isfinite (d) || std::abs (d) > std::numeric_limits<float>::max())
                return false;
            read.values.push_back ((float) d);
        }
    }

    if (read.state.isEmpty() && read.values.empty())
        return false;
    preset = std::move (read);
    return true;
}

juce::String toJson (int typeCode, const EffectPreset& preset)
{
    auto* object = new juce::DynamicObject();
    // The var takes the reference that keeps the new object alive and frees it on return.
    juce::var holder (object);
    object->setProperty ("type", typeCode);
    // A non-empty state wins and the values are then not written. A preset with neither gets an
    // empty array, which load refuses.
    if (preset.state.isEmpty())
    {
        juce::Array<juce::var> values;
        for (auto v : preset.values)
            values.add ((double) v);
        object->setProperty ("values", values);
    }
    else
        object->setProperty ("state", preset.state);
    return juce::JSON::toString (holder, true, 15);
}

juce::String save (const juce::String& effectName, int typeCode, const juce::String& presetName, const EffectPreset& preset)
{
    if (safeName (presetName).isEmpty())
        return tr ("The preset needs a name.");

    const auto file = fileFor (effectName, presetName, typeCode);
    const auto failure = tr ("Cannot write") + " \"" + file.getFullPathName() + "\".";
    // This also succeeds when the folder already exists.
    if (! file.getParentDirectory().createDirectory().wasOk())
        return failure;

    const auto text = toJson (typeCode, preset);
    if (! platform::writeTextFile (file, text))
        return failure;
    return {};
}
} // namespace EffectPresets
