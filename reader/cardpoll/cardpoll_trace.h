#ifndef CARDPOLL_TRACE_H
#define CARDPOLL_TRACE_H

#include "ktr610.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Puts a transport in front of the reader's own that notes what the line carried: the last
 * command written, what came back since, and how the last write or read ended. The bytes on
 * the line stay as they are. Single reader, single thread, as cardpoll is. */
void cardpoll_trace_attach(ktr610_t* reader);
/* Gives the reader its own transport back. */
void cardpoll_trace_detach(ktr610_t* reader);

/* Why an exchange through the traced reader failed with that status, in words, such as "no
 * answer to the reset (D4 18 01) within 1000 ms; nothing came back". */
const char* cardpoll_trace_reason(uint32_t status, char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
