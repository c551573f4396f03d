/*
 * Turns chosen folders into a list of files, and that list into pad assignments. collectAudioFiles
 * fixes the import order, targetSlots pairs positions in such a list with pads, and summaryText
 * words the result. The steps share no state: targetSlots sees only a file count, so a slot's
 * fileIndex is meaningful only against the list that gave the count. Nothing here loads a sample
 * or changes a pad.
 */
#include "pads/PadImportFiles.h"

#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <array>
#include <set>

namespace
{
// Takes the path below the chosen folder, so a chosen folder that itself lies under a dot folder
// still works. "Loops/.cache/a.wav" is caught by "/."; both separators are tested because either
// can occur.
bool inHiddenFolder (const juce::String& relative)
{
    return relative.startsWith (".") || relative.contains ("/.") || relative.contains ("\\.");
}

// Judges by name only; the file is not opened, so a damaged file can still pass.
bool readableExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension.isEmpty())
        return false;
    auto& formats = PadLoading::formats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        for (const auto& known : formats.getKnownFormat (i)->getFileExtensions())
            if (known.equalsIgnoreCase (extension))
                return true;
    return false;
}
} // namespace

juce::Array<juce::File> PadImport::collectAudioFiles (const juce::Array<juce::File>& folders, bool recursive)
{
    juce::Array<juce::File> result;
    // Shared by the whole run: with a folder and its own subfolder both chosen, a file keeps the
    // place where it was met first.
    std::set<juce::String> taken; // lower-case full paths
    for (const auto& folder : folders)
    {
        if (! folder.isDirectory())
            continue;
        struct Found
        {
            juce::File file;
            juce::String relative;
        };
        std::vector<Found> found;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, recursive, "*",
                                                       juce::File::FollowSymlinks::noCycles))
        {
            const auto relative = file.getRelativePathFrom (folder);
            if (inHiddenFolder (relative) || ! file.existsAsFile() || ! readableExtension (file))
                continue;
            found.push_back ({ file, relative });
        }
        // Natural order puts "Kick 2" before "Kick 10", where a plain comparison would reverse
        // them.
        std::stable_sort (found.begin(), found.end(), [] (const Found& a, const Found& b)
                          { return a.relative.compareNatural (b.relative, false) < 0; });
        for (const auto& f : found)
            if (taken.insert (f.file.getFullPathName().toLowerCase()).second)
                result.add (f.file);
    }
    return result;
}

std::vector<PadImport::Slot> PadImport::targetSlots (const SamplePads& pads, const Options& options, int totalFiles)
{
    std::vector<Slot> slots;
    if (options.startPad < 0 || options.startPad >= SamplePads::numPads)
        return slots;
    // Without continueBanks the end is the start pad's bank: from pad 20, (20 / 16) * 16 + 16 =
    // 32, so pads 20 to 31 are candidates.
    const int end = options.continueBanks ? SamplePads::numPads : (options.startPad / 16) * 16 + 16;
    for (int p = options.startPad; p < end && (int) slots.size() < totalFiles; ++p)
    {
        if (! options.replace && pads.pads[(size_t) p].sample.load() != nullptr)
            continue;
        // The index is the number of slots so far, so a skipped pad uses up no file.
        slots.push_back ({ p, (int) slots.size() });
    }
    return slots;
}

juce::String PadImport::summaryText (const std::vector<Slot>& slots, int totalFiles)
{
    std::array<int, 4> perBank {};
    std::array<int, 4> onlyPad {};
    for (const auto& s : slots)
    {
        const int bank = std::clamp (s.pad / 16, 0, 3);
        ++perBank[(size_t) bank];
        // Overwritten by each further pad of the bank, so it is read only where the count is 1.
        onlyPad[(size_t) bank] = s.pad;
    }
    juce::StringArray parts;
    for (int b = 0; b < 4; ++b)
    {
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + b));
        const int c = perBank[(size_t) b];
        if (c == 1)
            parts.add (tr ("Bank ") + letter + tr (" 1 pad (") + padLabel (onlyPad[(size_t) b]) + ")");
        else if (c > 1)
            parts.add (tr ("Bank ") + letter + " " + juce::String (c) + tr (" pads"));
    }
    const int fit = (int) slots.size();
    auto text = juce::String (fit) + tr (" of ") + juce::String (totalFiles) + tr (" files fit");
    text += parts.isEmpty() ? juce::String (".") : ": " + parts.joinIntoString (", ") + ".";
    if (totalFiles > fit)
        text += "\n" + juce::String (totalFiles - fit) + tr (" file(s) do not fit and are left out.");
    return text;
}
