#pragma once

// The code a download step ends with when the terminal's own store cannot take what the answer
// brought (a full or failing disk): the HTTP client's code for a local file it cannot use. The
// step reports a failed reception and the request chain ends as after a failed exchange.
constexpr int storeFailedCode = -1;
