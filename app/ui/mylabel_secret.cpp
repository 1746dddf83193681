// Keeping typed secrets out of the log lines.

#include "mylabel.h"

#include "typedkey.h"

void MyLabel::setSecretInput(bool on)
{
    if (on)
        ++secretHolders;
    else if (secretHolders > 0)
        --secretHolders;
}

QString MyLabel::loggedTouchId(const QString& id)
{
    return getInstance()->secretInput() ? vnq::typedKeyMasked(id) : id;
}
