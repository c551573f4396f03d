/*
 * Hands out one shared lyrics engine, built on first use.
 */
#include "media/Karaoke.h"

Karaoke::Engine& Karaoke::Engine::instance()
{
    static Engine engine;
    return engine;
}
