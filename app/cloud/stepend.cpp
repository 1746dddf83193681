/*
 * decide turns a step's Facts into a Verdict by testing them in a fixed order: a failed exchange,
 * then an unreadable answer, then a failed store, then a refusal, and otherwise done; the first
 * that holds wins. storeStep and decideAndKeep run decide on changed facts, decideToken and
 * singleCode reshape its codes, and shownText and logFailure turn it into text.
 */
#include "stepend.h"

#include "mydebug.h"

namespace stepend {

Verdict decide(const Facts& facts)
{
    if (facts.exchange != 0)
        return {Outcome::ExchangeFailed, facts.exchange, noAnswerCode};
    if (!facts.readWhole)
        return {Outcome::Unreadable, failedCode, failedCode};
    if (!facts.stored)
        return {Outcome::Unstored, failedCode, failedCode};
    // An unusable answer with result 0 reports 0, yet its outcome is Refused with code 0: neither
    // done nor failed.
    if (facts.result != 0 || !facts.usable)
        return {Outcome::Refused, 0, facts.result};
    return {Outcome::Done, 0, 0};
}

Verdict storeStep(bool stored)
{
    Facts facts;
    facts.readWhole = true;
    facts.stored = stored;
    return decide(facts);
}

Verdict decideAndKeep(Facts facts, const std::function<bool()>& keep)
{
    // A false from keep turns a done step into Unstored, with code -1.
    if (decide(facts).done())
        facts.stored = keep();
    return decide(facts);
}

Verdict decideToken(const Facts& facts)
{
    Verdict verdict = decide(facts);
    if (verdict.outcome == Outcome::Refused)
        verdict.code = verdict.reported != 0 ? verdict.reported : failedCode;
    return verdict;
}

int singleCode(const Verdict& verdict, ExchangeReport report)
{
    switch (verdict.outcome) {
    case Outcome::Done:
    case Outcome::Refused:
        return verdict.reported;
    case Outcome::ExchangeFailed:
        return report == ExchangeReport::ExchangeCode ? verdict.code : noAnswerCode;
    case Outcome::Unreadable:
    case Outcome::Unstored:
        break;
    }
    return noAnswerCode;
}

QString shownText(const Verdict& verdict, const QString& doneText, const QString& failedText,
                  const QString& refusedText)
{
    if (verdict.failed())
        return failedText;
    if (!verdict.done() && !refusedText.isNull())
        return refusedText;
    return doneText;
}

void logFailure(const Verdict& verdict, const char* function, int line, const QString& failedText)
{
    const char* what = "通信失敗";
    if (verdict.outcome == Outcome::Unreadable)
        what = "受信データ不完全";
    else if (verdict.outcome == Outcome::Unstored)
        what = "書き込み失敗";
    else if (verdict.outcome == Outcome::Refused)
        what = "要求拒否";
    MyDebug() << "<ERR>" << function << "[" << line << "]:" << what << failedText << verdict.code;
}

}  // namespace stepend
