#pragma once

#include "cloudapi_ends.h"
#include "stepend.h"
#include "updatestate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class DownloadedSettings;
class HttpClient;
class QXmlStreamReader;

// The SOAP client of the cloud edition. It lives on its worker thread with its HTTP client;
// a request is claimed on the caller's thread (the running mode is atomic) and carried out on
// the worker. Every operation is two exchanges: a fresh token, then the operation. Its steps
// end through CloudApiEnds, which also holds its end signals.
class CloudAPI : public CloudApiEnds {
    Q_OBJECT
public:
    static constexpr const char* defaultServiceUrl = "https://cloud.vantroqo.invalid/vqcloud/WebService";
    static constexpr const char* defaultCloudKey = "pzorbitHx4n7dRw";
    static constexpr const char* testClientKey = "QA9VKSAMP3";
    static constexpr int StampBatch = 200;
    static constexpr int UpdateKinds = 11;

    static CloudAPI* getInstance();
    explicit CloudAPI(QObject* parent = nullptr);

    // The key derived from a terminal serial number ("QOC01" + one digit + four digits).
    static QString deriveClientKey(const QString& serialNumber);

    // Set once by the constructor; safe to read from any thread.
    const QString& clientUniqueKey() const { return m_clientUniqueKey; }
    const QString& serviceUrl() const { return m_serviceUrl; }

public slots:
    // Claims the client for a chain and queues its start to the worker; a refusal is emitted
    // at once on the caller's thread. Any thread.
    bool startDataRequest(quint8 mode);
    void dakokuDataSending();
    void sendDakokuData();
    // The single operations: claimed on the caller's thread like a chain (a refusal is their
    // finished signal at once), run on the worker; they leave the chain mode at 0.
    bool putUserIDm(int id, QString idm, QString date);
    bool getServiceName();
    bool getFirmwareVersion();
    bool getFirmwareFile();

signals:
    void upProgress(int send, int total);
    void downProgress(int recieved, int total);

private slots:
    void recieveCB(int ret, QString option);

    void uploadProgress(int sent, int total);
    void downloadProgress(int recieved, int total);

private:
    // The answer handlers: each ends its step, or hands it on to the operation's exchange.
    StepEnded resGetVantroDataUpdateTime(int ret, HttpClient* obj);
    StepEnded resGetVantroDataUpdateTime2(int ret, HttpClient* obj);
    StepEnded resPutStampRaw(int ret, HttpClient* obj);
    StepEnded resPutStampRaw2(int ret, HttpClient* obj);
    StepEnded resPutStampRawByManual(int ret, HttpClient* obj);
    StepEnded resPutStampRaw2ByManual(int ret, HttpClient* obj);
    StepEnded resGetVantroUser(int ret, HttpClient* obj);
    StepEnded resGetVantroUser2(int ret, HttpClient* obj);
    StepEnded resGetVantroSetting(int ret, HttpClient* obj);
    StepEnded resGetVantroSetting2(int ret, HttpClient* obj);
    StepEnded resGetCommCycle(int ret, HttpClient* obj);
    StepEnded resGetCommCycle2(int ret, HttpClient* obj);
    StepEnded resPutVantroInfo(int ret, HttpClient* obj);
    StepEnded resPutVantroInfo2(int ret, HttpClient* obj);
    StepEnded resPutUserIDm(int ret, HttpClient* obj);
    StepEnded resPutUserIDm2(int ret, HttpClient* obj);
    StepEnded resGetServiceName(int ret, HttpClient* obj);
    StepEnded resGetServiceName2(int ret, HttpClient* obj);
    StepEnded resGetFirmwareVersion(int ret, HttpClient* obj);
    StepEnded resGetFirmwareVersion2(int ret, HttpClient* obj);
    StepEnded resGetFirmwareFile(int ret, HttpClient* obj);
    StepEnded resGetFirmwareFile2(int ret, HttpClient* obj);

    void runDataRequest(quint8 mode);
    void startSingle(Handler first, const QString& startText);

    // The exchange machinery shared by every operation.
    int getTokenSeed();
    // The token step: the seed and token of a whole answer with result 0 and a seed; otherwise
    // how the step failed.
    stepend::Verdict resGetTokenSeed(int ret, HttpClient* obj);
    // The step goes on with the operation's exchange, whose answer handler takes; a download to
    // the receive temp file reports its progress.
    StepEnded postOperation(const QString& operation, const QString& children, Handler handler, int method = 1);
    // Reads the answer to its end; onElement sees each start element until it returns false
    // (a negative result), and none after. False when the answer is not well formed to its
    // end, or has a DTD.
    bool readAnswer(HttpClient* obj, const std::function<bool(QXmlStreamReader&)>& onElement);
    // Takes a result element's text into m_answerResult; false (take nothing more) when it is
    // a negative number.
    bool takeResult(QXmlStreamReader& reader);
    // What the exchange and an answer read with readAnswer (complete) came to: read whole when
    // well formed to its end, with an integer result.
    stepend::Facts answerFacts(int ret, bool complete) const;
    // Reads an answer that carries nothing but its result.
    stepend::Facts readResult(int ret, HttpClient* obj);

    // Chain steps.
    int getVantroDataUpdateTime();
    int getVantroUser();
    int getVantroSetting();
    int getCommCycle();
    int putVantroInfo();
    void putStampRaw();
    void putStampRawByManual();
    // Reads the next batch of the upload (unsent stamps, or a page of all in mode 5) and sends
    // it; with none left, or when the stamp store cannot be read, the upload's end step.
    void sendStampBatch(const QString& endStep);
    void buildStampBatch(const QList<QStringList>& rows, bool logGarbage);
    StepEnded finishStampBatch(int ret, HttpClient* obj, const QString& step);
    // Fills master.temp.db from the answer, to be moved over the master when the step is done:
    // the answer's facts, usable unless a user is malformed, stored when every user went in.
    stepend::Facts fillUserMaster(HttpClient* obj);
    // Ends a settings download: its settings are written only when the answer was complete
    // with a result that is not negative, and the kind recorded only when they were and the
    // result is 0; settings the store cannot write fail the download.
    StepEnded finishSettingsDownload(int kind, const stepend::Facts& answer, const DownloadedSettings& settings,
                                     HttpClient* obj, const QString& doneText, const QString& failedText);
    void afterUpload();

    // The result element of the answer being read.
    QString m_answerResult;
    QString m_seed;
    QString m_token;
    QString m_stampBody;
    QString m_serviceUrl;
    QString m_clientUniqueKey;
    QString m_cloudKey;
    quint8 m_allSent = 0;
    int m_stampCount = 0;
    int m_userId = 0;
    QString m_idm;
    QString m_idmUpdateTime;
    QVector<UpdateState> m_updateStates;

    // The batch in flight.
    QList<int> m_batchRowids;
};
