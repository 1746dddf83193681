/* sendcard: presents one card to the terminal by writing one card event message to its local
 * socket, the way the card service does: a fresh connection, one message, then close.
 *
 *   sendcard [-s socket] [-t type] [-l len] ID   ID: 16 hexadecimal digits (the 8 ID bytes)
 *   sendcard [-s socket] -t TypeA [-l len] UID   UID: a Type A UID of 4, 7 or 10 bytes (8, 14
 *                                                or 20 digits), sent as the card service sends
 *                                                it: its first 8 bytes padded with zeros, with
 *                                                its length as len unless -l is given
 *   sendcard [-s socket] -r text                 writes text as it is
 *   sendcard -h | --help                         prints the usage
 *
 * The socket defaults to /tmp/iccard.uds under the board root (VNQ_ROOT). Exit status 0 when
 * the message was written (or the usage asked for), 1 when the socket could not be reached or
 * written, or took no message in 10 s (a terminal that is stopped or wedged), 2 on usage. */
#include "vnq_boardroot.h"
#include "vnq_socketclient.h"
#include "vnq_usage.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* SEND_WAIT_MS: how long the message waits to be taken, its connection included. */
enum { ID_DIGITS = 16, MESSAGE_MAX = 4096, SEND_WAIT_MS = 10000 };

static const char usage_text[] =
    "sendcard [-s socket] [-t FeliCa|TypeA] [-l len] ID   (ID: 16 hex digits; for TypeA also a\n"
    "                UID of 8, 14 or 20)\n"
    "       sendcard [-s socket] -r text";

static int usage(void)
{
    return vnq_usage_refused(usage_text);
}

static int is_hex(const char* text)
{
    for (; *text; ++text) {
        if (!isxdigit((unsigned char)*text))
            return 0;
    }
    return 1;
}

/* The ID's bytes as the message carries them: 16 digits as they are, or a Type A UID of 4, 7
 * or 10 bytes, which the card service sends as its first 8 bytes padded with zeros. 0 for an
 * ID of another length. */
static size_t id_bytes(const char* type, const char* id)
{
    const size_t digits = strlen(id);
    if (!is_hex(id))
        return 0;
    if (digits == ID_DIGITS)
        return ID_DIGITS / 2;
    if (strcmp(type, "TypeA") == 0 && (digits == 8 || digits == 14 || digits == 20))
        return digits / 2;
    return 0;
}

/* The message as the card service writes it: lower-case ID digits, no line break. */
static int format_message(char* out, size_t size, const char* type, int len, const char* id)
{
    char lower[ID_DIGITS + 1];
    const size_t digits = strlen(id);
    size_t i;
    int n;
    for (i = 0; i < ID_DIGITS; ++i)
        lower[i] = i < digits ? (char)tolower((unsigned char)id[i]) : '0';
    lower[ID_DIGITS] = '\0';
    n = snprintf(out, size,
                 "<iccard><ictype>%02x</ictype><fwver>%04x</fwver><type>%s</type><len>%d</len><id>%s</id></iccard>",
                 0x01, 0x0100, type, len, lower);
    return n > 0 && (size_t)n < size;
}

static int send_message(const char* path, const char* message)
{
    if (vnq_socket_exchange(path, message, strlen(message), NULL, 0, SEND_WAIT_MS) == 0)
        return 0;
    if (errno == ETIMEDOUT)
        fprintf(stderr, "sendcard: gave up on %s: not taken in %g s\n", path, vnq_socket_wait_ms(SEND_WAIT_MS) / 1000.0);
    else
        fprintf(stderr, "sendcard: cannot send to %s: %s\n", path, strerror(errno));
    return 1;
}

int main(int argc, char** argv)
{
    char default_path[256];
    char message[MESSAGE_MAX];
    const char* path = NULL;
    const char* type = "FeliCa";
    const char* raw = NULL;
    char* end = NULL;
    long len = -1;
    size_t bytes;
    int opt;

    if (vnq_help_asked(argc, argv, usage_text))
        return 0;
    while ((opt = getopt(argc, argv, "s:t:l:r:")) != -1) {
        switch (opt) {
        case 's': path = optarg; break;
        case 't': type = optarg; break;
        case 'r': raw = optarg; break;
        case 'l':
            errno = 0;
            len = strtol(optarg, &end, 10);
            if (errno || *end || len < 0 || len > 255)
                return usage();
            break;
        default: return usage();
        }
    }

    if (raw) {
        if (optind != argc)
            return usage();
        if (strlen(raw) >= sizeof(message)) {
            fprintf(stderr, "sendcard: message longer than %d bytes\n", MESSAGE_MAX - 1);
            return 2;
        }
        strcpy(message, raw);
    } else {
        if (optind != argc - 1 || strlen(type) > 32 || strpbrk(type, "<>&"))
            return usage();
        bytes = id_bytes(type, argv[optind]);
        if (bytes == 0)
            return usage();
        if (len < 0)
            len = (long)bytes;
        if (!format_message(message, sizeof(message), type, (int)len, argv[optind]))
            return usage();
    }

    if (!path) {
        path = vnq_board_socket_path(default_path, sizeof(default_path), "/tmp/iccard.uds");
        if (!path) {
            fprintf(stderr, "sendcard: board root too long\n");
            return 1;
        }
    }
    return send_message(path, message);
}
