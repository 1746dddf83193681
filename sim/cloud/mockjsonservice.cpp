/*
 * Answers a cloud API's JSON operations on a MockHttpServer, plus a firmware download. The
 * constructor maps each operation name to a POST path. handle refuses a wrong method, content type
 * or body, then notes and counts the call and gives any scripted result. Otherwise operate answers
 * it. getToken issues tokens to known client keys, and every other operation needs a live token
 * held by the same client key. Released or expired tokens stay in m_ended, so they answer -1101
 * instead of -1002 until forgetStaleTokens drops them. Calls that store stamps, infos or an IDm
 * emit stored().
 */
#include "mockjsonservice.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The constructor gives each of these names a handler, so only these operations reach handle and
// operate.
const QStringList operationNames = {
    QStringLiteral("getToken"),       QStringLiteral("releaseToken"),       QStringLiteral("getServiceName"),
    QStringLiteral("getVantroDataUpdateTime"), QStringLiteral("getVantroUser"), QStringLiteral("getVantroUnyou"),
    QStringLiteral("getVantroCommCycle"), QStringLiteral("putVantroInfo"),  QStringLiteral("putStamp"),
    QStringLiteral("putUserIDm"),     QStringLiteral("getVantroFirmwareInfo"),
};

// handle compares the request's Content-Type with this byte for byte, so "application/json" alone
// or a different spelling gets 415.
const QByteArray jsonType = "application/json; charset=utf-8";

MockAnswer json(const QJsonObject& object, int status = 200)
{
    MockAnswer answer;
    answer.status = status;
    answer.contentType = jsonType;
    answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return answer;
}

// The status stays 200: the service reports its errors in the result code, e.g. {"result":-1002}.
MockAnswer result(int code)
{
    return json(QJsonObject{{QStringLiteral("result"), code}});
}

// Keeps MockAnswer's text/plain type; used for refusals at the HTTP level, before any JSON is
// read.
MockAnswer plain(int status, const QByteArray& text)
{
    MockAnswer answer;
    answer.status = status;
    answer.body = text;
    return answer;
}

// Four 32-bit random numbers, each as 8 zero-padded hex digits, make 32 characters; e.g. 0x1a
// gives "0000001a".
QString newToken()
{
    QString token;
    for (int i = 0; i < 4; ++i)
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return token;
}

// A JSON number with no fraction: 3.0 passes, 3.5 fails; strings and missing members are not
// doubles and fail.
bool isInteger(const QJsonValue& v)
{
    return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
}

// ymd is read as yyyymmdd and must name a real day, so a day past the month's end fails. hms is
// hhmmss with hours up to 47 (253000 passes, 480000 fails). kubun and flag must come from the
// fixed lists.
bool validStamp(const QJsonValue& value)
{
    const QJsonObject s = value.toObject();
    static const QStringList members = {QStringLiteral("ymd"), QStringLiteral("hms"), QStringLiteral("id_code"),
                                        QStringLiteral("kubun"), QStringLiteral("flag")};
    // All five members are checked as integers first, so the toInt reads below see real numbers.
    for (const QString& m : members) {
        if (!isInteger(s.value(m)))
            return false;
    }
    const int ymd = s.value(QStringLiteral("ymd")).toInt();
    const int hms = s.value(QStringLiteral("hms")).toInt();
    static const QList<int> kubuns = {1, 4, 102, 103, 114, 821};
    static const QList<int> flags = {0, 1, 2, 3, 6};
    return value.isObject() && QDate(ymd / 10000, ymd / 100 % 100, ymd % 100).isValid() && hms >= 0
           && hms / 10000 <= 47 && hms / 100 % 100 < 60 && hms % 100 < 60 && s.value(QStringLiteral("id_code")).toInt() >= 0
           && kubuns.contains(s.value(QStringLiteral("kubun")).toInt())
           && flags.contains(s.value(QStringLiteral("flag")).toInt());
}

}  // namespace

