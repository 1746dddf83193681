/*
 * Puts a recording layer between a reader and its transport so that a failed exchange can be
 * explained in one line. cardpoll_trace_attach swaps the reader's transport for a copy whose write
 * and read note each command frame written and every byte read after it, then pass the call on;
 * cardpoll_trace_detach puts the original back. cardpoll_trace_reason turns a status into words
 * from that record, naming the command and what came back. All state is file-wide, so one reader
 * is traced at a time, and attaching must come before the exchanges whose failures are to be
 * explained.
 */
#define _GNU_SOURCE
#include "cardpoll_trace.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

/* Bytes of a command, and of what came back, that a reason shows. */
#define COMMAND_KEPT 12u
#define RECEIVED_KEPT 48u
#define ACK_LEN 6u
#define WAKE_UP_BYTE 0x55

static const uint8_t ack_frame[ACK_LEN] = { 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00 };

enum written { WROTE_COMMAND, WROTE_ACK, WROTE_WAKE_UP, WROTE_OTHER };

/* The reader's transport as it was before attaching; s_traced is a copy of it with write and read
   replaced, which the reader points at while attached. */
static const ktr610_transport_t* s_inner;
static ktr610_transport_t s_traced;
static struct {
    uint8_t command[COMMAND_KEPT];
    uint32_t command_len;            /* the whole command's length, 0 before the first */
    uint8_t received[RECEIVED_KEPT];
    uint32_t received_len;           /* every byte read since the command, kept or not */
    int port;
    int last_was_read;
    enum written written;            /* what the last write carried */
    int error;                       /* errno as the last write or read ended */
    uint32_t timeout_ms;             /* of the last write or read */
} s_trace;

static uint32_t min_u32(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}

/* Notes what a write carries: a command frame (00 00 FF, its length, then the data), the ACK
 * or the wake-up byte. A command starts what the line carries anew. */
static void note_written(const uint8_t* data, uint32_t count)
{
    /* A normal frame is 00 00 FF LEN LCS then data, so the data starts at 5; an extended one is 00
       00 FF FF FF LENM LENL LCS, starting at 8. For the reset D4 18 01, the frame 00 00 FF 03 FD
       D4 18 01 DCS 00 is 10 bytes, len is 3, and D4 18 01 is kept. */
    uint32_t header = 5, len;

    if (count == 1 && data[0] == WAKE_UP_BYTE) {
        s_trace.written = WROTE_WAKE_UP;
        return;
    }
    if (count == ACK_LEN && memcmp(data, ack_frame, ACK_LEN) == 0) {
        s_trace.written = WROTE_ACK;
        return;
    }
    s_trace.written = WROTE_OTHER;
    /* Seven bytes is the least a normal frame takes: preamble, length, length checksum, data
       checksum and postamble. */
    if (count < 7 || data[0] != 0x00 || data[1] != 0x00 || data[2] != 0xFF)
        return;
    len = data[3];
    if (data[3] == 0xFF && data[4] == 0xFF) {
        if (count < 10)
            return;
        header = 8;
        len = ((uint32_t)data[5] << 8) | data[6];
    }
    /* A frame whose data runs past the write is not taken as a command; the command kept from
       before stays. */
    if (count < header + len)
        return;
    s_trace.written = WROTE_COMMAND;
    s_trace.command_len = len;
    memcpy(s_trace.command, data + header, min_u32(len, COMMAND_KEPT));
    /* The count restarts, so that what came_back shows is the answer to this command only. */
    s_trace.received_len = 0;
}

static void note_received(const uint8_t* data, uint32_t count)
{
    /* Bytes past RECEIVED_KEPT are counted but not stored: with 40 received and 20 more coming, 8
       are copied and received_len becomes 60. */
    const uint32_t kept = s_trace.received_len < RECEIVED_KEPT ? s_trace.received_len : RECEIVED_KEPT;
    memcpy(s_trace.received + kept, data, min_u32(count, RECEIVED_KEPT - kept));
    s_trace.received_len += count;
}

