#pragma once

#include <QStringList>
#include <QtGlobal>

namespace vnq::test {

// The processes of a session that have not ended, as "pid name" (an ended one that nobody has
// collected yet, a zombie, is left out), as they all were at one moment of the look: also one
// that started while the look went on and whose parent ended meanwhile. A session that has been
// seen empty stays so: only a process of the session starts another in it.
QStringList liveProcessesOf(qint64 session);

}  // namespace vnq::test
