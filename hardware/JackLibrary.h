#pragma once

// The JACK client library, loaded at run time so that the program starts on
// machines without one and picks the library of the server that runs: with a
// PipeWire server and no JACK server, PipeWire's own libjack is loaded before
// the framework's JACK device type loads "libjack.so.0" (which then finds the
// same library already in the process). Only the calls the hardware layer
// uses are looked up. Any thread; loading is done once.

#include <jack/jack.h>

struct JackLibrary
{
    jack_client_t* (*clientOpen) (const char*, jack_options_t, jack_status_t*, ...) = nullptr;
    int (*clientClose) (jack_client_t*) = nullptr;
    const char** (*getPorts) (jack_client_t*, const char*, const char*, unsigned long) = nullptr;
    void (*freeMemory) (void*) = nullptr;
    jack_port_t* (*portByName) (jack_client_t*, const char*) = nullptr;
    int (*portFlags) (const jack_port_t*) = nullptr;
    const char* (*portShortName) (const jack_port_t*) = nullptr;
    const char* (*portName) (const jack_port_t*) = nullptr;
    jack_nframes_t (*sampleRate) (jack_client_t*) = nullptr;
    jack_nframes_t (*bufferSize) (jack_client_t*) = nullptr;
    jack_port_t* (*portRegister) (jack_client_t*, const char*, const char*, unsigned long, unsigned long) = nullptr;
    void* (*portGetBuffer) (jack_port_t*, jack_nframes_t) = nullptr;
    int (*setProcessCallback) (jack_client_t*, JackProcessCallback, void*) = nullptr;
    int (*activate) (jack_client_t*) = nullptr;
    int (*deactivate) (jack_client_t*) = nullptr;
    int (*connect) (jack_client_t*, const char*, const char*) = nullptr;
    int (*setPortConnectCallback) (jack_client_t*, JackPortConnectCallback, void*) = nullptr;
    int (*setXrunCallback) (jack_client_t*, JackXRunCallback, void*) = nullptr;
    void (*onShutdown) (jack_client_t*, JackShutdownCallback, void*) = nullptr;
    /** Optional: the shutdown callback that also hears why. */
    void (*onInfoShutdown) (jack_client_t*, JackInfoShutdownCallback, void*) = nullptr;
    const char** (*portGetAllConnections) (const jack_client_t*, const jack_port_t*) = nullptr;
    /** Optional (null when the library lacks it): a port's latency range in one direction. */
    void (*portLatencyRange) (jack_port_t*, jack_latency_callback_mode_t, jack_latency_range_t*) = nullptr;

    bool loaded() const { return clientOpen != nullptr; }

    /** The process's library, loaded on first use; loaded() is false when none was found. */
    static const JackLibrary& get();
};

/** True when a JACK client can be opened now without starting a server. */
bool jackServerAnswers();
