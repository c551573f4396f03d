// plistconv: the property-list codec on the command line, for reviewers and
// for checking files by hand.
//
//   plistconv --to-plist IN.json OUT.plist   writes the JSON object as a property list
//   plistconv --to-json IN.plist             prints the property list as one line of JSON
//
// Input files are read size-capped; the property list is written to a
// temporary file moved over OUT.plist. Exit code 0 on success, 1 on any
// failure (with one line on standard error), 2 for a wrong command line.

#include "document/plist/Plist.h"
#include "platform/TextFiles.h"
#include "tools/common/ToolStart.h"
#include "ui/look/text/JsonText.h"

#include <cmath>
#include <iostream>

namespace
{
constexpr juce::int64 maxJsonBytes = 64 * 1024 * 1024;

/** JSON text of a value on one line. Reals are written with the property list's exact
    digits and always look like reals (".0" added to a whole number), so reading the text
    back keeps integers and reals apart; JUCE's own writer keeps only 15 digits. Written to a
    stream, whose buffer grows by doubling: a million-element array stays linear. */
void writeJson (juce::MemoryOutputStream& out, const juce::var& v)
{
    if (auto* array = v.getArray())
    {
        out << "[";
        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ", ";
            writeJson (out, array->getReference (i));
        }
        out << "]";
    }
    else if (auto* object = v.getDynamicObject())
    {
        out << "{";
        bool first = true;
        for (auto& p : object->getProperties())
        {
            if (! first)
                out << ", ";
            first = false;
            out << "\"" << juce::JSON::escapeString (p.name.toString()) << "\": ";
            writeJson (out, p.value);
        }
        out << "}";
    }
    else if (v.isDouble())
    {
        auto text = formatPlistReal ((double) v);
        if (! std::isfinite ((double) v))
            text = "null";
        else if (! text.containsAnyOf (".eE"))
            text << ".0";
        out << text;
    }
    else if (v.isString())
    {
        out << "\"" << juce::JSON::escapeString (v.toString()) << "\"";
    }
    else
    {
        out << juce::JSON::toString (v, true);
    }
}

int fail (const juce::String& message)
{
    std::cerr << message.toStdString() << "\n";
    return 1;
}

int toPlist (const juce::File& in, const juce::File& out)
{
    const auto text = platform::readTextFile (in, maxJsonBytes);
    if (! text.has_value())
        return fail ("cannot read " + in.getFullPathName());
    const auto value = JsonText::parseShallow (*text);
    if (value.getDynamicObject() == nullptr)
        return fail ("not a JSON object: " + in.getFullPathName());
    if (! writePlistFile (out, value))
        return fail ("cannot write " + out.getFullPathName());
    return 0;
}

int toJson (const juce::File& in)
{
    const auto value = readPlistFile (in);
    if (value.getDynamicObject() == nullptr)
        return fail ("not a property list: " + in.getFullPathName());
    juce::MemoryOutputStream text;
    writeJson (text, value);
    std::cout.write (static_cast<const char*> (text.getData()), (std::streamsize) text.getDataSize());
    std::cout << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    auto file = [] (const char* path)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path)); };
    const juce::String mode = argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String();
    if (mode == "--to-plist" && argc == 4)
        return toPlist (file (argv[2]), file (argv[3]));
    if (mode == "--to-json" && argc == 3)
        return toJson (file (argv[2]));
    constexpr const char* usage = "usage: plistconv --to-plist IN.json OUT.plist | --to-json IN.plist\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << usage;
        return 0;
    }
    std::cerr << usage;
    return 2;
}
