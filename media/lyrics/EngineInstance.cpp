/*
 * Builds the one shared engine on the first call; later calls return that object.
 */
#include "media/lyrics/Engine.h"
#include "media/lyrics/SphinxRecogniser.h"
#include "media/lyrics/Transcription.h"

Karaoke::Engine& Karaoke::Engine::instance()
{
    static Engine engine (std::make_unique<Transcriber> (std::make_unique<SphinxRecogniser>()));
    return engine;
}
