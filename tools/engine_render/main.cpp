// engine_render: renders a JSON description of channels and routing through
// the audio engine on an offline device; see --help.

#include "tools/engine_render/EngineRenderer.h"

#include <iostream>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc < 2 || juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h")
    {
        std::cout << EngineRender::helpText() << std::flush;
        return argc < 2 ? 1 : 0;
    }
    if (juce::String (argv[1]) == "--example")
    {
        std::cout << EngineRender::exampleDescription() << std::flush;
        return 0;
    }

    juce::MessageManager::getInstance();
    int status = 0;
    {
        juce::String text;
        EngineRender::Description description;
        auto result = EngineRender::readDescriptionFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), text);
        if (result.wasOk())
            result = EngineRender::parseDescription (text, description);
        if (result.failed())
        {
            std::cerr << "engine_render: " << result.getErrorMessage() << std::endl;
            status = 2;
        }
        else
        {
            std::cout << EngineRender::formatReport (EngineRender::render (description)) << std::flush;
        }
    }
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return status;
}
