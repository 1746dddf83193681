#ifndef VNQ_SOCKETFILE_H
#define VNQ_SOCKETFILE_H

#ifdef __cplusplus
extern "C" {
#endif

/* What a local socket server finds at the path it is about to listen on. */
enum vnq_socket_file {
    VNQ_SOCKET_FILE_NONE = 0, /* nothing: the path is free */
    VNQ_SOCKET_FILE_STALE,    /* a socket file no socket holds any more, left by a run that ended */
    VNQ_SOCKET_FILE_LIVE,     /* a socket file that a socket holds: a server runs there, busy or not */
    VNQ_SOCKET_FILE_OTHER     /* any other file (regular file, directory, link), or one that cannot be told */
};

/* Tells what is at path (a relative path is taken from the working directory, as the kernel binds
 * it; a Qt server would take a relative name from its temporary folder instead, so the programs
 * hand theirs absolute paths, vnq_board_socket_path()) without being seen by a server there: a
 * socket file is probed with a datagram connection, which the kernel refuses when no socket holds
 * the file and turns down as the wrong socket type when a stream server does, queueing no
 * connection for it to accept (a datagram server there is merely addressed). */
enum vnq_socket_file vnq_socket_file_at(const char* path);

/* The rule every local socket server of the system follows before it listens at path: a stale
 * socket file is removed, anything else is left where it is (listening then fails). Returns what
 * was found; VNQ_SOCKET_FILE_STALE only when it was removed, a stale file that could not be
 * removed counts as VNQ_SOCKET_FILE_OTHER. */
enum vnq_socket_file vnq_remove_stale_socket_file(const char* path);

/* The kind as log lines name it: "nothing", "stale socket file", "live server's socket file" or
 * "other file". */
const char* vnq_socket_file_name(enum vnq_socket_file kind);

/* Why a server cannot listen at its path when the rule left there what it found (found, as
 * vnq_remove_stale_socket_file returns it): "a live server's socket file is in the way" or
 * "another file is in the way"; NULL where the rule left nothing, and the listener's own error
 * says why. Each server says it in its line "cannot listen on <path>: <why>". */
const char* vnq_socket_file_obstacle(enum vnq_socket_file found);

#ifdef __cplusplus
}
#endif

#endif