// m_now is the clock for every token expiry, in seconds since the epoch.
MockJsonService::MockJsonService(MockHttpServer* server, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_now([] { return QDateTime::currentSecsSinceEpoch(); })
{
    // Both the operations log and the issued-token log keep entries only when the server keeps
    // records.
    for (auto* record : {&m_operations, &m_issued})
        record->keep(server->keepsRecords());
    // Each handler captures its operation name, so the single handle serves every path.
    for (const QString& operation : operationNames)
        server->setHandler(pathOf(operation), [this, operation](const MockRequest& r) { return handle(operation, r); });
    setFirmware(m_firmwareVersion, m_firmware);
}

QByteArray MockJsonService::firmwarePath() const
{
    // The version plus ".bin", percent-encoded: version "1.2 b" gives "/firmware/1.2%20b.bin".
    return "/firmware/" + QUrl::toPercentEncoding(m_firmwareVersion + QStringLiteral(".bin"));
}

void MockJsonService::setFirmware(const QString& version, const QByteArray& image)
{
    m_firmwareVersion = version;
    m_firmware = image;
    // A handler registered for an earlier version's path stays with the server, but serveFirmware
    // answers 404 there, because that path no longer equals firmwarePath().
    m_server->setHandler(firmwarePath(), [this](const MockRequest& r) { return serveFirmware(r); });
}

QString MockJsonService::firmwareUrl() const
{
    return m_server->url(QString::fromLatin1(firmwarePath()));
}

MockAnswer MockJsonService::serveFirmware(const MockRequest& request)
{
    if (request.method != "GET")
        return plain(405, "GET only\n");
    if (request.path != firmwarePath())
        return plain(404, "no such firmware\n");
    // Only a served download is noted and counted.
    m_operations.note(QStringLiteral("firmware"));
    ++m_callCounts[QStringLiteral("firmware")];
    MockAnswer answer;
    answer.contentType = "application/octet-stream";
    answer.body = m_firmware;
    return answer;
}

// The size and MD5 hex are taken from the current image, so a client can check what it downloads
// from url.
MockAnswer MockJsonService::firmwareInfo() const
{
    return json(QJsonObject{
        {QStringLiteral("result"), 0},
        {QStringLiteral("version"), m_firmwareVersion},
        {QStringLiteral("size"), m_firmware.size()},
        {QStringLiteral("hash"), QString::fromLatin1(QCryptographicHash::hash(m_firmware, QCryptographicHash::Md5).toHex())},
        {QStringLiteral("url"), firmwareUrl()},
    });
}

// id_code is the user's number as a string of digits, idm_no the card or "CLEAR".
MockAnswer MockJsonService::putUserIDm(const QJsonObject& body)
{
    // At most 18 digits, so toLongLong cannot overflow. Round-tripping through a number drops
    // leading zeros: "007" is stored as "7".
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QJsonValue id = body.value(QStringLiteral("id_code")), idm = body.value(QStringLiteral("idm_no"));
    if (!id.isString() || !digits.match(id.toString()).hasMatch() || !idm.isString() || idm.toString().isEmpty())
        return result(-1002);
    // -60 when m_idms.assign refuses the pair.
    if (!m_idms.assign(QString::number(id.toString().toLongLong()), idm.toString()))
        return result(-60);
    emit stored();
    return result(0);
}

QString MockJsonService::serviceUrl() const
{
    return m_server->url(QString::fromLatin1(basePath));
}

QByteArray MockJsonService::pathOf(const QString& operation)
{
    // The client joins its paths to the base URL as they stand: the token path has no slash
    // of its own, the others one more.
    const QByteArray name = operation.toUtf8();
    // For example, basePath + "getToken" but basePath + "/getServiceName".
    return QByteArray(basePath) + (operation == QLatin1String("getToken") ? name : "/" + name);
}

void MockJsonService::scriptResult(const QString& operation, int result, int nth)
{
    // Scripts keep the order they were added in. handle returns the first one whose nth is 0 or
    // the call's number.
    m_scripts[operation].append({nth, result});
}

MockAnswer MockJsonService::handle(const QString& operation, const MockRequest& request)
{
    // These refusals come before noting and counting, so a refused request does not count as a
    // call.
    if (request.method != "POST")
        return plain(405, "POST only\n");
    if (request.header("Content-Type") != jsonType)
        return plain(415, "application/json; charset=utf-8 only\n");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return plain(400, "the body is not a JSON object\n");
    m_operations.note(operation);
    ++m_callCounts[operation];
    // Read after the increment, so the first accepted call is 1. That matches scriptResult's nth.
    const int nth = callCount(operation);
    for (const auto& script : m_scripts.value(operation)) {
        if (script.first == 0 || script.first == nth)
            return result(script.second);
    }
    return operate(operation, document.object());
}

// The expiry is kept in m_ended so later use of the token answers -1101. Erasing invalidates the
// iterator, so callers must not use it afterwards.
void MockJsonService::endToken(QHash<QString, Token>::iterator token)
{
    m_ended.insert(token.key(), token->expiry);
    m_tokens.erase(token);
}

// Runs only when a token is issued. Live and ended tokens whose expiry lies more than
// TokenMemorySeconds in the past are dropped. After that an ended token answers -1002, like one
// never issued.
void MockJsonService::forgetStaleTokens()
{
    const qint64 forgotten = m_now() - TokenMemorySeconds;
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        if (it->expiry < forgotten)
            it = m_tokens.erase(it);
        else
            ++it;
    }
    for (auto it = m_ended.begin(); it != m_ended.end();) {
        if (it.value() < forgotten)
            it = m_ended.erase(it);
        else
            ++it;
    }
}

