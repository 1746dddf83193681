#pragma once

#include "meridapi_ends.h"
#include "meridbody.h"
#include "stepend.h"
#include "updatestate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class HttpClient;

// The JSON client of the Merid edition. It lives on its worker thread with its HTTP client; a
// request is claimed on the caller's thread (the running mode is atomic) and carried out on
// the worker. A chain takes a token ("getToken"), runs its operations and hands the token back
// ("/releaseToken"); the client is idle again when the release is answered. Its steps end
// through MeridApiEnds, which also holds its end signals.
class MeridAPI : public MeridApiEnds {
    Q_OBJECT
public:
    static constexpr const char* defaultServiceUrl = "https://merid.vantroqo.invalid/api/communication/";
    static constexpr const char* testClientKey = "QA9VKSAMP3";
    static constexpr int StampBatch = 200;
    // Token renewals after -1101 for one stamp batch before the batch counts as failed.
    static constexpr int MaxTokenRenewals = 3;
    static constexpr int TokenExpired = -1101;

    static MeridAPI* getInstance();
    explicit MeridAPI(QObject* parent = nullptr);

    // The key derived from a terminal serial number ("QOM10" + one digit + four digits).
    static QString deriveClientKey(const QString& serialNumber);
    // The integer "result" of an answer. False when the text is not one well-formed JSON object
    // in UTF-8, or its "result" is missing or no JSON integer that fits an int.
    static bool answerResult(const QByteArray& answer, int* result, QVariantMap* object = nullptr);

    // Set once by the constructor; safe to read from any thread.
    const QString& clientKey() const { return m_clientKey; }
    const QString& baseUrl() const { return m_baseUrl; }

public slots:
    // Claims the client for a chain and queues its start to the worker; a refusal, and the
    // silent repeat of the running mode, happen at once on the caller's thread. Any thread.
    bool startDataRequest(int mode, QString str1, QString str2, QString str3);

signals:
    void upProgress(int send, int total);
    void downProgress(int recieved, int total);

private slots:
    void recieveCB(int ret, QString option);
    void uploadProgress(int sent, int total);
    void downloadProgress(int recieved, int total);

private:
    // An answer handler: it takes the answer of one exchange and ends its step.
    using Handler = StepEnded (MeridAPI::*)(int, HttpClient*);

    StepEnded resGetTokenSeed(int ret, HttpClient* obj);
    StepEnded resDeleteTokenSeed(int ret, HttpClient* obj);
    StepEnded resGetVantroDataUpdateTime(int ret, HttpClient* obj);
    StepEnded resPutStamp(int ret, HttpClient* obj);
    StepEnded resPutVantroInfo(int ret, HttpClient* obj);
    StepEnded resGetVantroUser(int ret, HttpClient* obj);
    StepEnded resGetVantroSetting(int ret, HttpClient* obj);
    StepEnded resGetCommCycle(int ret, HttpClient* obj);
    StepEnded resPutUserIDm(int ret, HttpClient* obj);
    StepEnded resGetServiceName(int ret, HttpClient* obj);
    StepEnded resGetFirmwareVersion(int ret, HttpClient* obj);
    StepEnded resGetFirmwareFile(int ret, HttpClient* obj);

    void runDataRequest(int mode, const QString& str1, const QString& str2, const QString& str3);

    // The exchange machinery shared by every operation.
    int post(const QString& path, const QString& body, Handler handler);
    // A body of the client key and the token, for further members.
    MeridBody tokenBody() const;
    // A chain step's request: its progress text, then the POST.
    void postStep(const QString& progress, const QString& path, const QString& body, Handler handler);
    // What the exchange and its answer came to (stepend::Facts): read whole when the answer is
    // one well-formed JSON object with an integer result; the object when wanted.
    stepend::Facts readAnswer(int ret, HttpClient* obj, QVariantMap* object = nullptr) const;

    // Chain steps.
    void getTokenSeed();
    void deleteTokenSeed();
    void getVantroDataUpdateTime();
    void getVantroUser();
    void getVantroSetting();
    void getCommCycle();
    void putStamp();
    void putVantroInfo();
    // With a token the release follows, and the client is idle when it is answered; without
    // one the client is idle at once.
    void endChain();
    // The chain's end signal, then its end.
    void finishChain(const QString& option);
    void updateWalk(const QString& option);
    // A download's end for its kind's update entry: no longer pending, and not recorded
    // unless the download was applied.
    void settleDownload(int kind, bool applied);
    // The master rows of a users answer; false when the list or a user is malformed.
    static bool userRows(const QVariantMap& answer, QList<QStringList>* rows);
    // Fills the master reload copy with the rows and moves it over the master; false when a
    // write failed.
    bool loadUserMaster(const QList<QStringList>& rows);
    void putUserIDm();
    void getServiceName();
    void getFirmwareVersion();
    void getFirmwareFile();
    // The firmware download's one step ends here, through endStep.
    StepEnded endFirmwareFile(const stepend::Verdict& verdict);
    // Ends a card, service, firmware-version or firmware download request with its end signal.
    void finishSingle(const QString& option);
    // Whether the firmware URL of the last version answer may be fetched.
    bool firmwareUrlAllowed() const;
    void dropPageCache();

    QString m_baseUrl;
    QString m_clientKey;
    QString m_token;
    int m_batchSize = 0;
    int m_stampCount = 0;
    QList<int> m_batchRowids;
    int m_idmUserId = 0;
    QString m_idm;
    QString m_idmDate;
    int m_firmwareSize = 0;
    QString m_firmwareVersion;
    QString m_firmwareHash;
    QString m_firmwareUrl;
    QVector<UpdateState> m_updateStates;
    QList<int> m_updateKinds;
    int m_renewals = 0;
};
