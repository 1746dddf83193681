#pragma once

#include <QString>

namespace vnq::test {

class TempBoardRoot;

// Copies the databases the build made from db/*.sql (setting.db, dakoku.db, master.db and
// def/master.db) into /VnQo/app/DB of the board root, where the terminal reaches them as ../DB.
// Returns false when the build's copies are missing.
bool installShippedDatabases(const TempBoardRoot& board);

// The build's copy of a shipped database ("setting.db", "def/master.db", ...).
QString shippedDatabase(const QString& name);

// The minute of the day 12 hours from now, as the test main sets VNQ_REBOOT_MINUTE: the daily
// reboot of a setting.db the layout lays out for a test, which a terminal the test runs then
// never meets. (The shipped databases a test copies itself keep 03:00: the screens and the
// scheduler under a fake clock are tested with them as shipped.)
int rebootMinuteAwayFromNow();

}  // namespace vnq::test
