/* A host written in C: it creates a handle on a service address, waits for
   the room it is put in, pushes and pulls audio, lists the peers, reads the
   tempo and the help status and destroys the handle, all through orvixlink.h
   alone. The C++ side of the test plays the service. */

#include "net/orvixlink/orvixlink.h"

#include <string.h>

static int cToken (void* user, char* buffer, int capacity)
{
    (void) user;
    if (capacity < 4)
        return 0;
    memcpy (buffer, "tok", 3);
    return 3;
}

orvixlink* cHostCreate (const char* address)
{
    orvixlink_config c;
    memset (&c, 0, sizeof (c));
    c.size = (uint32_t) sizeof (c);
    c.token = cToken;
    c.serviceAddress = address;
    c.housekeepingPeriodMs = 250;
    return orvixlink_create (&c);
}

/** 1 once an event of kind has been popped (the others are dropped), 0 when none is waiting. */
int cHostTakeEvent (orvixlink* h, int kind)
{
    orvixlink_event e;
    while (orvixlink_next_event (h, &e) == 1)
        if (e.kind == kind)
            return 1;
    return 0;
}

/** Pushes and pulls one block and reads the lists; returns a bit per check that failed. */
int cHostExercise (orvixlink* h)
{
    float block[2 * 128];
    float out[2 * 128];
    int failed = 0;
    int i;
    for (i = 0; i < 2 * 128; ++i)
        block[i] = 0.25f;
    if (orvixlink_push_audio (h, block, 128, 48000.0) < 0)
        failed |= 1;
    out[0] = 1.0f;
    if (orvixlink_pull_audio (h, 0, out, 128, 48000.0) != 0 || out[0] != 0.0f)
        failed |= 2; /* nobody else is in the room */
    {
        orvixlink_peer peers[4];
        if (orvixlink_peers (h, peers, 4) != 0)
            failed |= 4;
    }
    {
        orvixlink_tempo_record t;
        memset (&t, 0x55, sizeof (t));
        if (orvixlink_tempo (h, &t) != 0 || t.beatsPerBar != 4 || t.bpm != 120.0 || t.valid != 0)
            failed |= 8;
    }
    {
        orvixlink_help_status_record s;
        memset (&s, 0, sizeof (s));
        s.size = (uint32_t) sizeof (s);
        if (orvixlink_help_status (h, &s) != 0 || s.size != sizeof (s))
            failed |= 16;
    }
    {
        char room[64];
        if (orvixlink_room_json (h, room, sizeof (room)) == 0)
            failed |= 32;
    }
    return failed;
}

void cHostDestroy (orvixlink* h) { orvixlink_destroy (h); }
