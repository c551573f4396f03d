#pragma once

// Guards for XML read from files. The framework's parser recurses once per element level and
// is lenient: at a closing tag that does not match it closes the open elements and goes on, so
// one damaged byte can turn a document into a shorter one with no error. Every reader of the
// program's XML files parses through parseStrict. Any thread (juce_core only).

#include <juce_core/juce_core.h>

#include <memory>

namespace XmlText
{
/** Element levels every reader of the program's XML files accepts (as JsonText::maxNesting). */
inline constexpr int maxNesting = 64;

/** True when the text is one whole document: every tag, comment and section ends, every closing
    tag names the element it closes, one root element holds everything, no element holds both
    text and elements (the program's formats never mix them), and the elements (outside comments,
    CDATA and processing instructions) nest at most maxNesting deep. */
bool isWhole (const juce::String& text);

/** The document element of valid UTF-8 text that isWhole and that the framework's parser reads
    without an error; null otherwise. */
std::unique_ptr<juce::XmlElement> parseStrict (const juce::String& text);
} // namespace XmlText
