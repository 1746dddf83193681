/*
 * Helpers the RTC tools share: they read a lone one-letter option, open the board's RTC device
 * through a port (real or simulated), and convert between RTC fields and seconds in both
 * directions.
 */
#include "rtc_tools.h"

#include "rtc_fields.h"
#include "vnq_boardfile.h"
#include "vnq_boardroot.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

int rtc_option(int argc, char** argv, const char* letters)
{
    int letter;

    /* Only the form "prog -X arg" is taken; e.g. "-s" with letters "SR" yields 'S', since the
       letter is upper-cased first. */
    if (argc != 3 || argv[1][0] != '-' || argv[1][1] == '\0' || argv[1][2] != '\0')
        return 0;
    letter = toupper((unsigned char)argv[1][1]);
    return strchr(letters, letter) != NULL ? letter : 0;
}

int rtc_open(const struct rtc_port* port)
{
    char path[4096];
    int fd = -1;

    if (vnq_board_path(path, sizeof path, RTC_DEVICE) == NULL)
        errno = ENAMETOOLONG;
    else
        fd = port->open_rtc(path);
    if (fd < 0) {
        int error = errno;
        char reason[128];
        fprintf(stderr, "Failed open rtc: %s\n", vnq_write_failure_reason(path, error, reason, sizeof reason));
        /* errno is restored after fprintf so the caller still sees the open's error. */
        errno = error;
    }
    return fd;
}

time_t rtc_seconds(const struct rtc_time* rtc)
{
    struct tm tm;

    rtc_fields_to_tm(rtc, &tm);
    return mktime(&tm);
}

int rtc_fields_for(time_t s, struct rtc_time* rtc)
{
    /* The seconds are shifted back by RTC_ZONE_OFFSET before localtime_r breaks them into fields. */
    time_t shown = s - RTC_ZONE_OFFSET;
    struct tm tm;

    if (localtime_r(&shown, &tm) == NULL)
        return -1;
    rtc_fields_from_tm(&tm, rtc);
    return 0;
}

int rtc_time_after(const struct timeval* tv, time_t sec, long ms)
{
    /* Strictly after: e.g. tv of sec seconds and 500000 µs is after ms 499 but not after ms 500. */
    return tv->tv_sec > sec || (tv->tv_sec == sec && tv->tv_usec > ms * 1000L);
}