static uint32_t traced_write(int port, const uint8_t* data, uint32_t count, uint32_t start_ms, uint32_t timeout_ms)
{
    uint32_t status;
    if (data != NULL)
        note_written(data, count);
    status = s_inner->write(port, data, count, start_ms, timeout_ms);
    /* errno is saved at once so that later library calls cannot change it before a reason reads
       it. */
    s_trace.error = errno;
    s_trace.port = port;
    s_trace.last_was_read = 0;
    s_trace.timeout_ms = timeout_ms;
    return status;
}

/* Reads as the reader's own transport does, at least min bytes within the time-out, but a
 * piece at a time, so that the bytes of a read that runs out of time are seen too. */
static uint32_t traced_read(int port, uint32_t min, uint32_t max, uint8_t* buffer, uint32_t* received,
                            uint32_t start_ms, uint32_t timeout_ms)
{
    uint32_t done = 0, status = KTR610_OK;

    s_trace.port = port;
    s_trace.last_was_read = 1;
    s_trace.timeout_ms = timeout_ms;
    /* Calls the piece-wise loop cannot serve go straight through to the inner read, with nothing
       recorded. */
    if (buffer == NULL || min == 0 || min > max)
        return s_inner->read(port, min, max, buffer, received, start_ms, timeout_ms);
    while (done < min) {
        uint32_t got = 0;
        /* Each piece asks for at least one byte and at most the room left, with the same start_ms
           and timeout_ms as the whole read; on failure *received is left untouched. */
        status = s_inner->read(port, 1, max - done, buffer + done, &got, start_ms, timeout_ms);
        s_trace.error = errno;
        if (status != KTR610_OK)
            break;
        note_received(buffer + done, got);
        done += got;
    }
    if (status == KTR610_OK && received != NULL)
        *received = done;
    return status;
}

void cardpoll_trace_attach(ktr610_t* reader)
{
    /* A second attach would make s_inner point at s_traced, so each traced call would call itself;
       the check keeps it to one layer. */
    if (reader->transport == &s_traced)
        return;
    s_inner = reader->transport;
    s_traced = *s_inner;
    if (s_inner->write != NULL)
        s_traced.write = traced_write;
    if (s_inner->read != NULL)
        s_traced.read = traced_read;
    /* Clearing the record makes a reason given before the first command say "no command yet". */
    memset(&s_trace, 0, sizeof s_trace);
    reader->transport = &s_traced;
}

void cardpoll_trace_detach(ktr610_t* reader)
{
    if (reader->transport == &s_traced)
        reader->transport = s_inner;
}

static void append(char* out, size_t size, const char* format, const char* text)
{
    const size_t used = strlen(out);
    if (used < size)
        snprintf(out + used, size - used, format, text);
}

/* Bytes in hexadecimal, "D4 18 01", with " ..." where more were there than shown. */
static const char* hex(char* out, size_t size, const uint8_t* bytes, uint32_t shown, uint32_t all)
{
    char byte[4];
    out[0] = '\0';
    for (uint32_t i = 0; i < shown; i++) {
        snprintf(byte, sizeof byte, "%02X", bytes[i]);
        append(out, size, i == 0 ? "%s" : " %s", byte);
    }
    if (all > shown)
        append(out, size, "%s", " ...");
    return out;
}

/* The chip command last written, "the reset (D4 18 01)". */
static const char* command_named(char* out, size_t size)
{
    static const struct {
        uint8_t code;
        const char* name;
    } names[] = {
        { 0x02, "the firmware version command" }, { 0x06, "the register read" },     { 0x08, "the register write" },
        { 0x10, "the line speed command" },       { 0x16, "the power-down" },       { 0x18, "the reset" },
        { 0x32, "the RF configuration" },         { 0x42, "the FeliCa pass-through" }, { 0x4A, "the poll" },
        { 0xA0, "the FeliCa pass-through" },
    };
    const char* name = "the command";
    char bytes[COMMAND_KEPT * 3 + 8];

    if (s_trace.command_len == 0) {
        snprintf(out, size, "%s", "no command yet");
        return out;
    }
    /* The byte after D4 picks the name, so D4 4A 01 00 is "the poll"; an unknown code keeps "the
       command". */
    for (size_t i = 0; s_trace.command_len >= 2 && i < sizeof names / sizeof names[0]; i++) {
        if (names[i].code == s_trace.command[1])
            name = names[i].name;
    }
    snprintf(out, size, "%s (%s)", name,
             hex(bytes, sizeof bytes, s_trace.command, min_u32(s_trace.command_len, COMMAND_KEPT), s_trace.command_len));
    return out;
}

