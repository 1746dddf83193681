#pragma once

#include "stepend.h"

#include <QObject>
#include <QString>

#include <atomic>

class HttpClient;

// The one piece of the JSON client that ends its steps. It alone holds what an end sets (the
// running mode, the code the request reports, the code of a refused stamp batch) and emits the
// signals that end a step, a chain or a request: they are private signals, which the client
// cannot emit. The client (MeridAPI, built on it) ends a step only through endStep and
// endBatch, and a request through signalChainEnd or signalSingleEnd and becomeIdle; an answer
// handler returns what only endStep, endBatch and becomeIdle make.
class MeridApiEnds : public QObject {
    Q_OBJECT
public:
    // Safe to call from any thread.
    HttpClient* httpClient() const { return m_http; }

public slots:
    bool busy() const { return m_mode.load() != 0; }

signals:
    void receiveFinish(int ret, QString option, QPrivateSignal);
    void allUpdateFinish(int ret, QString option, QPrivateSignal);
    void allStampSend(int ret, QString option, QPrivateSignal);
    void putInfoFinish(int ret, QString option, QPrivateSignal);
    // What the request shows as it goes, the texts of its steps' ends among them.
    void apiInfo(int ret, QString info);
    void finishedDakokuSending(int resultCode, int dakokuSendCount, QPrivateSignal);
    void finishedPutUserIDm(int resultCode, QPrivateSignal);
    void finishedGetServiceName(int resultCode, QPrivateSignal);
    void finishedFirmwareVersion(int resultCode, QString version, int size, QString md5hash, QPrivateSignal);
    void finishedGetFirmware(int resultCode, QPrivateSignal);

protected:
    using StepEnded = stepend::Ended<MeridApiEnds>;

    explicit MeridApiEnds(QObject* parent);

    int mode() const { return m_mode.load(); }

    // Claims the client for a request (mode 1 to 9). Another mode, or a busy client, is refused
    // at once on the caller's thread with the mode's end signal, but for the silent repeat of
    // the running mode. Any thread.
    bool claim(int mode);

    // A request's run begins: no stamp batch has been refused yet.
    void clearUploadFailure();

    // What a step shows as it ends: the progress text when done, failed, or refused by the
    // service (the done text when null); the step text the cascade goes on with, and on a
    // failure other than the exchange's the failed progress text, when there is one.
    struct StepTexts {
        QString done;
        QString failed;
        QString refused;
        QString step;
    };
    // Every step ends here, with the verdict of stepend: its progress text, the result code the
    // request reports should it end here, the error log and the step's code into the cascade.
    StepEnded endStep(const stepend::Verdict& verdict, HttpClient* obj, const StepTexts& texts);
    // A stamp batch's step ends here: the first batch the service refused sets the code a
    // manual upload reports, whatever the later steps answer; then endStep.
    StepEnded endBatch(const stepend::Verdict& verdict, HttpClient* obj, const StepTexts& texts);
    // Logs an answer whose step reports a code that is not 0.
    void logFailedAnswer(int code, int ret, HttpClient* obj) const;

    // The end signal of the running chain (modes 1 to 5). Modes 4 and 5 report the code of a
    // stamp batch the service refused, else the last step's, and stampCount stamps sent;
    // option ends a mode-3 chain only.
    void signalChainEnd(const QString& option, int stampCount);
    // The end signal of the running card, service, firmware-version or firmware download
    // request (modes 6 to 9), with the last step's code.
    void signalSingleEnd(const stepend::FirmwareDescription& firmware);
    // The client is free again: no handler, no mode, and the code to report is none.
    StepEnded becomeIdle();

private:
    // The end signal of a request the client does not take.
    void refuse(int mode);

    HttpClient* const m_http;
    std::atomic<int> m_mode{0};
    // The code the running request reports: the last step's (stepend::Verdict::reported).
    int m_resultCode = stepend::noAnswerCode;
    // The code of the first stamp batch the service refused in this chain (0: none), which a
    // manual upload reports whatever the later steps answered.
    int m_uploadFailCode = 0;
};
