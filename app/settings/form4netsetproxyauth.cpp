/*
 * Edits a proxy entry's ID and password, plus an on/off switch stored under AuthSetting. The
 * constructor loads the entry named by title and draws the screen. Drawing shows either the main
 * view (buttons, both values and the switch image) or, while the keyboard is open, only the
 * keyboard page. Touches go through clickMyLabel. Mode_ID_INP and Mode_PW_INP open the keyboard
 * with keyboardTitle set, and trySave() later reads it to pick the value to store. EnableSec and
 * DisableSec save the switch at once. Every save is read back from storage, and finishSave
 * reloads, returns to the main view and shows the result.
 */
#include "form4netsetproxyauth.h"

#include "dbproxy.h"
#include "dbsetting.h"
#include "form4netset.h"
#include "mydebug.h"
#include "mylabel.h"
#include "screenparts.h"

namespace {

// Keyboard page of the main view; tryCancel and finishSave both return to it.
const int AuthMainView = 0;
const FullKeyboard::Pages AuthKeyboardPages{1, 2, 4};
// The same limit is passed to keys.open for the ID and the password.
const int MaxLength = 32;
const QString AuthSetting = QStringLiteral("プロキシ認証");
const QString IdTitle = QStringLiteral("ID");
const QString PasswordTitle = QStringLiteral("パスワード");

QString shownValue(const QString& text)
{
    // An empty value is shown as a placeholder text instead of a blank; any other value goes
    // through shortenedValue.
    return text.isEmpty() ? QStringLiteral("未入力") : shortenedValue(text);
}

}  // namespace

Form4NetSetProxyAuth::Form4NetSetProxyAuth(QObject* parent, QString itemId)
    : Form4Settei0ShosaiBase2(parent)
    , keys(this, AuthKeyboardPages, [this] { trySave(); }, [this] { tryCancel(); })
{
    connect(label, &MyLabel::clicked, this, &Form4NetSetProxyAuth::clickMyLabel);
    this->itemId = itemId;
    // title is the entry name that DBProxy and loadDataManual are keyed by.
    title = getTitle(itemId);
    bgImagePath = QStringLiteral("../Parts/10プロキシ設定/プロキシ認証画面.png");
    pageId = DetailScreen;
    parentPageId = 15;
    // Loading must come before the first draw so that it shows the stored values.
    loadData();
    updateScreenNew();
}

Form4NetSetProxyAuth::~Form4NetSetProxyAuth()
{
    // Removes every connection from the singleton label to this object, not only clicked.
    disconnect(MyLabel::getInstance(), nullptr, this, nullptr);
}

QString Form4NetSetProxyAuth::getTitle(QString id)
{
    return Form4NetSet::GetTitle(id);
}

void Form4NetSetProxyAuth::loadData()
{
    // keyType comes first, then the switch and both credentials.
    loadDataManual(title, &keyType);
    loadDataAuth();
}

void Form4NetSetProxyAuth::loadDataAuth()
{
    // loadDataAuth is also called after each save, so the view shows what storage holds rather
    // than what was typed.
    DBSetting::getSetting(AuthSetting, &onOff);
    DBProxy::getAuth(title, &userId, &password);
}

void Form4NetSetProxyAuth::setBackground()
{
    setBgImage();
    setBgBackButton();
    // While the keyboard is open, the main view's buttons and values are not drawn.
    if (keys.isShown()) {
        keys.setBgShownPage();
    } else {
        setBgButton();
        setBgData();
    }
    // keyboardTitle is empty on the main view because tryCancel and finishSave clear it.
    keys.setBgKeypadTitle(keyboardTitle);
}

void Form4NetSetProxyAuth::setBgButton()
{
    // EnableSec at 135,65 and DisableSec at 240,65 are where setFgProxy draws the chosen image;
    // the ID and PW buttons at y 103 and 141 sit beside the values drawn at y 106 and 144.
    const KeypadShape buttons[] = {
        {QStringLiteral("Exit"), QString(), 368, 225, 82, 34},
        {QStringLiteral("EnableSec"), QString(), 135, 65, 100, 28},
        {QStringLiteral("DisableSec"), QString(), 240, 65, 100, 28},
        {QStringLiteral("Mode_ID_INP"), QString(), 385, 103, 63, 32},
        {QStringLiteral("Mode_PW_INP"), QString(), 385, 141, 63, 32},
    };
    for (const KeypadShape& button : buttons)
        keys.setBgKeypad(0, 0, button);
}

