#pragma once

#include "sourcescan.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <ostream>
#include <vector>

// The rows of the board files' scans (the writes', the reads'): a source as a file of the tree
// would hold it, and each finding the scan must make in it, at its line.
namespace findingrows {

using sourcescan::Finding;
using Scan = QVector<Finding> (*)(const QString& file, const QByteArray& text);

// What scan finds in the files of the checkout at root, described.
inline QStringList foundIn(const QString& root, const QStringList& files, Scan scan)
{
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const Finding& finding : scan(file, f.readAll()))
            found << sourcescan::describe(finding);
    }
    return found;
}

// A finding as a row expects it: its line and the way around the rule.
struct Expected {
    int line;
    const char* kind;
};

struct Source {
    const char* name;
    const char* file;
    const char* text;
    std::vector<Expected> findings;
};

inline void PrintTo(const Source& s, std::ostream* os)
{
    *os << s.name;
}

// Each finding of scan in the row's text is the one expected, at its line: a way around the
// rule missed and a finding where there is none do not make up for each other.
inline void expectFindings(Scan scan, const Source& s)
{
    QStringList found;
    for (const Finding& finding : scan(QLatin1String(s.file), s.text))
        found << QStringLiteral("%1: %2").arg(finding.line).arg(finding.kind);
    QStringList expected;
    for (const Expected& e : s.findings)
        expected << QStringLiteral("%1: %2").arg(e.line).arg(QLatin1String(e.kind));
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace findingrows
