/* The C interface compiled as C11: every record's size and field offsets are
   checked at compile time, and a small C host runs the handle's lifecycle. */

#include "net/orvixlink/orvixlink.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#define AT(type, field, offset) _Static_assert (offsetof (type, field) == (offset), #type "." #field)
#define SIZE(type, bytes) _Static_assert (sizeof (type) == (bytes), #type " size")

SIZE (orvixlink_config, 208);
AT (orvixlink_config, size, 0);
AT (orvixlink_config, serviceAddress, 8);
AT (orvixlink_config, token, 16);
AT (orvixlink_config, tokenUser, 24);
AT (orvixlink_config, log, 32);
AT (orvixlink_config, logUser, 40);
AT (orvixlink_config, wake, 48);
AT (orvixlink_config, wakeUser, 56);
AT (orvixlink_config, audioSampleRate, 64);
AT (orvixlink_config, housekeepingPeriodMs, 72);
AT (orvixlink_config, helpRoles, 76);
AT (orvixlink_config, deviceName, 88);
AT (orvixlink_config, deviceKeyFile, 96);
AT (orvixlink_config, sign, 104);
AT (orvixlink_config, signUser, 112);
AT (orvixlink_config, publicKey, 120);
AT (orvixlink_config, userAgent, 192);
AT (orvixlink_config, helpPictureQuality, 200);

SIZE (orvixlink_event, 224);
AT (orvixlink_event, kind, 0);
AT (orvixlink_event, peer, 4);
AT (orvixlink_event, number, 8);
AT (orvixlink_event, reserved, 12);
AT (orvixlink_event, text, 16);
AT (orvixlink_event, payload, 24);

SIZE (orvixlink_device, 148);
AT (orvixlink_device, name, 64);
AT (orvixlink_device, thisDevice, 128);
AT (orvixlink_device, online, 132);
AT (orvixlink_device, canControl, 136);
AT (orvixlink_device, controlsMe, 140);
AT (orvixlink_device, sameNetwork, 144);

SIZE (orvixlink_link_stats, 200);
AT (orvixlink_link_stats, inRelay, 4);
AT (orvixlink_link_stats, latencyGrade, 8);
AT (orvixlink_link_stats, rttBaseMs, 16);
AT (orvixlink_link_stats, jitterMs, 24);
AT (orvixlink_link_stats, concealedPct, 32);
AT (orvixlink_link_stats, latencyMs, 40);
AT (orvixlink_link_stats, bufferMs, 48);
AT (orvixlink_link_stats, rxKbps, 64);
AT (orvixlink_link_stats, clockGrade, 72);
AT (orvixlink_link_stats, clockOffsetMs, 80);
AT (orvixlink_link_stats, clockErrorMs, 88);
AT (orvixlink_link_stats, halfShortestRttMs, 96);
AT (orvixlink_link_stats, skewPpm, 104);
AT (orvixlink_link_stats, clockJitterMs, 112);
AT (orvixlink_link_stats, targetMs, 120);
AT (orvixlink_link_stats, halfBaseRttMs, 128);
AT (orvixlink_link_stats, codecDelayMs, 136);
AT (orvixlink_link_stats, rttSpikeMs, 144);
AT (orvixlink_link_stats, hiccupsPerMin, 152);
AT (orvixlink_link_stats, limited, 156);
AT (orvixlink_link_stats, concealedMsPerMin, 160);
AT (orvixlink_link_stats, sendKbps, 168);
AT (orvixlink_link_stats, relayLeg, 172);
AT (orvixlink_link_stats, frameMs, 176);
AT (orvixlink_link_stats, relaySendDrops, 184);
AT (orvixlink_link_stats, skippedPackets, 192);

SIZE (orvixlink_peer, 328);
AT (orvixlink_peer, owner, 4);
AT (orvixlink_peer, muted, 8);
AT (orvixlink_peer, maySpeak, 12);
AT (orvixlink_peer, id, 16);
AT (orvixlink_peer, name, 64);
AT (orvixlink_peer, stats, 128);

SIZE (orvixlink_tempo_record, 136);
AT (orvixlink_tempo_record, grade, 4);
AT (orvixlink_tempo_record, revision, 8);
AT (orvixlink_tempo_record, beatsPerBar, 12);
AT (orvixlink_tempo_record, bpm, 16);
AT (orvixlink_tempo_record, anchorBeat, 24);
AT (orvixlink_tempo_record, beatNow, 32);
AT (orvixlink_tempo_record, clockError, 40);
AT (orvixlink_tempo_record, hasNext, 48);
AT (orvixlink_tempo_record, nextBeatsPerBar, 52);
AT (orvixlink_tempo_record, nextBpm, 56);
AT (orvixlink_tempo_record, nextAnchorBeat, 64);
AT (orvixlink_tempo_record, nextBeatNow, 72);
AT (orvixlink_tempo_record, nextAnchorBar, 80);
AT (orvixlink_tempo_record, clockOf, 88);

SIZE (orvixlink_help_status_record, 984);
AT (orvixlink_help_status_record, kind, 4);
AT (orvixlink_help_status_record, state, 8);
AT (orvixlink_help_status_record, endReason, 12);
AT (orvixlink_help_status_record, customerFlag, 16);
AT (orvixlink_help_status_record, firstTimerLeft, 20);
AT (orvixlink_help_status_record, secondTimerLeft, 24);
AT (orvixlink_help_status_record, helperSecondTimerLeft, 28);
AT (orvixlink_help_status_record, sinceStart, 32);
AT (orvixlink_help_status_record, thirdTimerLeft, 36);
AT (orvixlink_help_status_record, code, 40);
AT (orvixlink_help_status_record, otherName, 56);
AT (orvixlink_help_status_record, reasonText, 120);
AT (orvixlink_help_status_record, extraText, 152);
AT (orvixlink_help_status_record, explanation, 184);
AT (orvixlink_help_status_record, lastText, 440);
AT (orvixlink_help_status_record, extraNumber, 952);
AT (orvixlink_help_status_record, extendOpen, 956);
AT (orvixlink_help_status_record, extendLeft, 960);
AT (orvixlink_help_status_record, extraFlag, 964);
AT (orvixlink_help_status_record, extraText2, 968);

