#pragma once

namespace vnq {

// Writes what the page cache holds to storage and drops the cache: "sync" through the command
// runner, then "3" into the kernel's /proc/sys/vm/drop_caches (a board path), written in place
// and never through a link, as a kernel file cannot be replaced by a rename. A failed write is
// logged once and changes nothing else.
void dropPageCache();

}  // namespace vnq
