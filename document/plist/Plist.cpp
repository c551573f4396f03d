#include "document/plist/Plist.h"

#include "platform/TextFiles.h"
#include "ui/look/text/UniqueProperties.h"
#include "ui/look/text/XmlText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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

// Past any power of ten a double reaches, far below the overflow of a 64-bit count.
constexpr int64_t exponentLimit = int64_t { 1 } << 40;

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

/** A real as written, read the way the framework's number reader takes it (a leading number,
    the rest of the text ignored; "nan" and "inf" in any case) but without its faults: every
    finite value is exact, subnormals included (the framework flushes those to zero), the same
    in any locale, and a value past the range of a double, however long its digits or its
    exponent, is the infinity (or zero) of its sign, as the writer writes an infinity ("inf").
    The framework's reader overflowed its exponent there. A zero keeps its sign: "-0" and
    "-.0" read back as the negative zero they were written from, so a document survives a
    second write unchanged. */
double readReal (const juce::String& text)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::string bytes = text.toStdString();
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    const auto startsWith = [&] (const char* word)
    {
        for (int i = 0; i < 3; ++i)
            if (p + i >= end || (p[i] | 0x20) != word[i])
                return false;
        return true;
    };
    if (startsWith ("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (startsWith ("inf"))
        return negative ? -infinity : infinity;

    // The number's extent, and the power of ten of its first digit that is not 0 (saturated,
    // so that no length of digits or exponent overflows it) to tell an overflow from an
    // underflow.
    const char* const start = p;
    bool point = false, nonZero = false, digits = false;
    int64_t order = 0;
    for (; p < end; ++p)
    {
        if (*p >= '0' && *p <= '9')
        {
            digits = true;
            nonZero = nonZero || *p != '0';
            if (! point && nonZero)
                order = std::min<int64_t> (order + 1, exponentLimit);
            else if (point && ! nonZero)
                order = std::max<int64_t> (order - 1, -exponentLimit);
        }
        else if (*p == '.' && ! point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }
    if (! digits)
        return negative ? -0.0 : 0.0;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        const char* q = p + 1;
        const bool negativeExponent = q < end && *q == '-';
        if (q < end && (*q == '-' || *q == '+'))
            ++q;
        if (q < end && *q >= '0' && *q <= '9')
        {
            int64_t exponent = 0;
            for (; q < end && *q >= '0' && *q <= '9'; ++q)
                exponent = std::min<int64_t> (exponent * 10 + (*q - '0'), exponentLimit);
            order += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }

    double value = 0.0;
    const auto [stop, error] = std::from_chars (start, p, value);
    if (error == std::errc::result_out_of_range)
        value = nonZero && order > 0 ? infinity : 0.0;
    else if (error != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

/** A dict's keys and values as the object they read as: properties in the order of their keys'
    first appearance, a repeated key holding its last value, built in n log n (UniqueProperties);
    only the values kept are read. */
juce::var dictToVar (const juce::XmlElement& element)
{
    std::vector<juce::String> keys;
    std::vector<const juce::XmlElement*> elements;
    juce::String pendingKey;
    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() == "key")
        {
            pendingKey = child->getAllSubText().trim();
        }
        else if (pendingKey.isNotEmpty())
        {
            keys.push_back (std::move (pendingKey));
            elements.push_back (child);
            pendingKey = juce::String();
        }
    }

    const auto resolved = UniqueProperties::resolve (keys);
    std::vector<juce::var> values;
    values.reserve (resolved.names.size());
    for (const auto index : resolved.lastIndex)
        values.push_back (plistElementToVar (*elements[index]));
    return UniqueProperties::makeObject (resolved.names, values);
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
    // Children are put in from the back: adding one at the end walks every child before it,
    // which made a long array's write take n * n steps.
    if (auto* array = value.getArray())
    {
        auto e = std::make_unique<juce::XmlElement> ("array");
        for (int i = array->size(); --i >= 0;)
            if (auto child = varToPlistElement (array->getReference (i)))
                e->prependChildElement (child.release());
        return e;
    }

    if (value.isObject())
    {
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return nullptr;
        auto e = std::make_unique<juce::XmlElement> ("dict");
        const auto& properties = object->getProperties();
        for (int i = properties.size(); --i >= 0;)
        {
            if (auto child = varToPlistElement (properties.getValueAt (i)))
            {
                e->prependChildElement (child.release());
                e->prependChildElement (textElement ("key", properties.getName (i).toString()).release());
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
        return dictToVar (element);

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
