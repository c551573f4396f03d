/*
 * Finds a JACK client library at run time and turns it into a table of function pointers that
 * lives as long as the process. The sockets of the running servers decide which library is tried
 * first, then each function is looked up by name. The table comes out either with its required
 * entries filled or wholly empty, so one loaded() check covers them. The server probe goes through
 * the same table with a client that exists only for the length of the call.
 */
#include "hardware/JackLibrary.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>
#include <unistd.h>

namespace
{
constexpr const char* pipewireJackLibraries[] = { "/usr/lib/x86_64-linux-gnu/pipewire-0.3/jack/libjack.so.0",
                                                  "/usr/lib/aarch64-linux-gnu/pipewire-0.3/jack/libjack.so.0" };

juce::String serverName()
{
    // An empty variable counts as unset: both give "default".
    const char* name = std::getenv ("JACK_DEFAULT_SERVER");
    return name != nullptr && *name != 0 ? juce::String (name) : juce::String ("default");
}

/** jackd's server socket; its presence tells a JACK server from PipeWire's JACK layer. */
bool jackdSocketExists()
{
    // With no server name set and user id 1000 this is /dev/shm/jack_default_1000_0.
    const auto path = "/dev/shm/jack_" + serverName() + "_" + juce::String ((int) getuid()) + "_0";
    return juce::File (path).exists();
}

bool pipewireSocketExists()
{
    // PIPEWIRE_RUNTIME_DIR wins; XDG_RUNTIME_DIR is read only when the first is unset.
    const char* dir = std::getenv ("PIPEWIRE_RUNTIME_DIR");
    if (dir == nullptr)
        dir = std::getenv ("XDG_RUNTIME_DIR");
    return dir != nullptr && juce::File (juce::String (dir)).getChildFile ("pipewire-0").exists();
}

void* openLibrary()
{
    // A jackd socket rules PipeWire's library out even when both servers run. If neither PipeWire
    // path loads, the search goes on to the plain names. The handle is never closed, because the
    // table's pointers lead into the library.
    if (! jackdSocketExists() && pipewireSocketExists())
        for (const char* path : pipewireJackLibraries)
            if (void* handle = dlopen (path, RTLD_LAZY | RTLD_GLOBAL))
                return handle;
    for (const char* name : { "libjack.so.0", "libjack.so" })
        if (void* handle = dlopen (name, RTLD_LAZY | RTLD_GLOBAL))
            return handle;
    return nullptr;
}

void quiet (const char*) {}

// Fn is deduced from the field, so the cast takes whatever signature the field declares and the
// compiler can't check it against the name. A missing symbol leaves the field null.
template <typename Fn>
void look (void* handle, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn> (dlsym (handle, name));
}

JackLibrary load()
{
    JackLibrary lib;
    void* handle = openLibrary();
    if (handle == nullptr)
        return lib;
    look (handle, lib.clientOpen, "jack_client_open");
    look (handle, lib.clientClose, "jack_client_close");
    look (handle, lib.getPorts, "jack_get_ports");
    look (handle, lib.freeMemory, "jack_free");
    look (handle, lib.portByName, "jack_port_by_name");
    look (handle, lib.portFlags, "jack_port_flags");
    look (handle, lib.portShortName, "jack_port_short_name");
    look (handle, lib.portName, "jack_port_name");
    look (handle, lib.sampleRate, "jack_get_sample_rate");
    look (handle, lib.bufferSize, "jack_get_buffer_size");
    look (handle, lib.portRegister, "jack_port_register");
    look (handle, lib.portGetBuffer, "jack_port_get_buffer");
    look (handle, lib.setProcessCallback, "jack_set_process_callback");
    look (handle, lib.activate, "jack_activate");
    look (handle, lib.deactivate, "jack_deactivate");
    look (handle, lib.connect, "jack_connect");
    look (handle, lib.setPortConnectCallback, "jack_set_port_connect_callback");
    look (handle, lib.setXrunCallback, "jack_set_xrun_callback");
    look (handle, lib.onShutdown, "jack_on_shutdown");
    look (handle, lib.onInfoShutdown, "jack_on_info_shutdown");
    look (handle, lib.portGetAllConnections, "jack_port_get_all_connections");
    look (handle, lib.portLatencyRange, "jack_port_get_latency_range");
    // onInfoShutdown and portLatencyRange are not tested here, so their users must check them for
    // null. Any other gap discards the whole table, since loaded() looks at clientOpen alone.
    const bool complete = lib.clientOpen && lib.clientClose && lib.getPorts && lib.freeMemory && lib.portByName
                          && lib.portFlags && lib.portShortName && lib.portName && lib.sampleRate && lib.bufferSize
                          && lib.portRegister && lib.portGetBuffer && lib.setProcessCallback && lib.activate
                          && lib.deactivate && lib.connect && lib.setPortConnectCallback && lib.setXrunCallback
                          && lib.onShutdown && lib.portGetAllConnections;
    if (! complete)
        return {};
    // The library prints every refused connection; a catalogue that asks while no server runs
    // would fill the terminal.
    void (*setErrorFunction) (void (*) (const char*)) = nullptr;
    void (*setInfoFunction) (void (*) (const char*)) = nullptr;
    look (handle, setErrorFunction, "jack_set_error_function");
    look (handle, setInfoFunction, "jack_set_info_function");
    if (setErrorFunction != nullptr)
        setErrorFunction (&quiet);
    if (setInfoFunction != nullptr)
        setInfoFunction (&quiet);
    return lib;
}
} // namespace

const JackLibrary& JackLibrary::get()
{
    // A failed load is kept too: a library installed while the program runs is not found until the
    // next start.
    static const JackLibrary library = load();
    return library;
}

bool jackServerAnswers()
{
    const auto& jack = JackLibrary::get();
    if (! jack.loaded())
        return false;
    jack_status_t status {};
    // JackNoStartServer makes the open fail when no server runs, where the library could otherwise
    // launch one.
    auto* client = jack.clientOpen ("Zantu Mix probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    jack.clientClose (client);
    return true;
}