MockAnswer MockJsonService::operate(const QString& operation, const QJsonObject& body)
{
    // A missing client_key reads as an empty string.
    const QString key = body.value(QStringLiteral("client_key")).toString();
    if (operation == QLatin1String("getToken")) {
        // With m_acceptAnyClient, an unknown non-empty key is registered as enabled; an empty key
        // never is.
        if (!m_clients.contains(key) && m_acceptAnyClient && !key.isEmpty())
            m_clients.insert(key, true);
        // -1003 for a key never registered, -1004 for one registered as disabled.
        if (!m_clients.contains(key))
            return result(-1003);
        if (!m_clients.value(key))
            return result(-1004);
        forgetStaleTokens();
        const QString token = newToken();
        // Issued at second 1000, the token holds until 1000 + TokenLifetimeSeconds. At that second
        // it counts as expired.
        m_tokens.insert(token, Token{key, m_now() + TokenLifetimeSeconds});
        m_issued.note(token);
        return json(QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("token"), token}});
    }

    const QString token = body.value(QStringLiteral("token")).toString();
    const auto found = m_tokens.find(token);
    // -1101 for a token that was released or expired and is still remembered; -1002 for one never
    // issued or already forgotten.
    if (found == m_tokens.end())
        return result(m_ended.contains(token) ? -1101 : -1002);
    // A token presented with another client's key is refused but stays live for its own client.
    if (found->clientKey != key)
        return result(-1002);
    // The expiry is checked here, when the token is used, so an expired token is moved to m_ended
    // on its first use after expiry.
    if (found->expiry <= m_now()) {
        endToken(found);
        return result(-1101);
    }
    // Released once, the token answers -1101 to any further call, including a second release.
    if (operation == QLatin1String("releaseToken")) {
        endToken(found);
        return result(0);
    }
    if (operation == QLatin1String("getVantroDataUpdateTime")) {
        QJsonArray times;
        for (const UpdateTime& t : m_updateTimes)
            times.append(QJsonObject{{QStringLiteral("data_kind"), t.kind}, {QStringLiteral("update_time"), t.time}});
        return json(QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("update_times"), times}});
    }
    if (operation == QLatin1String("putStamp"))
        return putStamp(key, body);
    if (operation == QLatin1String("putVantroInfo")) {
        QList<Info> infos;
        // One bad entry refuses the whole call before anything is stored. A missing "infos" stores
        // an empty list.
        for (const QJsonValue& v : body.value(QStringLiteral("infos")).toArray()) {
            const QJsonObject o = v.toObject();
            const QJsonValue k = o.value(QStringLiteral("key")), val = o.value(QStringLiteral("value")),
                             t = o.value(QStringLiteral("update_time"));
            if (!k.isString() || !val.isString() || !t.isString())
                return result(-1002);
            infos << Info{k.toString(), val.toString(), t.toString()};
        }
        // Replaces the client's earlier list as a whole.
        m_status.insert(key, infos);
        emit stored();
        return result(0);
    }
    if (operation == QLatin1String("getVantroUser")) {
        QJsonArray users;
        for (const User& u : m_users) {
            QJsonObject user{{QStringLiteral("id_code"), u.idCode},
                             {QStringLiteral("name"), u.name},
                             {QStringLiteral("group_no"), u.groupNo},
                             {QStringLiteral("idm_no"), u.idm}};
            // idm_update_time is left out, not sent empty, when the user has none.
            if (!u.idmUpdateTime.isEmpty())
                user.insert(QStringLiteral("idm_update_time"), u.idmUpdateTime);
            users.append(user);
        }
        return json(QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("users"), users}});
    }
    if (operation == QLatin1String("getVantroUnyou")) {
        QJsonArray unyous;
        for (const Setting& setting : m_settings)
            unyous.append(QJsonObject{{QStringLiteral("key"), setting.key},
                                      {QStringLiteral("value"), setting.value},
                                      {QStringLiteral("update_time"), setting.updateTime}});
        return json(QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("unyous"), unyous}});
    }
    if (operation == QLatin1String("getVantroCommCycle"))
        return json(QJsonObject{{QStringLiteral("result"), 0},
                                {QStringLiteral("comm_mmss"), m_commMmss},
                                {QStringLiteral("comm_cycle"), m_commCycle}});
    if (operation == QLatin1String("putUserIDm"))
        return putUserIDm(body);
    if (operation == QLatin1String("getServiceName"))
        return json(QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("service_name"), m_serviceName}});
    if (operation == QLatin1String("getVantroFirmwareInfo"))
        return firmwareInfo();
    return result(0);
}

