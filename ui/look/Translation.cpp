#include "ui/look/Translation.h"

std::atomic<int> uiLanguage { 0 };

// Until the translation table arrives every text is shown as it was written.
juce::String tr (const juce::String& text)
{
    return text;
}
