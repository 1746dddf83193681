#include "typedkey.h"

namespace vnq {

namespace {

const QString silentMark = QStringLiteral("_BG_");
const QString keypadKey = QStringLiteral("Sel");
const QString keyboardKey = QStringLiteral("Full_");

// Where the key's own name starts: after a generation digit and the silent mark, either of
// which may be missing.
int keyStart(const QString& id)
{
    int at = !id.isEmpty() && id.at(0).isDigit() ? 1 : 0;
    if (id.midRef(at).startsWith(silentMark))
        at += silentMark.size();
    return at;
}

}  // namespace

QString typedKeyMasked(const QString& id)
{
    const int at = keyStart(id);
    const QStringRef key = id.midRef(at);
    if (key.startsWith(keyboardKey))
        return id.left(at) + keyboardKey + QLatin1Char('*');
    if (key.startsWith(keypadKey) && key.size() > keypadKey.size())
        return id.chopped(1) + QLatin1Char('*');
    return id;
}

}  // namespace vnq
