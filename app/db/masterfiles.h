#pragma once

#include <QString>

// The master database and the copy a full reload writes before it replaces it, as DB names
// its files.
inline const QString masterDb = QStringLiteral("../DB/master.db");
inline const QString masterTempDb = QStringLiteral("../DB/master.temp.db");
