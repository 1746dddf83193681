/*
 * Simulates time for the board's clock code. World time is real time, or a virtual time when
 * VNQ_SIM_TIME parses; virtual time moves only through vnq_sim_sleep_ms. The RTC is a small "key
 * value" file of offset, anchor time and rate. The system clock's corrections are appended as
 * lines to a log at the board path for VNQ_SIM_SYSTIME_LOG. Each RTC or system-clock call loads
 * its file afresh through read_lines, honours its fail settings and computes from the current
 * world time. Setting the RTC rewrites its whole file, while setting the system clock appends a
 * line, and the last such line wins on later loads.
 */
#include "vnq_simclock.h"

#include "rtc_fields.h"
#include "vnq_boardfile.h"
#include "vnq_boardroot.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/rtc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define US_PER_S 1000000LL

/* RTC state as loaded from its file: the clock reads at_us + offset_us plus the world time since
   at_us, scaled by rate. */
struct sim_rtc {
    long long offset_us;
    long long at_us;
    double rate;
    int fail_read;
    int fail_set;
    int settings;  /* lines read */
    int malformed; /* a line that is no setting */
};

/* correction_us is added to world time by vnq_sim_gettimeofday; the fail flags come from "fail
   gettimeofday" and "fail settimeofday" lines. */
struct sim_systime {
    long long correction_us;
    int fail_get;
    int fail_set;
};

/* Rounds the quotient toward negative infinity, where C division truncates toward zero:
   floor_div(-1500000, 1000000) gives -1 with remainder -500000, so q becomes -2. */
static long long floor_div(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        q--;
    return q;
}

/* Parses an optionally signed decimal count of seconds, with whitespace around it, into
   microseconds; returns -1 on bad text and leaves *us untouched. */
int vnq_sim_parse_seconds(const char* text, long long* us)
{
    const char* p = text;
    int negative = 0;
    long long whole = 0;
    long long fraction = 0;
    long long scale = US_PER_S;
    int digits = 0;

    while (isspace((unsigned char)*p))
        p++;
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');
    for (; isdigit((unsigned char)*p); p++, digits++) {
        /* Refuses an integer part big enough that scaling it to microseconds and adding the
           fraction could overflow long long. */
        if (whole > (LLONG_MAX / US_PER_S - 9) / 10)
            return -1;
        whole = whole * 10 + (*p - '0');
    }
    if (*p == '.') {
        for (p++; isdigit((unsigned char)*p); p++, digits++) {
            /* Digits past the sixth decimal place are dropped, not rounded: "1.2345678" gives
               1234567. */
            if (scale > 1) {
                scale /= 10;
                fraction += (*p - '0') * scale;
            }
        }
    }
    while (isspace((unsigned char)*p))
        p++;
    /* Rejects text with no digits at all, such as "." or a lone sign, and anything left after the
       number. */
    if (digits == 0 || *p != '\0')
        return -1;
    *us = whole * US_PER_S + fraction;
    if (negative)
        *us = -*us;
    return 0;
}

/* Writes us as seconds with exactly six decimals, a form vnq_sim_parse_seconds reads back
   unchanged. */
void vnq_sim_format_seconds(long long us, char* out, size_t out_size)
{
    long long s = floor_div(us, US_PER_S);
    long long frac = us - s * US_PER_S;

    if (s < 0 && frac != 0) {  /* print -1.5 s as "-1.500000", not as "-2" + 0.5 */
        s++;
        frac = US_PER_S - frac;
    }
    /* The sign is written by hand when the whole part is zero, since "%lld" cannot print -0:
       -500000 gives s = -1 and frac = 500000, then s = 0, and the output is "-0.500000". */
    snprintf(out, out_size, "%s%lld.%06lld", (us < 0 && s == 0) ? "-" : "", s, frac);
}

/* ---- world time ---- */

static int world_ready;
/* Set when VNQ_SIM_TIME parsed; world_virtual_us then holds the whole world time in microseconds. */
static int world_virtual;
static long long world_virtual_us;

