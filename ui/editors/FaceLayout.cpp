#include "ui/editors/FaceLayout.h"

#include "common/resources/BinaryData.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/FaceValues.h"
#include "ui/editors/LayoutEditor.h"
#include "ui/look/text/JsonText.h"

#include <cmath>
#include <limits>

namespace FaceLayout
{
namespace
{
const juce::Identifier format ("format"), version ("version"), window ("window"), w ("w"), h ("h");

constexpr double anyNumber = std::numeric_limits<double>::max();

void log (const juce::String& line) { juce::Logger::writeToLog (line); }

juce::String compiledIn (const juce::String& name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ((name + "_zantumixui").toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8 (data, size);
}

/** The integer part of a window dimension; missing or not finite reads as the default. */
double dimension (const juce::var& windowObject, const juce::Identifier& key, double fallback)
{
    return std::trunc (FaceValues::number (windowObject, key, fallback, -anyNumber, anyNumber));
}
} // namespace

juce::String layoutText (const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZANTUMIX_LAYOUT_DIR", {});
    if (folder.isNotEmpty() && name.isNotEmpty() && ! name.containsAnyOf ("/\\") && ! name.startsWith ("."))
    {
        // A relative folder is taken from the working directory, as a shell user would mean it.
        const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name + ".zantumixui");
        if ((candidate.exists() || candidate.isSymbolicLink()) && ! candidate.isDirectory())
        {
            // readCapped takes only a regular file (links followed) within the cap, so a pipe
            // or device of that name is never opened and cannot block the message thread, and
            // only bytes that are a whole text (no NUL, no invalid sequence anywhere).
            if (auto text = JsonText::readCapped (candidate, maxFileBytes))
                return *text;
            log ("face layout file " + candidate.getFullPathName() + " skipped: not a regular file of at most 4 MB of UTF-8 text");
        }
    }
    return compiledIn (name);
}

Checked check (const juce::String& text)
{
    if (! JsonText::isValidUtf8 (text))
        return { {}, "invalid JSON: the text is not UTF-8" };
    if (JsonText::hasOverlongNumber (text))
        return { {}, "invalid JSON: a number too long to read" };
    if (JsonText::hasBareMinus (text))
        return { {}, "invalid JSON: a minus sign without a number" };
    if (JsonText::nestsTooDeeply (text))
        return { {}, "invalid JSON: nested deeper than " + juce::String (JsonText::maxNesting) + " levels" };
    juce::var document;
    if (const auto parsed = JsonText::parse (text, document); parsed.failed())
    {
        // The parser takes only objects and arrays as a document; a lone value is valid JSON
        // that is simply not a layout.
        if (! JsonText::parseValue (text).isVoid())
            return { {}, "not a zantumixui layout (version 1)" };
        return { {}, "invalid JSON: " + parsed.getErrorMessage() };
    }

    const auto versionNumber = FaceValues::number (document, version, std::nan (""), -anyNumber, anyNumber);
    const auto& windowObject = document.getProperty (window, {});
    if (! document.isObject() || FaceValues::text (document, format) != "zantumixui" || ! std::isfinite (versionNumber)
        || std::trunc (versionNumber) != 1.0 || ! windowObject.isObject() || windowObject.isArray())
        return { {}, "not a zantumixui layout (version 1)" };

    const auto width = dimension (windowObject, w, 600.0), height = dimension (windowObject, h, 400.0);
    if (! (width >= 1.0 && width <= maxWidth && height >= 1.0 && height <= maxHeight))
        return { {}, "window size out of range" };
    return { document, {} };
}

int windowWidth (const juce::var& windowObject) { return FaceValues::integer (windowObject, w, 600, 1, maxWidth); }
int windowHeight (const juce::var& windowObject) { return FaceValues::integer (windowObject, h, 400, 1, maxHeight); }
} // namespace FaceLayout

std::unique_ptr<juce::Component> createLayoutEditor (InsertEffect& effect, const juce::String& layoutName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto refuse = [&] (const juce::String& diagnostic) -> std::unique_ptr<juce::Component>
    {
        // An empty component would leave the effect without controls: its generic editor serves.
        juce::Logger::writeToLog ("face layout \"" + layoutName + "\" rejected: " + diagnostic);
        return std::make_unique<GenericEffectEditor> (effect);
    };

    const auto checked = FaceLayout::check (FaceLayout::layoutText (layoutName));
    if (checked.diagnostic.isNotEmpty())
        return refuse (checked.diagnostic);

    auto editor = std::make_unique<LayoutEditor> (effect, checked.document);
    if (! editor->problems.isEmpty())
    {
        const auto diagnostic = editor->problems.joinIntoString ("; ");
        editor.reset();
        return refuse (diagnostic);
    }
    return editor;
}