// Every stamp is validated before any is stored, so one bad stamp leaves the store unchanged.
MockAnswer MockJsonService::putStamp(const QString& clientKey, const QJsonObject& body)
{
    const QJsonValue list = body.value(QStringLiteral("stamps"));
    if (!list.isArray())
        return result(-1002);
    const QJsonArray stamps = list.toArray();
    for (const QJsonValue& s : stamps) {
        if (!validStamp(s))
            return result(-1002);
    }
    for (const QJsonValue& v : stamps) {
        const QJsonObject s = v.toObject();
        const StoredStamp stamp{clientKey,
                                s.value(QStringLiteral("ymd")).toInt(),
                                s.value(QStringLiteral("hms")).toInt(),
                                s.value(QStringLiteral("id_code")).toInt(),
                                s.value(QStringLiteral("kubun")).toInt(),
                                s.value(QStringLiteral("flag")).toInt()};
        // Client key plus the five values identify a stamp. A resent stamp still answers 0 but is
        // stored only once.
        const QString identity = QStringLiteral("%1/%2/%3/%4/%5/%6")
                                     .arg(clientKey)
                                     .arg(stamp.ymd)
                                     .arg(stamp.hms)
                                     .arg(stamp.idCode)
                                     .arg(stamp.kubun)
                                     .arg(stamp.flag);
        if (!m_stampKeys.contains(identity)) {
            m_stampKeys.insert(identity);
            m_stamps << stamp;
        }
    }
    // Emitted even when every stamp was a duplicate or the list was empty.
    emit stored();
    return result(0);
}