void Form4NetSetProxyAuth::setBgData()
{
    setValueText(label, &item, 132, 106, shownValue(userId));
    setValueText(label, &item, 132, 144, shownValue(password));
}

void Form4NetSetProxyAuth::setForeground()
{
    if (keys.isShown())
        keys.setFgValue(0, 0, keys.buffer());
    else
        setFgProxy();
}

void Form4NetSetProxyAuth::setFgProxy()
{
    // Any nonzero onOff counts as on. For example, 1 draws the image at x 135 over EnableSec, and
    // 0 draws it at x 240 over DisableSec.
    const bool on = onOff != 0;
    setImage(label, &item, on ? 135 : 240, 65,
             QStringLiteral("../Parts/10プロキシ設定/%1.png").arg(on ? QStringLiteral("する") : QStringLiteral("しない")));
}

void Form4NetSetProxyAuth::updateScreenId()
{
    // keyboardTitle is what trySave() reads to choose between ID and password, so it must be set
    // before the keyboard opens.
    keyboardTitle = IdTitle;
    keys.open(userId, MaxLength, false);
}

void Form4NetSetProxyAuth::updateScreenPassword()
{
    keyboardTitle = PasswordTitle;
    // Only the password opens the keyboard with true as the third argument.
    keys.open(password, MaxLength, true);
}

void Form4NetSetProxyAuth::tryCancel()
{
    // Leaves the keyboard without storing anything and redraws from the loaded values.
    keys.setPage(AuthMainView);
    keyboardTitle.clear();
    updateScreenNew();
}

bool Form4NetSetProxyAuth::storeId(const QString& id)
{
    QString storedId;
    QString storedPassword;
    // Success needs a true write and a read-back of the same entry that gives exactly id;
    // storedPassword is filled only because getAuth returns both.
    return DBProxy::setId(title, id) && DBProxy::getAuth(title, &storedId, &storedPassword) && storedId == id;
}

bool Form4NetSetProxyAuth::storePassword(const QString& password)
{
    QString storedId;
    QString storedPassword;
    // As in storeId, but the read-back password must equal the one written.
    return DBProxy::setPass(title, password) && DBProxy::getAuth(title, &storedId, &storedPassword)
        && storedPassword == password;
}

void Form4NetSetProxyAuth::trySave()
{
    // Any keyboardTitle other than IdTitle stores the password.
    const bool saved = keyboardTitle == IdTitle ? storeId(keys.buffer()) : storePassword(keys.buffer());
    finishSave(keyboardTitle, saved);
}

void Form4NetSetProxyAuth::trySave(int chosenOnOff)
{
    // onOff changes only on a matching read-back. For example, EnableSec saved as 1 sets onOff to
    // 1; on failure the old value stays.
    const bool saved = saveDataValue(AuthSetting, chosenOnOff);
    if (saved)
        onOff = chosenOnOff;
    finishSave(AuthSetting, saved);
}

void Form4NetSetProxyAuth::finishSave(const QString& name, bool saved)
{
    // Logs the setting name and the result, never the value.
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << name << (saved ? "true" : "false");
    loadDataAuth();
    keys.setPage(AuthMainView);
    keyboardTitle.clear();
    // The view below an error window shows what storage holds.
    showStoreResult(saved);
}

void Form4NetSetProxyAuth::clickMyLabel(MyLabel* obj, QString id)
{
    if (!obj)
        return;
    // Back, Cancel and Exit are handled before window buttons, and only while active; Back with
    // the keyboard open only closes it.
    if (active) {
        if (id == QStringLiteral("Back"))
            return keys.isShown() ? tryCancel() : moveToBack();
        if (id == QStringLiteral("Cancel") || id == QStringLiteral("Exit"))
            return moveToBack();
    }
    // Window buttons take the touch first; while inactive, nothing else is handled.
    if (clickWindowButton(id) || !active)
        return;

    if (id == QStringLiteral("DisableSec") || id == QStringLiteral("EnableSec")) {
        trySave(id == QStringLiteral("EnableSec") ? 1 : 0);
    } else if (id == QStringLiteral("Mode_ID_INP")) {
        updateScreenId();
    } else if (id == QStringLiteral("Mode_PW_INP")) {
        updateScreenPassword();
    } else if (!keys.clickPadKey(id) && id.startsWith(QStringLiteral("Full"))) {
        keys.clickKey(id);
    }
}
