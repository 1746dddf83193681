#pragma once

#include "stepend.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class CloudAPI;
class HttpClient;

// The one piece of the SOAP client that ends its steps. It alone holds what an end sets (the
// running mode, the code the request reports, how the stamp upload went) and emits the signals
// that end a step, a chain or an operation: they are private signals, which the client cannot
// emit. The client (CloudAPI, built on it) ends a step only through endStep, endBatch,
// stopReceivedForGetTokenFailed and endSingle, and a chain through endChain; an answer handler
// returns what only these, and handOn, make.
class CloudApiEnds : public QObject {
    Q_OBJECT
public:
    // Safe to call from any thread.
    HttpClient* httpClient() const { return m_http; }

public slots:
    // A chain or a single operation runs.
    bool busy() const { return m_mode.load() != 0; }

signals:
    void receiveFinish(int ret, QString option, QPrivateSignal);
    void allUpdateFinish(int ret, QString option, QPrivateSignal);
    void allStampSend(int ret, QString option, QPrivateSignal);
    void putInfoFinish(int ret, QString option, QPrivateSignal);
    // What the request shows as it goes, the texts of its steps' ends among them.
    void apiInfo(int ret, QString info);
    void finishedDakokuSending(QString resultCode, int dakokuSendCount, QPrivateSignal);
    void finishedPutUserIDm(QString resultCode, QPrivateSignal);
    void finishedGetServiceName(QString resultCode, QPrivateSignal);
    void finishedFirmwareVersion(QString resultCode, QString version, int size, QString md5hash, QPrivateSignal);
    void finishedGetFirmware(QString resultCode, QPrivateSignal);

protected:
    using StepEnded = stepend::Ended<CloudApiEnds>;
    // An answer handler: it takes the answer of one exchange and ends its step, or hands it on.
    using Handler = StepEnded (CloudAPI::*)(int, HttpClient*);

    explicit CloudApiEnds(QObject* parent);

    // The running chain's mode; 0 also while a single operation runs.
    int mode() const { return qMax(0, m_mode.load()); }

    // Claims the client for a chain (mode 1, 3, 4 or 5). Another mode, or a busy client, is
    // refused at once on the caller's thread with the mode's end signal. Any thread.
    bool claimChain(quint8 mode);
    enum class Single { PutUserIDm, ServiceName, FirmwareVersion, FirmwareFile };
    // Claims the client for a single operation, which leaves the chain mode at 0; a busy client
    // refuses it with the operation's end signal. Any thread.
    bool claimSingle(Single operation);

    // A chain's run begins: no stamp batch has failed yet.
    void clearUploadFailure();
    // A stamp batch of the running chain was not done.
    bool uploadFailed() const { return m_uploadFailed; }

    // The handler that takes the next answer of the HTTP client.
    void connectClient(Handler handler);
    // A step goes on with its next exchange, whose answer next takes: the handler is connected,
    // then send sends the exchange.
    StepEnded handOn(Handler next, const std::function<void()>& send);

    // The texts a step shows as it ends: done, failed, and refused by the service (the done
    // text when null); none where empty.
    struct StepTexts {
        QString done;
        QString failed;
        QString refused;
    };
    // Every chain step ends here, with the verdict of stepend::decide: its text, the result
    // code a manual upload reports should the chain end here, and the step's code into the
    // cascade (nextProcString names the step for the client's recieveCB).
    StepEnded endStep(const stepend::Verdict& verdict, HttpClient* obj, const StepTexts& texts,
                      const QString& nextProcString = QString());
    // A stamp batch's step ends here: a batch that was not done sets the code the upload
    // reports, whatever the later steps answer; then endStep.
    StepEnded endBatch(const stepend::Verdict& verdict, HttpClient* obj, const QString& step);
    // A chain's token step that failed: its text (none for the status report's or a manual
    // batch's), and its code into the cascade, which ends the chain.
    StepEnded stopReceivedForGetTokenFailed(const stepend::Verdict& token, HttpClient* obj,
                                            const QString& nextProcString = QString(), bool showText = true);
    // Every step of a single operation ends here, with the verdict of stepend: the client is
    // free again, the text is shown and the operation's end signal emitted with the code to
    // report (and, for a firmware version, the description).
    StepEnded endSingle(const stepend::Verdict& verdict, const StepTexts& texts,
                        stepend::ExchangeReport report = stepend::ExchangeReport::NoAnswer,
                        const stepend::FirmwareDescription& firmware = stepend::FirmwareDescription());
    // Ends the running chain, with the failure code of its last step (0: none) and that step's
    // name; a manual upload reports stampCount stamps sent.
    void endChain(int ret, const QString& option, int stampCount);

    // The step a manual batch's failed token step ends the chain with: the upload reports the
    // count -1.
    static constexpr const char* manualTokenStep = "PutStampTokenByManual";

private:
    static constexpr int SingleOperation = -1;

    void cascadeOrFinish(int ret, HttpClient* obj, const QString& nextProcString);

    HttpClient* const m_http;
    std::atomic<int> m_mode{0};
    // The single operation that runs, while the mode is SingleOperation.
    Single m_single = Single::PutUserIDm;
    // The code the running request reports: the last step's (stepend::Verdict::reported).
    QString m_resultCode;
    bool m_uploadFailed = false;
    QString m_uploadFailCode;
};
