/*
 * Helpers that press items on a running terminal's screen through runVq and watch the board's
 * files to see what came of it. pressUntilTaken counts the terminal log's "end parse" lines for
 * the id and the `taken` marker, and presses again only when one of the counts stays the same;
 * pressUntilShown waits for the item in the display's hit table before each press and stops once
 * `next` is listed there.
 */
#include "screenpresses.h"

#include "vqcommand.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace vnq::test {

bool pressUntilTaken(const QString& root, const QString& id, const QString& taken)
{
    const QString log = root + QStringLiteral("/var/log/VantroQo.log");
    const QString got = QStringLiteral("end parse: \"%1\"").arg(id);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString before = fileText(log);
        // Counted before the press, so lines left by earlier presses are not taken for this one's.
        const int touches = before.count(got);
        const int acts = before.count(taken);
        if (runVq(root, {QStringLiteral("press"), id}) != 0)
            return false;
        if (!pollUntil([&] { return fileText(log).count(got) > touches; }, 20000))
            continue;
        // Acted on, the line is there already; a dropped touch is pressed again once the
        // redraw has had time to end.
        if (pollUntil([&] { return fileText(log).count(taken) > acts; }, 5000))
            return true;
    }
    return false;
}

bool waitForAQuietHalfMinute()
{
    // At :45.000, 45000 fails the check until the next minute begins 15 s later; the longest wait,
    // from :30.000, is 30 s, within 31000.
    return pollUntil([] { return QDateTime::currentMSecsSinceEpoch() % 60000 < 30000; }, 31000);
}

bool onScreen(const QString& root, const QString& id)
{
    const QStringList lines = fileText(root + QStringLiteral("/var/tmp/vistrel-hits.txt")).split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        // "3Back 400 220 70 40" gives name "3Back": digit first, rest "Back" matches id Back; a
        // name without a leading digit never matches.
        return name.size() > 1 && name.at(0).isDigit() && name.mid(1) == id;
    });
}

bool pressUntilShown(const QString& root, const QString& id, const QString& next)
{
    const QString log = root + QStringLiteral("/var/log/VantroQo.log");
    const QString got = QStringLiteral("end parse: \"%1\"").arg(id);
    // Checking `next` first keeps an earlier press that already opened it from being repeated.
    for (int attempt = 0; attempt < 4 && !onScreen(root, next); ++attempt) {
        if (!pollUntil([&] { return onScreen(root, id); }, 10000))
            continue;
        const int before = fileText(log).count(got);
        // The exit status is ignored; only the log count decides whether the touch arrived.
        runVq(root, {QStringLiteral("press"), id});
        if (pollUntil([&] { return fileText(log).count(got) > before; }, 10000))
            return pollUntil([&] { return onScreen(root, next); }, 30000);
    }
    return onScreen(root, next);
}

}  // namespace vnq::test
