#pragma once

#include "stepend.h"
#include "updatestate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class DownloadedSettings;
class HttpClient;
class QXmlStreamReader;

// The SOAP client of the cloud edition. It lives on its worker thread with its HTTP client;
// a request is claimed on the caller's thread (the running mode is atomic) and carried out on
// the worker. Every operation is two exchanges: a fresh token, then the operation.
class CloudAPI : public QObject {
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
    HttpClient* httpClient() const { return m_http; }

public slots:
    // A chain or a single operation runs.
    bool busy() const { return m_mode.load() != 0; }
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
    void receiveFinish(int ret, QString option);
    void allUpdateFinish(int ret, QString option);
    void allStampSend(int ret, QString option);
    void putInfoFinish(int ret, QString option);
    void apiInfo(int ret, QString info);
    void finishedDakokuSending(QString resultCode, int dakokuSendCount);
    void finishedPutUserIDm(QString resultCode);
    void finishedGetServiceName(QString resultCode);
    void finishedFirmwareVersion(QString resultCode, QString version, int size, QString md5hash);
    void finishedGetFirmware(QString resultCode);
    void upProgress(int send, int total);
    void downProgress(int recieved, int total);

private slots:
    void recieveCB(int ret, QString option);
    void cascadeOrFinish(int ret, HttpClient* obj, QString nextProcString);
    void cascadeOrFinish(int ret, HttpClient* obj);

    void resGetVantroDataUpdateTime(int ret, HttpClient* obj);
    void resGetVantroDataUpdateTime2(int ret, HttpClient* obj);
    void resPutStampRaw(int ret, HttpClient* obj);
    void resPutStampRaw2(int ret, HttpClient* obj);
    void resPutStampRawByManual(int ret, HttpClient* obj);
    void resPutStampRaw2ByManual(int ret, HttpClient* obj);
    void resGetVantroUser(int ret, HttpClient* obj);
    void resGetVantroUser2(int ret, HttpClient* obj);
    void resGetVantroSetting(int ret, HttpClient* obj);
    void resGetVantroSetting2(int ret, HttpClient* obj);
    void resGetCommCycle(int ret, HttpClient* obj);
    void resGetCommCycle2(int ret, HttpClient* obj);
    void resPutVantroInfo(int ret, HttpClient* obj);
    void resPutVantroInfo2(int ret, HttpClient* obj);
    void resPutUserIDm(int ret, HttpClient* obj);
    void resPutUserIDm2(int ret, HttpClient* obj);
    void resGetServiceName(int ret, HttpClient* obj);
    void resGetServiceName2(int ret, HttpClient* obj);
    void resGetFirmwareVersion(int ret, HttpClient* obj);
    void resGetFirmwareVersion2(int ret, HttpClient* obj);
    void resGetFirmwareFile(int ret, HttpClient* obj);
    void resGetFirmwareFile2(int ret, HttpClient* obj);

    void uploadProgress(int sent, int total);
    void downloadProgress(int recieved, int total);

private:
    using Handler = void (CloudAPI::*)(int, HttpClient*);

    void runDataRequest(quint8 mode);
    // The running chain's mode; 0 also while a single operation runs.
    int mode() const { return qMax(0, m_mode.load()); }
    static constexpr int SingleOperation = -1;
    bool claimSingle();
    void startSingle(Handler first, const QString& startText);
    // The texts a step shows as it ends: done, failed, and refused by the service (the done
    // text when null); none where empty.
    struct StepTexts {
        QString done;
        QString failed;
        QString refused;
    };
    // Every step of a single operation ends here, with the verdict of stepend: the client is
    // free again, the text is shown and the code to report is returned.
    QString endSingle(const stepend::Verdict& verdict, const StepTexts& texts,
                      stepend::ExchangeReport report = stepend::ExchangeReport::NoAnswer);

    // The exchange machinery shared by every operation.
    void connectClient(Handler handler);
    int getTokenSeed();
    // The token step: the seed and token of a whole answer with result 0 and a seed; otherwise
    // how the step failed.
    stepend::Verdict resGetTokenSeed(int ret, HttpClient* obj);
    // A chain's token step that failed: its text (none for the status report's or a manual
    // batch's), and its code into the cascade, which ends the chain.
    void stopReceivedForGetTokenFailed(const stepend::Verdict& token, HttpClient* obj,
                                       const QString& nextProcString = QString(), bool showText = true);
    int postOperation(const QString& operation, const QString& children, Handler handler, int method = 1);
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

    // Every chain step ends here, with the verdict of stepend::decide: its text, the result
    // code a manual upload reports should the chain end here, and the step's code into the
    // cascade (nextProcString names the step for recieveCB).
    void endStep(const stepend::Verdict& verdict, HttpClient* obj, const StepTexts& texts,
                 const QString& nextProcString = QString());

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
    void finishStampBatch(int ret, HttpClient* obj, const QString& step);
    // A stamp batch's step ends here: a batch that was not done sets the code the upload
    // reports, whatever the later steps answer; then endStep.
    void endBatch(const stepend::Verdict& verdict, HttpClient* obj, const QString& step);
    // The step a manual batch's failed token step ends the chain with: the upload reports the
    // count -1.
    static constexpr const char* manualTokenStep = "PutStampTokenByManual";
    // Fills master.temp.db from the answer, to be moved over the master when the step is done:
    // the answer's facts, usable unless a user is malformed, stored when every user went in.
    stepend::Facts fillUserMaster(HttpClient* obj);
    // Ends a settings download: its settings are written only when the answer was complete
    // with a result that is not negative, and the kind recorded only when they were and the
    // result is 0; settings the store cannot write fail the download.
    void finishSettingsDownload(int kind, const stepend::Facts& answer, const DownloadedSettings& settings,
                                HttpClient* obj, const QString& doneText, const QString& failedText);
    void afterUpload();
    void endChain(int ret, const QString& option);

    HttpClient* m_http = nullptr;
    // The code the running request reports: the last step's (stepend::Verdict::reported).
    QString m_resultCode;
    // The result element of the answer being read.
    QString m_answerResult;
    QString m_seed;
    QString m_token;
    QString m_stampBody;
    QString m_serviceUrl;
    QString m_clientUniqueKey;
    QString m_cloudKey;
    std::atomic<int> m_mode{0};
    quint8 m_allSent = 0;
    int m_stampCount = 0;
    int m_userId = 0;
    QString m_idm;
    QString m_idmUpdateTime;
    QVector<UpdateState> m_updateStates;

    // The batch in flight and how the upload went.
    QList<int> m_batchRowids;
    bool m_uploadFailed = false;
    QString m_uploadFailCode;
};
