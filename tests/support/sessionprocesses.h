#pragma once

#include <QStringList>
#include <QtGlobal>

namespace vnq::test {

// The processes of a session that have not ended, as "pid name" (an ended one that nobody has
// collected yet, a zombie, is left out, and so is one on its way out): every one alive as the look ends, also one that started
// while the look went on and whose parent ended meanwhile, and any seen alive that ended during
// it. A session seen empty has ended for good: only a process of the session starts another in
// it.
QStringList liveProcessesOf(qint64 session);

}  // namespace vnq::test
