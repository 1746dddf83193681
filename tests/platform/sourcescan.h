#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// What the scans of the checkout's sources share: the sources they read, what they find, the
// exceptions they name, and a C or C++ source's code and literals apart from its comments.
namespace sourcescan {

struct Finding {
    QString file;  // relative to the checkout
    int line;      // 1-based
    QString kind;  // the way around the rule ("a redirection into a file", "tee", ...)
    QString text;  // the line's
};

QString describe(const Finding& finding);

// A way around a rule that stays as it is, with its reason. contains names the line (a part of
// its text); an empty one takes the whole file.
struct Exception {
    const char* file;
    const char* contains;
    const char* reason;
};

// Whether an exception of [begin, end) names that line of the file.
bool excusedBy(const Exception* begin, const Exception* end, const QString& file, const QString& lineText);

bool isCSource(const QString& file);

// The shell scripts the scans read: the simulated board's (sim/), the developer entry point (vq)
// and its helpers (scripts/), which write and read under a board root too.
bool isShellScript(const QString& file, const QByteArray& text);

// The sources of the checkout at root the scans read in those areas (folders of the checkout):
// their C and C++ sources and their shell scripts, vq too, relative to root.
QStringList sourcesIn(const QString& root, const QStringList& areas);

// Every program's and script's source of the checkout at root: app/, reader/, Vistrel/, tools/,
// sim/, common/ and scripts/, and vq. The drivers' own (src/, glib/, arch/) are left out.
QStringList programSources(const QString& root);

// A C or C++ source's text with its comments and the insides of its literals blanked, each line
// break and position kept: its code alone, for a scan.
QString codeOf(const QString& text);

// A C or C++ source's text with its comments blanked and its string literals kept, each line
// break and position kept: what its code says, the paths it names among it.
QString literalsOf(const QString& text);

// The findings in one C or C++ source: one a line at most, none on a line an exception of
// [begin, end) names. found(offset, what) notes one at an offset of the text (of code or
// literals, whose positions are the text's).
struct CSourceFindings {
    CSourceFindings(const QString& file, const QByteArray& bytes, const Exception* begin, const Exception* end,
                    QVector<Finding>* findings);

    void operator()(int offset, const QString& what);

    const QString file;
    const QString text;
    const QString code;      // codeOf(text)
    const QString literals;  // literalsOf(text)
    const QStringList lines;
    const Exception* const begin;
    const Exception* const end;
    QVector<Finding>* const findings;
    QSet<int> reported;
};

}  // namespace sourcescan