/* Reads VNQ_SIM_TIME once per process; text that does not parse leaves the world on real time. */
static void world_init(void)
{
    const char* start = getenv("VNQ_SIM_TIME");
    if (world_ready)
        return;
    world_ready = 1;
    if (start != NULL && vnq_sim_parse_seconds(start, &world_virtual_us) == 0)
        world_virtual = 1;
}

long long vnq_sim_world_us(void)
{
    struct timespec ts;

    world_init();
    /* Virtual time stands still between sleeps, so repeated calls return the same value. */
    if (world_virtual)
        return world_virtual_us;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * US_PER_S + ts.tv_nsec / 1000;
}

void vnq_sim_sleep_ms(unsigned ms)
{
    struct timespec ts;

    world_init();
    if (world_virtual) {
        /* In virtual time a sleep only advances the world clock and returns at once. */
        world_virtual_us += (long long)ms * 1000;
        return;
    }
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    /* nanosleep writes the time still left into ts, so a sleep cut short by a signal resumes with
       the remainder. */
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

/* ---- RTC ---- */

/* Splits "key value" lines; calls take(key, value, ctx) for each. Returns -1 with errno when
 * the file cannot be read; a missing file is an error only when required. The file is read as
 * the board's rule reads a file of a few lines: anything but a regular file (a FIFO, a link, a
 * folder) cannot be read, and is neither waited on nor followed, a file larger than such a file
 * (EFBIG) is refused at once, and so is one that holds a NUL byte, which no text holds. */
static int read_lines(const char* path, int required,
                      void (*take)(const char*, const char*, void*), void* ctx)
{
    char* content;
    size_t size;
    char* line;

    /* Only a missing file that is not required reads as an empty one; any other failure returns -1
       with the reader's errno. */
    if (vnq_read_text_file(path, VNQ_SMALL_FILE_BOUND, &content, &size) != 0)
        return (required || errno != ENOENT) ? -1 : 0;
    for (line = content; line < content + size;) {
        char* next = memchr(line, '\n', (size_t)(content + size - line));
        char* key = line;
        char* value;
        char* end;

        if (next != NULL)
            *next++ = '\0';
        else
            next = content + size;
        /* line advances before the checks below, so a skipped line does not stall the loop. */
        line = next;
        while (isspace((unsigned char)*key))
            key++;
        /* Blank lines and lines whose first non-space character is # never reach take. */
        if (*key == '#' || *key == '\0')
            continue;
        /* The key runs to the first whitespace; the value is the rest with whitespace trimmed at
           both ends, so "rate  2.0  " gives key "rate" and value "2.0", and a bare key gives an
           empty value. */
        value = key;
        while (*value != '\0' && !isspace((unsigned char)*value))
            value++;
        if (*value != '\0')
            *value++ = '\0';
        while (isspace((unsigned char)*value))
            value++;
        end = value + strlen(value);
        while (end > value && isspace((unsigned char)end[-1]))
            *--end = '\0';
        take(key, value, ctx);
    }
    free(content);
    return 0;
}

static void take_rtc(const char* key, const char* value, void* ctx)
{
    struct sim_rtc* rtc = ctx;
    long long us;
    char* end = NULL;

    /* Every line counts as a setting, including one that turns out malformed; an unknown key, an
       unparsable offset or at, or a fail value other than read or set marks the file malformed. */
    rtc->settings++;
    if (strcmp(key, "offset") == 0 && vnq_sim_parse_seconds(value, &us) == 0) {
        rtc->offset_us = us;
    } else if (strcmp(key, "at") == 0 && vnq_sim_parse_seconds(value, &us) == 0) {
        rtc->at_us = us;
    } else if (strcmp(key, "rate") == 0) {
        rtc->rate = strtod(value, &end);
        /* The negated range test also catches NaN, which fails every comparison. */
        if (end == value || *end != '\0' || !(rtc->rate >= 0 && rtc->rate < 1e6))
            rtc->malformed = 1;
    } else if (strcmp(key, "fail") == 0 && strcmp(value, "read") == 0) {
        rtc->fail_read = 1;
    } else if (strcmp(key, "fail") == 0 && strcmp(value, "set") == 0) {
        rtc->fail_set = 1;
    } else {
        rtc->malformed = 1;
    }
}

/* An RTC file that holds no setting, or a line that is none, is a broken device: every
 * request on it fails with EIO rather than reading as some time. */
static int load_rtc(const char* path, struct sim_rtc* rtc)
{
    memset(rtc, 0, sizeof *rtc);
    /* rate defaults to 1, so a file without a rate line runs at real speed; offset, at and the
       fail flags default to zero. */
    rtc->rate = 1.0;
    /* required is 1 here, so a missing RTC file fails rather than reading as empty. */
    if (read_lines(path, 1, take_rtc, rtc) < 0)
        return -1;
    if (rtc->settings == 0 || rtc->malformed) {
        errno = EIO;
        return -1;
    }
    return 0;
}

static int save_rtc(const char* path, const struct sim_rtc* rtc)
{
    char offset[40];
    char at[40];
    char text[200];
    int n;

    vnq_sim_format_seconds(rtc->offset_us, offset, sizeof offset);
    vnq_sim_format_seconds(rtc->at_us, at, sizeof at);
    /* Every field is written back, defaults included, so a saved file always holds offset, at and
       rate lines. */
    n = snprintf(text, sizeof text, "offset %s\nat %s\nrate %.12g\n%s%s", offset, at, rtc->rate,
                 rtc->fail_read ? "fail read\n" : "", rtc->fail_set ? "fail set\n" : "");
    /* A text that would not fit is refused with EOVERFLOW rather than saved cut short. */
    if (n < 0 || (size_t)n >= sizeof text) {
        errno = EOVERFLOW;
        return -1;
    }
    /* A new file renamed into place: a link at the path is replaced, never written through. */
    return vnq_replace_file(path, text, (size_t)n);
}

/* With at 100 s, offset 50 s, rate 2 and world 110 s, the result is 100 + 50 + (110 - 100) * 2 =
   170 s. */
static long long rtc_value_us(const struct sim_rtc* rtc, long long world_us)
{
    double run = (double)(world_us - rtc->at_us) * rtc->rate;
    /* Rounds half away from zero to the nearest microsecond, since the cast alone truncates toward
       zero. */
    long long run_us = (long long)(run < 0 ? run - 0.5 : run + 0.5);
    return rtc->at_us + rtc->offset_us + run_us;
}

int vnq_sim_rtc_read(const char* path, struct rtc_time* out)
{
    struct sim_rtc rtc;
    struct tm tm;
    time_t seconds;

    if (load_rtc(path, &rtc) < 0)
        return -1;
    if (rtc.fail_read) {
        errno = EIO;
        return -1;
    }
    /* floor_div keeps a time before the epoch on the right second: -0.5 s maps to second -1, not
       0. */
    seconds = (time_t)floor_div(rtc_value_us(&rtc, vnq_sim_world_us()), US_PER_S);
    if (gmtime_r(&seconds, &tm) == NULL) {
        errno = EINVAL;
        return -1;
    }
    rtc_fields_from_tm(&tm, out);
    return 0;
}

int vnq_sim_rtc_set(const char* path, const struct rtc_time* in)
{
    struct sim_rtc rtc;
    struct tm tm;
    /* World time is read once and serves as both the new anchor and the base of the offset, so the
       RTC reads exactly the set time at that instant. */
    long long world = vnq_sim_world_us();

    if (load_rtc(path, &rtc) < 0)
        return -1;
    if (rtc.fail_set) {
        errno = EIO;
        return -1;
    }
    /* Like the kernel's RTC core, refuse fields that are no calendar time. */
    if (in->tm_sec < 0 || in->tm_sec > 59 || in->tm_min < 0 || in->tm_min > 59 ||
        in->tm_hour < 0 || in->tm_hour > 23 || in->tm_mday < 1 || in->tm_mday > 31 ||
        in->tm_mon < 0 || in->tm_mon > 11) {
        errno = EINVAL;
        return -1;
    }
    rtc_fields_to_tm(in, &tm);
    /* Setting 1000 s at world 400 s gives offset 600 s and at 400 s; rate and the fail flags are
       kept from the loaded file. */
    rtc.offset_us = (long long)timegm(&tm) * US_PER_S - world;
    rtc.at_us = world;
    return save_rtc(path, &rtc);
}

/* ---- system clock ---- */

static void take_systime(const char* key, const char* value, void* ctx)
{
    struct sim_systime* st = ctx;
    char set_text[64];
    char at_text[64];
    long long set_us;
    long long at_us;

    /* Unknown keys, other fail values and unparsable set lines are ignored here, unlike in the RTC
       file. */
    if (strcmp(key, "fail") == 0) {
        if (strcmp(value, "gettimeofday") == 0)
            st->fail_get = 1;
        else if (strcmp(value, "settimeofday") == 0)
            st->fail_set = 1;
    } else if (strcmp(key, "set") == 0 &&
               sscanf(value, "%63s at %63s", set_text, at_text) == 2 &&
               vnq_sim_parse_seconds(set_text, &set_us) == 0 &&
               vnq_sim_parse_seconds(at_text, &at_us) == 0) {
        /* "set 1000.0 at 400.0" makes the clock read 600 s ahead of world time; a later set line
           replaces this correction. */
        st->correction_us = set_us - at_us;
    }
}

static int systime_path(char* out, size_t size)
{
    if (vnq_board_path(out, size, VNQ_SIM_SYSTIME_LOG) == NULL) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

static int load_systime(struct sim_systime* st)
{
    char path[4096];

    memset(st, 0, sizeof *st);
    if (systime_path(path, sizeof path) < 0)
        return -1;
    /* required is 0, so a missing log means no correction and no failure. */
    return read_lines(path, 0, take_systime, st);
}

int vnq_sim_gettimeofday(struct timeval* tv)
{
    struct sim_systime st;
    long long now;

    if (load_systime(&st) < 0)
        return -1;
    if (st.fail_get) {
        errno = EINVAL;
        return -1;
    }
    now = vnq_sim_world_us() + st.correction_us;
    tv->tv_sec = (time_t)floor_div(now, US_PER_S);
    /* tv_usec is the non-negative remainder after flooring: -0.25 s gives tv_sec -1 and tv_usec
       750000. */
    tv->tv_usec = (suseconds_t)(now - (long long)tv->tv_sec * US_PER_S);
    return 0;
}

int vnq_sim_settimeofday(const struct timeval* tv)
{
    struct sim_systime st;
    char path[4096];
    char set_text[40];
    char at_text[40];
    char line[128];
    int n;

    /* The log is loaded only to check for a fail setting; the new line is appended rather than
       merged with earlier ones. */
    if (load_systime(&st) < 0 || systime_path(path, sizeof path) < 0)
        return -1;
    if (st.fail_set) {
        errno = EPERM;
        return -1;
    }
    if (tv->tv_usec < 0 || tv->tv_usec >= US_PER_S) {
        errno = EINVAL;
        return -1;
    }
    /* The line records the requested time together with the current world time, the pair
       take_systime turns into a correction on later loads. */
    vnq_sim_format_seconds((long long)tv->tv_sec * US_PER_S + tv->tv_usec, set_text,
                           sizeof set_text);
    vnq_sim_format_seconds(vnq_sim_world_us(), at_text, sizeof at_text);
    n = snprintf(line, sizeof line, "set %s at %s\n", set_text, at_text);
    /* Appended without following a link. */
    return vnq_append_file(path, line, (size_t)n);
}
