#ifndef ORVIXLINK_H
#define ORVIXLINK_H

/* net/orvixlink (library zantu_orvixlink): the networking library's plain C
   interface. One handle per host: the host fills an orvixlink_config, creates
   the handle, drains its events after each wake callback and calls the two
   audio functions from its audio thread. Compiles as C11 and as C++.

   Rules of every call: the handle comes first and may be null (the call then
   does nothing and returns 0); a null text where one is required returns 0;
   results are 1, a count or 0, never error codes. Records that the library
   fills belong to the caller; records that begin with a size are neither read
   nor written beyond it. Every record has fixed offsets (checked at compile
   time at the end of this file), since it is exchanged between separately
   built code. */

#include <stddef.h>
#include <stdint.h>

/* C linkage for everything declared here (a macro, so that the declarations are not indented
   as a block's). */
#ifdef __cplusplus
#define ORVIXLINK_BEGIN_C \
    extern "C"            \
    {
#define ORVIXLINK_END_C }
#else
#define ORVIXLINK_BEGIN_C
#define ORVIXLINK_END_C
#endif

ORVIXLINK_BEGIN_C

#ifdef __cplusplus
class orvixlink;
#else
typedef struct orvixlink orvixlink;
#endif

/* ---- Configuration (read by size: at most 208 bytes, fields beyond size read as zero) ---- */

/** Writes the access token into buffer (zeroed, capacity 8192); returns its length 1-8191, or 0
    when signed out. Called on a library thread; may block. */
typedef int (*orvixlink_token_fn) (void* user, char* buffer, int capacity);
/** Receives one NUL-terminated log line, from any library thread. */
typedef void (*orvixlink_log_fn) (void* user, const char* line);
/** Called outside every library lock when an event lands in an empty queue; the host must not
    drain inside the call but soon after, on a thread of its own, until the queue is empty. */
typedef void (*orvixlink_wake_fn) (void* user);
/** Signs data with the host's device key (r then s, 32 bytes each); returns 1 on success. */
typedef int (*orvixlink_sign_fn) (void* user, const char* data, size_t length, unsigned char signature[64]);

typedef struct orvixlink_config
{
    uint32_t size; /* bytes the host filled; below 64 the record is refused */
    uint8_t reserved0[4];
    const char* serviceAddress; /* null or empty: the built-in service endpoint */
    orvixlink_token_fn token; /* required */
    void* tokenUser;
    orvixlink_log_fn log;
    void* logUser;
    orvixlink_wake_fn wake;
    void* wakeUser;
    double audioSampleRate; /* Hz; 0 or less means 48000 */
    int32_t housekeepingPeriodMs; /* below 1: 1000; 1-250: 250; larger as given */
    int32_t helpRoles; /* bit 0 customer, bit 1 helper */
    uint8_t reserved1[8];
    const char* deviceName;
    const char* deviceKeyFile; /* read while the handle is built, then forgotten */
    orvixlink_sign_fn sign;
    void* signUser;
    unsigned char publicKey[65]; /* uncompressed P-256 point matching sign (first byte 4) */
    uint8_t reserved2[7];
    const char* userAgent; /* null or empty: "liborvixlink/" and the version */
    uint32_t helpPictureQuality; /* 0 balance, 1 image quality, 2 speed; read when size >= 204 */
    uint8_t reserved3[4];
} orvixlink_config;

/* ---- Events ---- */

enum
{
    ORVIXLINK_SERVICE_STATE = 1,
    ORVIXLINK_LOBBY_MESSAGE = 2,
    ORVIXLINK_ROOM_JOINED = 3,
    ORVIXLINK_ROOM_LEFT = 4,
    ORVIXLINK_ROOM_STATE = 5,
    ORVIXLINK_PEER_JOINED = 6,
    ORVIXLINK_PEER_LEFT = 7,
    ORVIXLINK_LINK_STATE = 8,
    ORVIXLINK_LINK_STATS = 9,
    ORVIXLINK_REFUSED = 10,
    ORVIXLINK_HELP_STATE = 11,
    ORVIXLINK_HELP_INPUT = 12,
    ORVIXLINK_HELP_VIEW = 13,
    ORVIXLINK_HELP_STATS = 14,
    ORVIXLINK_ROOM_CHECK = 17,
    ORVIXLINK_ROOM_WARNING = 18,
    ORVIXLINK_HELP_ROLE = 19,
    ORVIXLINK_HELP_WINDOW_REQUEST = 20,
    ORVIXLINK_HELP_EXTEND = 21,
    ORVIXLINK_ROOM_REQUEST = 22,
    ORVIXLINK_ROOM_REQUEST_GONE = 23,
    ORVIXLINK_ROOM_REQUEST_RESULT = 24,
    ORVIXLINK_ROOMS_FULL = 25,
    ORVIXLINK_HOST_CHANGED = 26,
    ORVIXLINK_ROOM_TEMPO = 27,
    ORVIXLINK_FRIEND_LIVE = 28,
    ORVIXLINK_TEMPO_SUGGESTION = 29,
    ORVIXLINK_DEVICES_CHANGED = 30
};

typedef struct orvixlink_event
{
    int32_t kind;
    int32_t peer; /* slot 0-15 for peer events, -1 otherwise */
    int32_t number;
    int32_t reserved;
    const char* text; /* never null; valid until the next orvixlink_next_event or destroy */
    unsigned char payload[200]; /* all zero except for kind 9 (an orvixlink_link_stats) */
} orvixlink_event;

/* ---- Devices, peers and their statistics ---- */

typedef struct orvixlink_device
{
    char id[64];
    char name[64];
    int32_t thisDevice; /* 1 when the entry is this computer */
    int32_t online;
    int32_t canControl;
    int32_t controlsMe;
    int32_t sameNetwork; /* 1 same network, 0 not, -1 unknown */
} orvixlink_device;

typedef struct orvixlink_link_stats
{
    int32_t linkState;
    int32_t inRelay;
    int32_t latencyGrade;
    uint8_t reserved0[4];
    double rttBaseMs;
    double jitterMs;
    double concealedPct;
    double latencyMs;
    double bufferMs;
    uint8_t reserved1[8];
    double rxKbps;
    int32_t clockGrade;
    uint8_t reserved2[4];
    double clockOffsetMs;
    double clockErrorMs;
    double halfShortestRttMs;
    double skewPpm;
    double clockJitterMs;
    double targetMs;
    double halfBaseRttMs;
    double codecDelayMs;
    double rttSpikeMs;
    int32_t hiccupsPerMin;
    int32_t limited;
    double concealedMsPerMin;
    int32_t sendKbps;
    int32_t relayLeg;
    double frameMs;
    uint64_t relaySendDrops;
    uint64_t skippedPackets;
} orvixlink_link_stats;

typedef struct orvixlink_peer
{
    int32_t slot;
    int32_t owner;
    int32_t muted;
    int32_t maySpeak;
    char id[48];
    char name[64];
    orvixlink_link_stats stats;
} orvixlink_peer;

/* ---- Tempo ---- */

typedef struct orvixlink_tempo_record
{
    int32_t valid;
    int32_t grade;
    int32_t revision;
    int32_t beatsPerBar;
    double bpm;
    int64_t anchorBeat;
    double beatNow;
    double clockError;
    int32_t hasNext;
    int32_t nextBeatsPerBar;
    double nextBpm;
    int64_t nextAnchorBeat;
    double nextBeatNow;
    uint32_t nextAnchorBar;
    uint8_t reserved[4];
    char clockOf[48];
} orvixlink_tempo_record;

/* ---- Remote help records ---- */

typedef struct orvixlink_help_status_record
{
    uint32_t size; /* set by the caller, at least 952 */
    int32_t kind; /* 1 customer, 2 helper */
    int32_t state; /* combined help state 0-9 */
    int32_t endReason;
    int32_t customerFlag;
    int32_t firstTimerLeft;
    int32_t secondTimerLeft;
    int32_t helperSecondTimerLeft;
    int32_t sinceStart;
    int32_t thirdTimerLeft;
    char code[16];
    char otherName[64];
    char reasonText[32];
    char extraText[32];
    char explanation[256];
    char lastText[512];
    int32_t extraNumber; /* size >= 964 */
    int32_t extendOpen;
    int32_t extendLeft;
    int32_t extraFlag; /* size >= 984 */
    char extraText2[16];
} orvixlink_help_status_record;

typedef struct orvixlink_help_window_entry
{
    int32_t id;
    int32_t order;
    int32_t x, y, width, height;
    const unsigned char* pixels; /* valid until orvixlink_help_view_done */
    int32_t stride;
    int32_t updates;
} orvixlink_help_window_entry;

typedef struct orvixlink_help_view_record
{
    int32_t count;
    int32_t x, y, width, height;
    int32_t pointerVisible;
    float pointerX, pointerY;
    int32_t paused;
    uint8_t reserved[4];
    orvixlink_help_window_entry windows[8];
} orvixlink_help_view_record;

typedef struct orvixlink_help_window_info_record
{
    int32_t present;
    int32_t flagA;
    int32_t flagB;
    char title[128];
} orvixlink_help_window_info_record;

typedef struct orvixlink_help_input_event
{
    int32_t sequence;
    int32_t kind; /* 1 move, 2 button down, 3 button up, 4 wheel, 5 key */
    int32_t window;
    float x, y;
    int32_t buttons;
    int32_t modifiers;
    float wheelX, wheelY;
    int32_t smooth;
    int32_t reversed;
    int32_t keyClass;
    int32_t key;
} orvixlink_help_input_event;

typedef struct orvixlink_help_window_request
{
    int32_t action; /* 1 close, 2 move */
    int32_t window;
    int32_t x, y;
} orvixlink_help_window_request;

typedef struct orvixlink_help_rect
{
    int32_t x, y, width, height;
} orvixlink_help_rect;

typedef struct orvixlink_help_surface
{
    int32_t id;
    int32_t order;
    int32_t x, y, width, height;
    const unsigned char* pixels;
    int32_t stride;
    uint8_t reserved0[4];
    const orvixlink_help_rect* changed;
    int32_t changedCount;
    uint8_t reserved1[4];
} orvixlink_help_surface;

typedef struct orvixlink_help_fit_record
{
    float offsetX, offsetY, scale;
} orvixlink_help_fit_record;

typedef struct orvixlink_help_locate_record
{
    int32_t found;
    int32_t window;
    float u, v;
} orvixlink_help_locate_record;

typedef struct orvixlink_help_helper_stats_record
{
    int32_t picturesPerSecond;
    int32_t samples;
    double latencyMs;
    double medianMs;
    double p95Ms;
    double meanMs;
} orvixlink_help_helper_stats_record;

typedef struct orvixlink_help_link_info_record
{
    uint32_t size; /* set by the caller, at least 56 */
    int32_t kind;
    int32_t values[10]; /* offsets 8-44, by role */
    double last; /* offset 48 */
} orvixlink_help_link_info_record;

/* ---- Lifecycle, constants, events, lists and audio ---- */

const char* orvixlink_version (void);
int orvixlink_max_peers (void);
int orvixlink_help_protocol_version (void);
orvixlink* orvixlink_create (const orvixlink_config* config);
void orvixlink_destroy (orvixlink* handle);
void orvixlink_wake (orvixlink* handle);
int orvixlink_next_event (orvixlink* handle, orvixlink_event* out);
int orvixlink_devices (orvixlink* handle, orvixlink_device* out, int capacity);
int orvixlink_peers (orvixlink* handle, orvixlink_peer* out, int capacity);
size_t orvixlink_room_json (orvixlink* handle, char* buffer, size_t size);
int64_t orvixlink_now_us (void);
/** Audio thread: one block of interleaved stereo samples; lock- and allocation-free. */
int orvixlink_push_audio (orvixlink* handle, const float* samples, int frames, double rate);
/** Audio thread: one block for one peer slot; silence and 0 when the peer's audio is not there. */
int orvixlink_pull_audio (orvixlink* handle, int peer, float* out, int frames, double rate);

/* ---- Service requests ---- */

int orvixlink_list_rooms (orvixlink* handle, const char* filterJson);
int orvixlink_create_room (orvixlink* handle, const char* roomJson);
int orvixlink_update_room (orvixlink* handle, const char* room, const char* changesJson);
int orvixlink_delete_room (orvixlink* handle, const char* room);
int orvixlink_lock_room (orvixlink* handle, const char* room, int on);
int orvixlink_new_link (orvixlink* handle, const char* room);
int orvixlink_go_live (orvixlink* handle, const char* room);
int orvixlink_invite (orvixlink* handle, const char* friendId, const char* room);
int orvixlink_knock (orvixlink* handle, const char* room);
int orvixlink_knock_cancel (orvixlink* handle, const char* room);
int orvixlink_knock_answer (orvixlink* handle, const char* room, const char* who, int allow);
int orvixlink_report (orvixlink* handle, const char* room, const char* reason);
int orvixlink_pin (orvixlink* handle, const char* room, int on);
int orvixlink_watch (orvixlink* handle, const char* friendId, int on);
int orvixlink_suggest_tempo (orvixlink* handle, double bpm);
int orvixlink_make_host (orvixlink* handle, const char* who);
int orvixlink_join (orvixlink* handle, const char* room, const char* password);
int orvixlink_join_invite (orvixlink* handle, const char* link);
int orvixlink_leave (orvixlink* handle);
int orvixlink_set_quality (orvixlink* handle, const char* quality, const char* scope);
int orvixlink_continue (orvixlink* handle);
int orvixlink_end_room (orvixlink* handle);
int orvixlink_set_private (orvixlink* handle, int on);
int orvixlink_mirror_revoke (orvixlink* handle, const char* device);
int orvixlink_send_message (orvixlink* handle, const char* messageJson);
int orvixlink_set_presence (orvixlink* handle, int away, int live);
int orvixlink_set_timeline (orvixlink* handle, int meter, const char* key, double bpm);
int orvixlink_tempo (orvixlink* handle, orvixlink_tempo_record* out);

/* ---- Remote help ---- */

int orvixlink_help_status (orvixlink* handle, orvixlink_help_status_record* out);
int orvixlink_help_is_supporter (orvixlink* handle);
int orvixlink_help_request (orvixlink* handle);
int orvixlink_help_accept (orvixlink* handle);
int orvixlink_help_decline (orvixlink* handle);
int orvixlink_help_set_paused (orvixlink* handle, int paused);
int orvixlink_help_extend (orvixlink* handle);
int orvixlink_help_end (orvixlink* handle);
int orvixlink_help_reset (orvixlink* handle);
int orvixlink_help_join (orvixlink* handle, const char* code);
int orvixlink_mirror_start (orvixlink* handle, const char* device);
int orvixlink_help_can_send (orvixlink* handle);
int orvixlink_help_send_frame (orvixlink* handle, const orvixlink_help_surface* surfaces, int count, int captureMs);
void orvixlink_help_set_pointer (orvixlink* handle, int visible, float x, float y);
int orvixlink_help_next_input (orvixlink* handle, orvixlink_help_input_event* out);
void orvixlink_help_input_applied (orvixlink* handle, int sequence);
int orvixlink_help_set_window (orvixlink* handle, int id, const char* title, int flags);
int orvixlink_help_next_window_request (orvixlink* handle, orvixlink_help_window_request* out);
int orvixlink_help_view (orvixlink* handle, orvixlink_help_view_record* out);
void orvixlink_help_view_done (orvixlink* handle);
int orvixlink_help_window_info (orvixlink* handle, int id, orvixlink_help_window_info_record* out);
int orvixlink_help_close_window (orvixlink* handle, int id);
int orvixlink_help_move_window (orvixlink* handle, int id, int x, int y);
int orvixlink_help_send_input (orvixlink* handle, const orvixlink_help_input_event* event);
int orvixlink_help_set_picture_quality (orvixlink* handle, int quality);
int orvixlink_help_helper_stats (orvixlink* handle, orvixlink_help_helper_stats_record* out);
int orvixlink_help_helper_connected (orvixlink* handle);
int orvixlink_help_link_info (orvixlink* handle, orvixlink_help_link_info_record* out);
void orvixlink_help_fit (int pictureWidth, int pictureHeight, int viewWidth, int viewHeight, int enlarge, orvixlink_help_fit_record* out);
void orvixlink_help_locate (const orvixlink_help_view_record* view, const orvixlink_help_fit_record* fit, int window, orvixlink_help_locate_record* out, float x, float y);

ORVIXLINK_END_C

/* ---- Layout checks: the offsets are the interface ---- */

#ifdef __cplusplus
#define ORVIXLINK_LAYOUT(cond, what) static_assert (cond, what)
#else
#define ORVIXLINK_LAYOUT(cond, what) _Static_assert(cond, what)
#endif

ORVIXLINK_LAYOUT (sizeof (orvixlink_config) == 208, "orvixlink_config size");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, serviceAddress) == 8, "config service address");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, wakeUser) == 56, "config wake user");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, audioSampleRate) == 64, "config rate");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, helpRoles) == 76, "config help roles");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, deviceName) == 88, "config device name");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, publicKey) == 120, "config public key");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, userAgent) == 192, "config user agent");
ORVIXLINK_LAYOUT (offsetof (orvixlink_config, helpPictureQuality) == 200, "config picture quality");
ORVIXLINK_LAYOUT (sizeof (orvixlink_event) == 224, "orvixlink_event size");
ORVIXLINK_LAYOUT (offsetof (orvixlink_event, text) == 16 && offsetof (orvixlink_event, payload) == 24, "event fields");
ORVIXLINK_LAYOUT (sizeof (orvixlink_device) == 148, "orvixlink_device size");
ORVIXLINK_LAYOUT (offsetof (orvixlink_device, thisDevice) == 128 && offsetof (orvixlink_device, sameNetwork) == 144, "device fields");
ORVIXLINK_LAYOUT (sizeof (orvixlink_link_stats) == 200, "orvixlink_link_stats size");
ORVIXLINK_LAYOUT (offsetof (orvixlink_link_stats, rxKbps) == 64 && offsetof (orvixlink_link_stats, clockOffsetMs) == 80, "link stats fields");
ORVIXLINK_LAYOUT (offsetof (orvixlink_link_stats, hiccupsPerMin) == 152 && offsetof (orvixlink_link_stats, skippedPackets) == 192, "link stats tail");
ORVIXLINK_LAYOUT (sizeof (orvixlink_peer) == 328 && offsetof (orvixlink_peer, stats) == 128, "orvixlink_peer");
ORVIXLINK_LAYOUT (offsetof (orvixlink_peer, id) == 16 && offsetof (orvixlink_peer, name) == 64, "peer texts");
ORVIXLINK_LAYOUT (sizeof (orvixlink_tempo_record) == 136, "tempo record size");
ORVIXLINK_LAYOUT (offsetof (orvixlink_tempo_record, hasNext) == 48 && offsetof (orvixlink_tempo_record, nextAnchorBar) == 80, "tempo fields");
ORVIXLINK_LAYOUT (offsetof (orvixlink_tempo_record, clockOf) == 88, "tempo clock owner");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_status_record) == 984, "help status size");
ORVIXLINK_LAYOUT (offsetof (orvixlink_help_status_record, code) == 40 && offsetof (orvixlink_help_status_record, lastText) == 440, "help status texts");
ORVIXLINK_LAYOUT (offsetof (orvixlink_help_status_record, extraNumber) == 952 && offsetof (orvixlink_help_status_record, extraText2) == 968, "help status tail");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_window_entry) == 40 && offsetof (orvixlink_help_window_entry, pixels) == 24, "help window entry");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_view_record) == 360 && offsetof (orvixlink_help_view_record, windows) == 40, "help view");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_window_info_record) == 140, "help window info");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_input_event) == 52 && offsetof (orvixlink_help_input_event, keyClass) == 44, "help input");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_window_request) == 16, "help window request");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_surface) == 56 && offsetof (orvixlink_help_surface, changed) == 40, "help surface");
ORVIXLINK_LAYOUT (offsetof (orvixlink_help_surface, changedCount) == 48, "help surface count");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_fit_record) == 12 && sizeof (orvixlink_help_locate_record) == 16, "help geometry");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_helper_stats_record) == 40, "help helper stats");
ORVIXLINK_LAYOUT (sizeof (orvixlink_help_link_info_record) == 56 && offsetof (orvixlink_help_link_info_record, last) == 48, "help link info");

#undef ORVIXLINK_LAYOUT

#endif /* ORVIXLINK_H */
