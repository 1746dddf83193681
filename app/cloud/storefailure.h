#pragma once

// The code a download step ends with when the terminal's own store cannot take what the answer
// brought (a full or failing disk): the HTTP client's code for a local file it cannot use. The
// step reports a failed reception and the request chain ends as after a failed exchange.
constexpr int storeFailedCode = -1;

// The code a step ends with when its exchange went well but the answer cannot be read (cut
// short, not well formed, no result): the step fails as when the store cannot take it.
constexpr int unreadableAnswerCode = storeFailedCode;
