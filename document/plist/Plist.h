#pragma once

// XML property lists (format version 1.0) to and from juce::var trees.
//
// Objects (juce::DynamicObject) become "dict", arrays "array", bools
// "true"/"false", integers "integer", doubles "real" and strings "string".
// Values of other kinds (void, undefined, memory blocks, methods, objects that
// are not plain dynamic objects) are left out of what is written. Reading is
// the reverse; an element of any other name reads as void.
//
// Files are read whole with a size cap and parsed from that text, and written
// to a temporary file that is moved over the target only when the whole write
// worked, so a failed write leaves an existing file as it was.
//
// Depends on juce_core only; no state of its own, so any thread may call it for
// different files.

#include <juce_core/juce_core.h>

#include <memory>

/** Files larger than this are not read as property lists. */
inline constexpr juce::int64 maxPlistFileBytes = 64 * 1024 * 1024;

/** Writes an object value as a property-list document. False when the value
    is not a plain object, the target's folder cannot be created or the write
    fails (an existing target is then left untouched). */
bool writePlistFile (const juce::File& target, const juce::var& value);

/** The object held by the file's root "dict"; void on any failure (missing
    file, a folder, too large, broken XML, wrong root, no dict). */
juce::var readPlistFile (const juce::File& file);

/** The same, from a document already in memory. */
juce::var readPlistText (const juce::String& text);

/** The element for a value, or null when the value produces nothing. */
std::unique_ptr<juce::XmlElement> varToPlistElement (const juce::var& value);

/** The value of an element (void for names that are not property-list kinds). */
juce::var plistElementToVar (const juce::XmlElement& element);

/** The shortest of "%.15g", "%.16g" and "%.17g" that reads back exactly
    (17 digits are used whatever they read back to). */
juce::String formatPlistReal (double value);

/** The whole document text writePlistFile writes for an object value; empty
    when the value is not a plain object. */
juce::String plistDocumentText (const juce::var& value);
