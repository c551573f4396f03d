#pragma once

// The TURN stream: one non-blocking TCP connection, optionally wrapped in TLS, from
// the ICE agent to one TURN server. STUN, TURN and ChannelData messages travel on it
// as they would in UDP datagrams, delimited by their own headers (ChannelData padded
// to 4 bytes). Fixed buffers: 4100 bytes to read, 32768 bytes and 512 records to
// write; relayed datagrams that waited longer than 200 ms are thrown away unsent.
//
// Threads: the ICE poll thread calls poll_events, deadline, process and recv; send
// runs on whichever thread the agent sends from. Each call but create, destroy and
// get_addr holds the stream's own lock throughout. Writes never raise SIGPIPE: plain
// sends and the TLS socket BIO both send with MSG_NOSIGNAL.

#include "net/orvixlink/turn/AddrRecord.h"

#include <cstddef>
#include <cstdint>

typedef struct ssl_ctx_st SSL_CTX;

namespace tamzo::orvixlink::turn
{
struct turn_stream_t;

constexpr int turnStreamReadSize = 4100;
constexpr int turnStreamWriteSize = 32768;
constexpr int turnStreamRecords = 512;
constexpr int turnStreamStaleMs = 200;
constexpr int turnStreamTimeoutMs = 8000;

/** Status values of turn_stream_status and turn_stream_process. */
constexpr int turnStreamPending = 1;
constexpr int turnStreamConnected = 2;
constexpr int turnStreamClosed = 3;

bool turn_stream_tls_supported();

/** A new stream in connecting (TCP connect started) with its deadline timeoutMs from now,
    or null (logged). The address must be a stream address. */
turn_stream_t* turn_stream_create (const addr_record_t* addr, const char* host, bool tls, int timeoutMs);

/** As create, over a socket the caller made and whose connect it started (the stream owns it). */
turn_stream_t* turn_stream_adopt (int fd, const addr_record_t* addr, const char* host, bool tls, int timeoutMs);

void turn_stream_destroy (turn_stream_t* stream);

int turn_stream_get_fd (turn_stream_t* stream);
const addr_record_t* turn_stream_get_addr (turn_stream_t* stream);
int turn_stream_status (turn_stream_t* stream);
int64_t turn_stream_deadline (turn_stream_t* stream);
uint64_t turn_stream_dropped (turn_stream_t* stream);

/** Poll events to wait for (POLLOUT while connecting; POLLIN, plus POLLOUT when TLS wants
    to write or bytes are queued, once handshaking or connected; none when closed). */
short turn_stream_poll_events (turn_stream_t* stream);

/** Advances the connection with the poll's returned events, writes queued bytes and
    checks the deadline; returns the status. */
int turn_stream_process (turn_stream_t* stream, short revents);

/** One whole message into dest (its length), 0 when none is complete yet, -1 when the
    stream is or becomes closed. A dest smaller than 4100 bytes gives -1 untouched. */
int turn_stream_recv (turn_stream_t* stream, char* dest, size_t size);

/** Queues one message and tries to write it: its size, -EAGAIN when it cannot be taken
    now, -ECONNRESET when writing failed. wantWrite is set when the poll must wait for
    the socket to become writable. */
int turn_stream_send (turn_stream_t* stream, const char* data, size_t size, bool* wantWrite);

/** Adds the system's trusted certificates to the context's store: SSL_CERT_FILE or
    SSL_CERT_DIR when set, otherwise the system bundle. Returns how many were accepted. */
int load_system_trust_anchors (SSL_CTX* context);
} // namespace tamzo::orvixlink::turn
