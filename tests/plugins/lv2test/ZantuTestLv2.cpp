// LV2 plug-ins of the host's tests, one library for the bundle zantu-test.lv2:
//  slowwork    stereo; run writes a 1 kHz tone at half scale to both outputs
//              and keeps one work request scheduled; each work call sleeps
//              200 ms; "done" counts the responses delivered; it reports
//              a latency of 64 samples
//  monostereo  one input, two outputs: left = input, right = input x 0.5
//  stereomono  two inputs, one output: left + right x 0.25
//  sixout      an instrument whose output k (1..6) is the constant 0.1 x k

#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// Serves four small plug-ins from one state struct and one set of callbacks. lv2_descriptor hands
// out a descriptor by index, instantiate derives the kind from its URI, connect stores the host's
// buffers, and run branches on the kind. Only slowwork uses the worker extension: run schedules a
// request, work answers it after a delay, and workResponse lets a later run schedule the next one.
constexpr int maxPorts = 8;

struct Plugin
{
    double rate = 48000.0;
    // Buffers owned by the host, indexed by port number and null until connected.
    float* ports[maxPorts] {};
    const LV2_Worker_Schedule* schedule = nullptr;
    double phase = 0.0;
    // True from a successful schedule call until its response arrives, which limits the plug-in to
    // one open request. LV2 delivers responses in the same context as run, so no lock guards it.
    bool pending = false;
    float done = 0.0f;
    int kind = 0;
};

// The values double as indices: the order must match uris and descriptors, because instantiate
// stores the matching index as the kind.
enum Kind
{
    slowWork,
    monoStereo,
    stereoMono,
    sixOut
};

const char* const uris[] = { "urn:zantumix:test:slowwork", "urn:zantumix:test:monostereo", "urn:zantumix:test:stereomono",
                             "urn:zantumix:test:sixout" };

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char*, const LV2_Feature* const* features)
{
    auto* p = new Plugin;
    p->rate = rate;
    for (int k = 0; k < 4; ++k)
        if (std::strcmp (descriptor->URI, uris[k]) == 0)
            p->kind = k;
    // The feature array ends with a null entry, and the array itself may be null.
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp (features[i]->URI, LV2_WORKER__schedule) == 0)
            p->schedule = static_cast<const LV2_Worker_Schedule*> (features[i]->data);
    // run calls through schedule without a check, so slowwork refuses to start on a host that
    // offers no worker.
    if (p->kind == slowWork && p->schedule == nullptr)
    {
        delete p;
        return nullptr;
    }
    return p;
}

void connect (LV2_Handle h, uint32_t port, void* data)
{
    // Port numbers beyond the array are ignored. The highest one that run uses is 6, the last
    // output of sixout.
    if (port < maxPorts)
        static_cast<Plugin*> (h)->ports[port] = static_cast<float*> (data);
}

void run (LV2_Handle h, uint32_t n)
{
    auto& p = *static_cast<Plugin*> (h);
    switch (p.kind)
    {
        case slowWork:
        {
            const double step = 2.0 * M_PI * 1000.0 / p.rate;
            for (uint32_t i = 0; i < n; ++i)
            {
                const auto x = (float) (0.5 * std::sin (p.phase));
                // Wrapping keeps the phase small and precise on long runs. It lives in the
                // plug-in, so the tone continues smoothly from block to block.
                p.phase = std::fmod (p.phase + step, 2.0 * M_PI);
                p.ports[2][i] = x;
                p.ports[3][i] = x;
            }
            if (! p.pending)
            {
                const char request = 1;
                // If scheduling fails, pending stays false and the next run tries again.
                p.pending = p.schedule->schedule_work (p.schedule->handle, 1, &request) == LV2_WORKER_SUCCESS;
            }
            *p.ports[4] = p.done;
            if (p.ports[5] != nullptr)
                *p.ports[5] = 64.0f;
            break;
        }
        case monoStereo:
            for (uint32_t i = 0; i < n; ++i)
            {
                // The input is read before either output is written, so a host may pass one buffer
                // for input and output.
                const float x = p.ports[0][i];
                p.ports[1][i] = x;
                p.ports[2][i] = 0.5f * x;
            }
            break;
        case stereoMono:
            for (uint32_t i = 0; i < n; ++i)
                p.ports[2][i] = p.ports[0][i] + 0.25f * p.ports[1][i];
            break;
        case sixOut:
            // Outputs sit on ports 1 to 6, so the port number is also the factor: port 3 carries
            // 0.3. Port 0 is left alone.
            for (int k = 1; k <= 6; ++k)
                for (uint32_t i = 0; i < n; ++i)
                    p.ports[k][i] = 0.1f * (float) k;
            break;
    }
}

void cleanup (LV2_Handle h)
{
    delete static_cast<Plugin*> (h);
}

// Takes no plug-in state: the result goes back only through respond, so the sleep never holds
// anything that run needs.
LV2_Worker_Status work (LV2_Handle, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle, uint32_t, const void*)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    const char answer = 1;
    return respond (handle, 1, &answer);
}

LV2_Worker_Status workResponse (LV2_Handle h, uint32_t, const void*)
{
    auto& p = *static_cast<Plugin*> (h);
    p.pending = false;
    p.done += 1.0f;
    return LV2_WORKER_SUCCESS;
}

const void* extensionData (const char* uri)
{
    static const LV2_Worker_Interface worker { &work, &workResponse, nullptr };
    return std::strcmp (uri, LV2_WORKER__interface) == 0 ? &worker : nullptr;
}

const void* noExtensionData (const char*)
{
    return nullptr;
}

const LV2_Descriptor descriptors[] = {
    { uris[0], instantiate, connect, nullptr, run, nullptr, cleanup, extensionData },
    { uris[1], instantiate, connect, nullptr, run, nullptr, cleanup, noExtensionData },
    { uris[2], instantiate, connect, nullptr, run, nullptr, cleanup, noExtensionData },
    { uris[3], instantiate, connect, nullptr, run, nullptr, cleanup, noExtensionData },
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index < 4 ? &descriptors[index] : nullptr;
}
