#include "document/plist/Plist.h"

#include "platform/TextFiles.h"
#include "ui/look/text/XmlText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const char* const documentHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Elements written as one line of text, even when the text is empty.
bool isTextElement (const juce::String& tag)
{
    return tag == "key" || tag == "string" || tag == "integer" || tag == "real";
}

void appendEscaped (juce::OutputStream& out, const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();
        if (c == '"')
            out << "&quot;";
        else if (c == '&')
            out << "&amp;";
        else if (c == '<')
            out << "&lt;";
        else if (c == '>')
            out << "&gt;";
        // A carriage return goes as a reference: a reader turns a raw one (and CR LF) into a
        // line feed, so the text would not read back as it was.
        else if (c == '\n' || (c >= 32 && c <= 126 && c != '^' && c != '`'))
            out.writeByte ((char) c);
        else
            out << "&#" << juce::String ((juce::int64) c) << ";";
    }
}

// The text goes to a stream: appending to a juce::String reallocates as it grows, which made
// a large project's write take minutes.
void writeElement (juce::OutputStream& out, const juce::XmlElement& e, int indent)
{
    out << juce::String::repeatedString (" ", indent) << "<" << e.getTagName();
    for (int i = 0; i < e.getNumAttributes(); ++i)
    {
        out << " " << e.getAttributeName (i) << "=\"";
        appendEscaped (out, e.getAttributeValue (i));
        out << "\"";
    }

    if (isTextElement (e.getTagName()))
    {
        out << ">";
        appendEscaped (out, e.getAllSubText());
        out << "</" << e.getTagName() << ">\n";
        return;
    }

    if (e.getFirstChildElement() == nullptr)
    {
        out << "/>\n";
        return;
    }

    out << ">\n";
    for (auto* child : e.getChildIterator())
        writeElement (out, *child, indent + 2);
    out << juce::String::repeatedString (" ", indent) << "</" << e.getTagName() << ">\n";
}

std::unique_ptr<juce::XmlElement> textElement (const char* tag, const juce::String& text)
{
    auto e = std::make_unique<juce::XmlElement> (tag);
    if (text.isNotEmpty())
        e->addTextElement (text);
    return e;
}

juce::int64 readInteger (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll (s.c_str(), &end, 10);
    if (end == s.c_str())
        return 0;
    // Out of range saturates (strtoll gives LLONG_MIN / LLONG_MAX with ERANGE).
    return (juce::int64) v;
}

/** A real as written: std::from_chars reads every finite value exactly, subnormals included
    (the framework's reader flushes those to zero), and the same in any locale. Text it does not
    take whole, or that reads as no finite number, is read leniently by the framework's reader,
    as before; that one drops the sign of a zero, so "-0" and "-.0" read back as the negative
    zero they were written from and a document survives a second write unchanged. */
double readReal (const juce::String& text)
{
    const std::string bytes = text.toStdString();
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    if (end - begin > 1 && begin[0] == '+' && begin[1] != '-')
        ++begin;
    double exact = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, exact);
    if (error == std::errc() && stop == end && std::isfinite (exact))
        return exact;
    const double value = text.getDoubleValue();
    return value == 0.0 && text.startsWithChar ('-') ? -0.0 : value;
}

juce::String readCappedText (const juce::File& file)
{
    return platform::readTextFile (file, maxPlistFileBytes).value_or (juce::String());
}
} // namespace

juce::String formatPlistReal (double value)
{
    char buffer[64];
    for (int digits = 15; digits <= 17; ++digits)
    {
        std::snprintf (buffer, sizeof (buffer), "%.*g", digits, value);
        if (digits == 17 || std::strtod (buffer, nullptr) == value)
            break;
    }
    return juce::String (buffer);
}

std::unique_ptr<juce::XmlElement> varToPlistElement (const juce::var& value)
{
    if (auto* array = value.getArray())
    {
        auto e = std::make_unique<juce::XmlElement> ("array");
        for (auto& item : *array)
            if (auto child = varToPlistElement (item))
                e->addChildElement (child.release());
        return e;
    }

    if (value.isObject())
    {
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return nullptr;
        auto e = std::make_unique<juce::XmlElement> ("dict");
        for (auto& property : object->getProperties())
        {
            if (auto child = varToPlistElement (property.value))
            {
                e->addChildElement (textElement ("key", property.name.toString()).release());
                e->addChildElement (child.release());
            }
        }
        return e;
    }

    if (value.isBool())
        return std::make_unique<juce::XmlElement> ((bool) value ? "true" : "false");
    if (value.isInt() || value.isInt64())
        return textElement ("integer", juce::String ((juce::int64) value));
    if (value.isDouble())
        return textElement ("real", formatPlistReal ((double) value));
    if (value.isString())
        return textElement ("string", value.toString());
    return nullptr;
}

juce::var plistElementToVar (const juce::XmlElement& element)
{
    const auto& tag = element.getTagName();

    if (tag == "dict")
    {
        auto* object = new juce::DynamicObject();
        juce::var result (object);
        juce::String pendingKey;
        for (auto* child : element.getChildIterator())
        {
            if (child->getTagName() == "key")
            {
                pendingKey = child->getAllSubText().trim();
            }
            else if (pendingKey.isNotEmpty())
            {
                object->setProperty (pendingKey, plistElementToVar (*child));
                pendingKey.clear();
            }
        }
        return result;
    }

    if (tag == "array")
    {
        juce::Array<juce::var> items;
        for (auto* child : element.getChildIterator())
            items.add (plistElementToVar (*child));
        return juce::var (items);
    }

    if (tag == "true")
        return true;
    if (tag == "false")
        return false;
    if (tag == "integer")
        return readInteger (element.getAllSubText());
    if (tag == "real")
        return readReal (element.getAllSubText().trim());
    if (tag == "string")
        return element.getAllSubText();
    return {};
}

juce::String plistDocumentText (const juce::var& value)
{
    if (! value.isObject() || value.getArray() != nullptr)
        return {};
    auto dict = varToPlistElement (value);
    if (dict == nullptr)
        return {};

    juce::XmlElement root ("plist");
    root.setAttribute ("version", "1.0");
    root.addChildElement (dict.release());

    juce::MemoryOutputStream out;
    out << documentHead;
    writeElement (out, root, 0);
    return out.toUTF8();
}

bool writePlistFile (const juce::File& target, const juce::var& value)
{
    const auto text = plistDocumentText (value);
    if (text.isEmpty())
        return false;
    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    return platform::writeTextFile (target, text);
}

juce::var readPlistText (const juce::String& text)
{
    if (text.isEmpty())
        return {};
    // A document that does not read whole (a cut-off file, one damaged tag) is damaged, not a
    // shorter document: parseStrict refuses it rather than closing the open elements.
    auto root = XmlText::parseStrict (text);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("plist"))
        return {};
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("dict"))
        {
            // The root dict is matched without regard to case; inside the tree
            // names are exact, so convert it as "dict" whatever its spelling.
            if (child->getTagName() == "dict")
                return plistElementToVar (*child);
            juce::XmlElement copy (*child);
            copy.setTagName ("dict");
            return plistElementToVar (copy);
        }
    return {};
}

juce::var readPlistFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return {};
    return readPlistText (readCappedText (file));
}
