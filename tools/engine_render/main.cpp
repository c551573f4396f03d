// engine_render: renders a JSON description of channels and routing through
// the audio engine on an offline device; see --help.

#include "tools/engine_render/EngineRenderer.h"
#include "tools/engine_render/HostedPlugins.h"
#include "tools/engine_render/Soak.h"

#include <cstdlib>
#include <iostream>
#include <juce_events/juce_events.h>

namespace
{
/** engine_render --soak [seconds] [--block n] [--channels n] [--seed n] [--workers min-max] [--budget f] [--report s] [--restart-every s] [--strict | --lenient] [--hosted] [--jack]
    and engine_render --bench [--quick] [--seconds s] [--block 64|256] [--channels 16|64|128] [--inserts four|fxchain6]
    [--workers 0..255] (a value outside these is refused); the message manager exists. */
int runSoakOrBench (int argc, char** argv)
{
    // main has already checked that argv[1] exists, so it is read here without a test.
    const juce::String mode (argv[1]);
    if (mode == "--bench")
    {
        juce::StringArray args;
        for (int i = 2; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));
        juce::String error;
        const auto options = EngineSoak::readBenchOptions (args, error);
        // An empty optional means a refused argument, with the reason in error; status 2 marks a
        // bad command line, as it does for the soak options below.
        if (! options)
        {
            std::cerr << "engine_render: " << error << std::endl;
            return 2;
        }
        return EngineSoak::runBench (*options);
    }

    EngineSoak::SoakOptions options;
    // Only noted while parsing: the plug-ins are loaded once the whole command line is accepted,
    // so a bad option costs no load.
    bool hosted = false;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Must be tested before value(), which steps i onto the next argument and so may run only
        // once per option. Numbers are clamped rather than refused: "--block 8" gives 16, and so
        // does a word, which reads as 0.
        const bool hasValue = i + 1 < argc;
        auto value = [&]
        { return juce::String (argv[++i]); };
        if (arg == "--strict")
            options.strict = true;
        else if (arg == "--hosted")
            hosted = true;
        else if (arg == "--lenient")
            options.lenient = true;
        else if (arg == "--jack")
            options.onServer = true;
        else if (arg == "--block" && hasValue)
            options.blockSize = juce::jlimit (16, 4096, value().getIntValue());
        else if (arg == "--workers" && hasValue)
        {
            // "2-7" splits into 2 and 7. A single "4" is both first and last token, which fixes
            // the count at 4.
            const auto range = juce::StringArray::fromTokens (value(), "-", "");
            options.minWorkers = juce::jlimit (0, 255, range[0].getIntValue());
            // The minimum is the lower limit here, so the range cannot be inverted: "7-2" becomes
            // 7..7.
            options.maxWorkers = juce::jlimit (options.minWorkers, 255, range[range.size() - 1].getIntValue());
        }
        else if (arg == "--budget" && hasValue)
            options.effectBudget = juce::jlimit (0.01, 100.0, value().getDoubleValue());
        else if (arg == "--channels" && hasValue)
            options.channels = juce::jlimit (1, 512, value().getIntValue());
        else if (arg == "--seed" && hasValue)
            options.seed = (uint32_t) value().getLargeIntValue();
        else if (arg == "--restart-every" && hasValue)
            options.restartEverySeconds = juce::jlimit (0.5, 3600.0, value().getDoubleValue());
        else if (arg == "--report" && hasValue)
            options.reportEverySeconds = juce::jlimit (0.5, 3600.0, value().getDoubleValue());
        else if (arg.containsOnly ("0123456789.") && arg.isNotEmpty())
            options.seconds = juce::jlimit (1.0, 86400.0, arg.getDoubleValue());
        else
        {
            // An option that needs a value but stands last also lands here, because hasValue is
            // false.
            std::cerr << "engine_render: unknown soak option or missing value: " << arg << std::endl;
            return 2;
        }
    }
    // Cable Out effects open fake devices clocked by their own threads.
    setenv ("ZANTU_OUTPUT_DEVICES", "fake", 0);
    // The overwrite argument of 0 above keeps a value the caller has already set in the
    // environment.
    if (! hosted)
        return EngineSoak::runSoak (options);
    EngineSoak::HostedPlugins plugins;
    options.hostedCodes = plugins.load();
    if (options.hostedCodes.empty())
    {
        std::cerr << "engine_render: --hosted found none of its LV2 plug-ins (lsp-plugins-lv2, calf-plugins)" << std::endl;
        return 1;
    }
    // The status is kept so that the cleanup runs while plugins, a local, still exists; main's
    // later deleteAll then finds those objects gone.
    const auto status = EngineSoak::runSoak (options);
    // The host and its plug-ins go before their folder does.
    juce::DeletedAtShutdown::deleteAll();
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    // The argc test comes first, so argv[1] is not read when there is no argument.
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

    const juce::String mode (argv[1]);
    // Only the soak and the bench take further arguments; a render takes one file name, which may
    // not start with a dash.
    if (mode != "--soak" && mode != "--bench" && (mode.startsWith ("-") || argc > 2))
    {
        std::cerr << "engine_render: unknown option or extra argument (see --help): " << (mode.startsWith ("-") ? argv[1] : argv[2]) << std::endl;
        return 2;
    }
    // Makes this thread the message thread. The refusals above return before it and need no
    // teardown.
    juce::MessageManager::getInstance();
    int status = 0;
    if (mode == "--soak" || mode == "--bench")
    {
        status = runSoakOrBench (argc, argv);
    }
    else
    {
        juce::String text;
        EngineRender::Description description;
        auto result = EngineRender::readDescriptionFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), text);
        // Parsing is skipped after a failed read, so result keeps the first error.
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
    // Both modes end here rather than returning early, since these objects must go before the
    // message manager does.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return status;
}
