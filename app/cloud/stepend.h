#pragma once

#include <QString>

#include <functional>

// How a step of a cloud request ends, for both clients. A step gathers what it saw into Facts
// and hands them to decide(); the Verdict alone gives the step's code, which the client's
// cascade acts on, and the code the request reports when it ends there. No step sets either
// code on its own.
//
//  - An exchange that failed ends the request with the exchange's code; the request reports
//    that no usable answer came (-9999).
//  - An answer that came but cannot be read (cut short, not well formed, without an integer
//    result or without what the step cannot do without) ends the request with -1, and so does
//    a store that cannot take what the answer brought or give what the step sends; the request
//    reports -1.
//  - A whole answer whose result is not 0 is the service's refusal, and so is one with result 0
//    whose content the step cannot take (a malformed user). The request goes on with its next
//    step (a refused token ends it, with the service's code) and reports that result should it
//    end there. A refused step records no downloaded kind, marks no stamp sent and replaces no
//    user master, and a negative result writes no setting: the settings stored before stay.
//    A result that is not negative still brings what it carries: a settings download writes its
//    settings (the JSON service's communication cycle only with result 0), the update times it
//    lists are downloaded, and a firmware description is handed on with its result. A SOAP
//    answer is taken up to its negative result: update times and a firmware description before
//    it count, settings before it are not written.
//  - Anything else is done.
namespace stepend {

// The code a step ends with when its answer cannot be read or the store failed it.
constexpr int failedCode = -1;
// The code a request reports when no usable answer came.
constexpr int noAnswerCode = -9999;

enum class Outcome {
    Done,
    Refused,
    ExchangeFailed,
    Unreadable,
    Unstored,
};

// What a step saw.
struct Facts {
    // The HTTP client's code; 0 when the exchange brought an answer.
    int exchange = 0;
    // The answer was read to its end and is well formed, with an integer result and what else
    // the step must have (a SOAP step takes nothing after a negative result, yet reads on).
    bool readWhole = false;
    int result = 0;
    // The content is one the step takes: a malformed entry refuses the whole answer.
    bool usable = true;
    // The terminal's store took what the step keeps, or gave what it sends.
    bool stored = true;
};

struct Verdict {
    Outcome outcome = Outcome::Done;
    // 0: the request goes on; anything else ends it failed.
    int code = 0;
    // What the request reports should it end with this step.
    int reported = 0;

    bool done() const { return outcome == Outcome::Done; }
    bool failed() const { return code != 0; }
};

Verdict decide(const Facts& facts);

// A step that needs no answer: whether the store did its part.
Verdict storeStep(bool stored);

// A step that keeps what a done answer brought: keep runs only when the facts make the step
// done, and the verdict then takes whether it kept all of it (Facts::stored).
Verdict decideAndKeep(Facts facts, const std::function<bool()>& keep);

// The token step that opens an operation: a refusal ends the request, with the service's code.
Verdict decideToken(const Facts& facts);

// How an operation outside the request chains (card, service name, firmware) reports a failed
// exchange: as no usable answer, or with the exchange's code (the SOAP card registration).
enum class ExchangeReport { NoAnswer, ExchangeCode };

// The code such an operation reports: the service's result, or -9999 when no usable answer came
// (the answer could not be read, or the exchange failed and is reported so).
int singleCode(const Verdict& verdict, ExchangeReport report = ExchangeReport::NoAnswer);

// The text a step shows as it ends with verdict: failedText when it failed, refusedText when the
// service refused (unless null), doneText otherwise.
QString shownText(const Verdict& verdict, const QString& doneText, const QString& failedText,
                  const QString& refusedText);

// Logs, for the client's function at its line, how a step failed, with the text it shows.
void logFailure(const Verdict& verdict, const char* function, int line, const QString& failedText);

// What a firmware version answer described, which the end signal of its operation carries;
// nothing for one that was not read.
struct FirmwareDescription {
    QString version;
    int size = 0;
    QString hash;
};

// What a client's answer handler returns: the step it took the answer for has ended, or gone on
// to its next exchange, through Owner, the one piece of the client that ends steps. Only
// Owner's functions make one, and none can be copied or kept, so a handler can return one only
// from such a function, and one with a path that returns none does not compile (the cloud area
// builds with -Werror=return-type). Nor can one be dropped or left unused in a variable: a step
// ended and then ended again would go on twice (the cloud area builds with
// -Werror=unused-result and -Werror=unused-variable).
template <class Owner>
class [[nodiscard, gnu::warn_unused]] Ended {
public:
    Ended(const Ended&) = delete;
    Ended& operator=(const Ended&) = delete;
    ~Ended() = default;

private:
    friend Owner;
    // Provided, not defaulted: a class without members whose constructor is defaulted is an
    // aggregate, which anyone could make with {}.
    Ended() {}
};

// A step that ends in a function that returns nothing, not in an answer handler (a step that
// needs no answer, a request that cannot start, a chain that ends without releasing its
// token), gives its end here.
template <class Owner>
void endWithoutAnswer(Ended<Owner>)
{
}

}  // namespace stepend