SIZE (orvixlink_help_window_entry, 40);
AT (orvixlink_help_window_entry, order, 4);
AT (orvixlink_help_window_entry, x, 8);
AT (orvixlink_help_window_entry, height, 20);
AT (orvixlink_help_window_entry, pixels, 24);
AT (orvixlink_help_window_entry, stride, 32);
AT (orvixlink_help_window_entry, updates, 36);

SIZE (orvixlink_help_view_record, 360);
AT (orvixlink_help_view_record, x, 4);
AT (orvixlink_help_view_record, pointerVisible, 20);
AT (orvixlink_help_view_record, pointerX, 24);
AT (orvixlink_help_view_record, pointerY, 28);
AT (orvixlink_help_view_record, paused, 32);
AT (orvixlink_help_view_record, windows, 40);

SIZE (orvixlink_help_window_info_record, 140);
AT (orvixlink_help_window_info_record, flagB, 8);
AT (orvixlink_help_window_info_record, title, 12);

SIZE (orvixlink_help_input_event, 52);
AT (orvixlink_help_input_event, kind, 4);
AT (orvixlink_help_input_event, window, 8);
AT (orvixlink_help_input_event, x, 12);
AT (orvixlink_help_input_event, y, 16);
AT (orvixlink_help_input_event, buttons, 20);
AT (orvixlink_help_input_event, modifiers, 24);
AT (orvixlink_help_input_event, wheelX, 28);
AT (orvixlink_help_input_event, wheelY, 32);
AT (orvixlink_help_input_event, smooth, 36);
AT (orvixlink_help_input_event, reversed, 40);
AT (orvixlink_help_input_event, keyClass, 44);
AT (orvixlink_help_input_event, key, 48);

SIZE (orvixlink_help_window_request, 16);
AT (orvixlink_help_window_request, window, 4);
AT (orvixlink_help_window_request, x, 8);
AT (orvixlink_help_window_request, y, 12);

SIZE (orvixlink_help_rect, 16);
SIZE (orvixlink_help_surface, 56);
AT (orvixlink_help_surface, order, 4);
AT (orvixlink_help_surface, x, 8);
AT (orvixlink_help_surface, pixels, 24);
AT (orvixlink_help_surface, stride, 32);
AT (orvixlink_help_surface, changed, 40);
AT (orvixlink_help_surface, changedCount, 48);

SIZE (orvixlink_help_fit_record, 12);
AT (orvixlink_help_fit_record, scale, 8);
SIZE (orvixlink_help_locate_record, 16);
AT (orvixlink_help_locate_record, window, 4);
AT (orvixlink_help_locate_record, u, 8);
AT (orvixlink_help_locate_record, v, 12);

SIZE (orvixlink_help_helper_stats_record, 40);
AT (orvixlink_help_helper_stats_record, samples, 4);
AT (orvixlink_help_helper_stats_record, latencyMs, 8);
AT (orvixlink_help_helper_stats_record, medianMs, 16);
AT (orvixlink_help_helper_stats_record, p95Ms, 24);
AT (orvixlink_help_helper_stats_record, meanMs, 32);

SIZE (orvixlink_help_link_info_record, 56);
AT (orvixlink_help_link_info_record, kind, 4);
AT (orvixlink_help_link_info_record, values, 8);
AT (orvixlink_help_link_info_record, last, 48);

static int cHostToken (void* user, char* buffer, int capacity)
{
    (void) user;
    (void) buffer;
    (void) capacity;
    return 0; /* signed out */
}

static void cHostWake (void* user) { ++*(int*) user; }

/* A C host: creates handles, drains their events and pulls silence; 0 when all went as the
   interface says, else the number of the step that did not. */
int netCHostRun (void)
{
    for (int round = 0; round < 3; ++round)
    {
        int wakes = 0;
        orvixlink_config config;
        memset (&config, 0, sizeof (config));
        config.size = (uint32_t) sizeof (config);
        config.token = cHostToken;
        config.wake = cHostWake;
        config.wakeUser = &wakes;
        config.audioSampleRate = 48000.0;
        orvixlink* handle = orvixlink_create (&config);
        if (handle == NULL)
            return 1;
        orvixlink_event event;
        int drained = 0;
        while (orvixlink_next_event (handle, &event) == 1)
            if (event.text == NULL || ++drained > 4096)
                return 2;
        float block[2 * 64];
        for (int i = 0; i < 2 * 64; ++i)
            block[i] = NAN;
        for (int peer = 0; peer < orvixlink_max_peers(); ++peer)
            if (orvixlink_pull_audio (handle, peer, block, 64, 48000.0) != 0)
                return 3;
        for (int i = 0; i < 2 * 64; ++i)
            if (block[i] != 0.0f)
                return 4;
        if (orvixlink_push_audio (handle, block, 64, 48000.0) != 0)
            return 5;
        orvixlink_destroy (handle);
    }
    return strcmp (orvixlink_version(), "1.0.18") == 0 ? 0 : 6;
}
