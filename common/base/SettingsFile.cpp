#include "common/base/SettingsFile.h"

#include "platform/TextFiles.h"
#include "ui/look/text/XmlText.h"

SettingsFile::SettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options)
    : juce::PropertiesFile (file, framework (options)), saves (! options.doNotSave && file != juce::File())
{
    if (saves)
        retry.startTimer (options.millisecondsBeforeSaving > 0 ? options.millisecondsBeforeSaving : 3000);
}

SettingsFile::~SettingsFile()
{
    retry.stopTimer();
    // Before the framework's destructor, whose own save does nothing on this file.
    writeIfNeeded();
}

juce::PropertiesFile::Options SettingsFile::framework (juce::PropertiesFile::Options options)
{
    // The framework never writes: its save answers false at once and leaves the file unsaved,
    // and no timer of its own starts.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}

void SettingsFile::propertyChanged()
{
    // Sends the change message and marks the settings unsaved.
    juce::PropertiesFile::propertyChanged();
    writeIfNeeded();
}

bool SettingsFile::writeIfNeeded()
{
    const juce::ScopedLock guard (getLock());
    if (! needsToBeSaved())
        return true;
    const auto file = getFile();
    if (! saves || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;
    if (! platform::writeTextFile (file, documentText()))
        return false;
    setNeedsToBeSaved (false);
    return true;
}

juce::String SettingsFile::documentText()
{
    const juce::ScopedLock guard (getLock());
    juce::XmlElement document ("PROPERTIES");
    const auto& properties = getAllProperties();
    const auto& keys = properties.getAllKeys();
    const auto& values = properties.getAllValues();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* e = document.createNewChildElement ("VALUE");
        e->setAttribute ("name", keys[i]);
        // A value that is an XML document is kept as an element, as the framework keeps it;
        // only the strict reader is asked, which refuses what nests too deep to write back.
        if (auto element = values[i].containsChar ('<') ? XmlText::parseStrict (values[i]) : nullptr)
            e->addChildElement (element.release());
        else
            e->setAttribute ("val", values[i]);
    }
    return document.toString();
}
