#pragma once

#include "stepend.h"

#include <QString>

#include <functional>

// How the firmware download of both clients takes what came into the HTTP client's receive temp
// file. The network layer may end a cut answer as if it were whole (a chunk size it cannot
// parse, a close before the last chunk), so the download is received only when the exchange
// ended well and `whole` shows the file whole by the check the firmware screen applies before it
// installs; otherwise the file is removed and the facts are those of an answer that cannot be
// read. The step ends with stepend::decide of the facts.
stepend::Facts takeFirmwareDownload(int exchange, const std::function<bool(const QString& file)>& whole);