/* What came back since the command: its answer's data where it is one whole frame after the
 * ACK (or without one), else the bytes as they came. */
static const char* came_back(char* out, size_t size)
{
    const uint32_t kept = min_u32(s_trace.received_len, RECEIVED_KEPT);
    const uint8_t* b = s_trace.received;
    uint32_t n = kept;
    char bytes[RECEIVED_KEPT * 3 + 8];

    if (s_trace.received_len == 0) {
        snprintf(out, size, "%s", "nothing came back");
        return out;
    }
    if (n >= ACK_LEN && memcmp(b, ack_frame, ACK_LEN) == 0) {
        b += ACK_LEN;
        n -= ACK_LEN;
        /* Only an ACK with nothing after it at all gets this wording; an ACK followed by stray
           bytes falls through to the byte listing. */
        if (n == 0 && s_trace.received_len == ACK_LEN) {
            snprintf(out, size, "%s", "its ACK came, its response did not");
            return out;
        }
    }
    /* Decoded only when it is one normal frame: not extended, length and length checksum summing
       to zero, exactly LEN + 7 bytes (10 for LEN 3), and no byte dropped past RECEIVED_KEPT; the
       data checksum and postamble are checked next. */
    if (n >= 7 && b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFF && b[3] != 0xFF &&
        (uint8_t)(b[3] + b[4]) == 0 && n == b[3] + 7u && kept == s_trace.received_len) {
        uint8_t sum = 0;
        for (uint32_t i = 0; i < b[3]; i++)
            sum = (uint8_t)(sum + b[5 + i]);
        if ((uint8_t)(sum + b[5 + b[3]]) == 0 && b[6 + b[3]] == 0x00) {
            snprintf(out, size, "it was answered %s", hex(bytes, sizeof bytes, b + 5, b[3], b[3]));
            return out;
        }
    }
    snprintf(out, size, "these bytes came back: %s",
             hex(bytes, sizeof bytes, s_trace.received, kept, s_trace.received_len));
    return out;
}

static int hung_up(void)
{
    /* A zero time-out makes poll only report a hang-up already on the line, never wait for one. */
    struct pollfd fd = { s_trace.port, POLLIN, 0 };
    return poll(&fd, 1, 0) == 1 && (fd.revents & POLLHUP) != 0;
}

const char* cardpoll_trace_reason(uint32_t status, char* out, size_t size)
{
    /* Indexed by enum written, so the order must follow that enum's. */
    static const char* const writes[] = { "the command", "the ACK", "the wake-up byte", "its bytes" };
    char command[COMMAND_KEPT * 3 + 64];
    char back[RECEIVED_KEPT * 3 + 64];

    command_named(command, sizeof command);
    switch (status) {
    case KTR610_E_TIMEOUT:
        /* A time-out in a write means the line would not take the bytes; one in a read means the
           answer did not come, so only then is what came back shown. */
        if (!s_trace.last_was_read)
            snprintf(out, size, "the line took no more of %s within %u ms", writes[s_trace.written], s_trace.timeout_ms);
        else
            snprintf(out, size, "no answer to %s within %u ms; %s", command, s_trace.timeout_ms,
                     came_back(back, sizeof back));
        break;
    case KTR610_E_RESPONSE:
    case KTR610_E_OVERFLOW:
        snprintf(out, size, "the answer to %s is not one it takes; %s", command, came_back(back, sizeof back));
        break;
    case KTR610_E_SYSCALL:
        if (hung_up())
            snprintf(out, size, "the line hung up (the reader has closed it) at %s", command);
        else
            snprintf(out, size, "%s on the line failed at %s: %s", s_trace.last_was_read ? "a read" : "a write", command,
                     strerror(s_trace.error));
        break;
    default:
        snprintf(out, size, "status %u at %s", status, command);
        break;
    }
    return out;
}
