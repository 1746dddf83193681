#!/bin/sh
# Stand-in for the board's count of connections waiting at the card event socket: the card
# service holds an event back when this exits with more than 10. The simulated board has no
# backlog, so it logs the call and exits with 0.
. "${0%/*}/../../bin/_boardfile.sh"
printf '%s\n' "/VnQo/app/Service/iccard_socket_count.sh" | board_log
exit 0
