/*
 * Turns a case folder on disk into lists and key-value pairs, and refuses a folder whose files
 * break the expected format. load() is the entry point: it resets the object, reads the files
 * through readText(), takes their text apart with the helpers here and stops at the first problem.
 * A failing step goes through fail(), which keeps the reason for errorString() and returns false,
 * so that result passes up through the callers unchanged. The fields form a complete case after
 * load() has returned true; after a failure some may be filled and others empty.
 */
#include "casefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Files above this size are not a hand-written case.
constexpr qint64 maxCaseFileBytes = 4 * 1024 * 1024;

// The runner sets these itself; a case that gave them would talk to another relay or lose
// its journal.
const QStringList reservedSimOptions{QStringLiteral("--host"),     QStringLiteral("--port"),
                                     QStringLiteral("--key"),      QStringLiteral("--journal"),
                                     QStringLiteral("--data-dir"), QStringLiteral("--name")};

// Drops lines whose first non-blank character is #. A # further along stays: "3 # note" is kept
// whole, and the parser of the unchecked file then refuses the item "#".
QString withoutComments(const QString &text)
{
    QStringList kept;
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().startsWith(u'#'))
            kept << line;
    }
    return kept.join(u'\n');
}

} // namespace

// A key listed here needs its own branch in CaseRunner::outcome(), which returns an empty string
// for a key it doesn't know.
QStringList CaseFolder::resultKeys()
{
    return {QStringLiteral("finished"),        QStringLiteral("last-line"),
            QStringLiteral("last-line-style"), QStringLiteral("prompts"),
            QStringLiteral("error-message"),   QStringLiteral("current-no"),
            QStringLiteral("stage"),           QStringLiteral("data-files"),
            QStringLiteral("failed-lines"),    QStringLiteral("run-journal")};
}

// CaseRunner::run() acts on these by name, so a key added here alone would be accepted and then
// have no effect.
QStringList CaseFolder::runBarKeys()
{
    return {QStringLiteral("skip-failed-lines"), QStringLiteral("stop-after-line"),
            QStringLiteral("finish-by")};
}

QStringList CaseFolder::findCases(const QString &dir)
{
    QStringList cases;
    const QDir root(dir);
    // A case folder itself stands for the one case it holds.
    if (QFileInfo::exists(root.filePath(QStringLiteral("config.cfg"))))
        return {root.absolutePath()};
    const QStringList subdirs = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &sub : subdirs) {
        if (QFileInfo::exists(root.filePath(sub + QStringLiteral("/config.cfg"))))
            cases << root.absoluteFilePath(sub);
    }
    return cases;
}

QStringList CaseFolder::splitLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        // Must come before the trailing empty lines are dropped, or a last line holding just a
        // carriage return would survive. "a\r\n\r\nb\r\n" gives a, an empty line and b; the inner
        // empty line stays, so line numbers remain true.
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool CaseFolder::fail(const QString &reason)
{
    m_error = QStringLiteral("case %1: %2").arg(m_name, reason);
    return false;
}

bool CaseFolder::readText(const QString &file, bool required, QString &text)
{
    text.clear();
    QFile f(m_dir + u'/' + file);
    // A missing optional file counts as success with empty text, so callers treat it like an empty
    // file. A file that exists but is too large or can't be opened fails even when it is optional.
    if (!f.exists()) {
        if (required)
            return fail(QStringLiteral("%1 is missing").arg(file));
        return true;
    }
    if (f.size() > maxCaseFileBytes)
        return fail(QStringLiteral("%1 is larger than %2 bytes").arg(file).arg(maxCaseFileBytes));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("can't read %1: %2").arg(file, f.errorString()));
    text = QString::fromUtf8(f.readAll());
    return true;
}

bool CaseFolder::load(const QString &dir)
{
    const QFileInfo info(dir);
    // Absolute, because CaseRunner::run() changes the current folder before it uses some of the
    // paths built from this.
    m_dir = info.absoluteFilePath();
    m_name = info.fileName();
    m_error.clear();
    m_journal.clear();
    m_unchecked.clear();
    m_simArgs.clear();
    m_result.clear();
    m_runBar.clear();
    if (!info.isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(m_dir));

    QString text;
    // The text of these two is discarded: the reads prove that the files exist, open and keep the
    // size limit. CaseRunner later hands their paths to the program.
    if (!readText(QStringLiteral("config.cfg"), true, text) ||
        !readText(QStringLiteral("schedule.csv"), true, text))
        return false;

    if (!readText(QStringLiteral("expected-journal.txt"), true, text))
        return false;
    m_journal = splitLines(text);
    if (m_journal.isEmpty())
        return fail(QStringLiteral("expected-journal.txt is empty"));

    if (!readText(QStringLiteral("unchecked"), false, text))
        return false;
    const QStringList numbers = withoutComments(text).split(
        QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (const QString &item : numbers) {
        bool ok = false;
        const int n = item.toInt(&ok);
        // "4, 7" gives 4 and 7, while "4-7" and "0" are errors. The upper bound is checked in
        // CaseRunner::run(), where the number of schedule lines is known.
        if (!ok || n < 1)
            return fail(
                QStringLiteral("unchecked: [%1] is not a line number (counted from 1)").arg(item));
        m_unchecked << n;
    }

    if (!readText(QStringLiteral("kandor-sim.args"), false, text))
        return false;
    // Comments have to go first: simplified() turns line feeds into spaces, after which a comment
    // line could not be told from the options following it.
    m_simArgs = QProcess::splitCommand(withoutComments(text).simplified());
    for (const QString &arg : std::as_const(m_simArgs)) {
        // The part before the first = is compared, so "--port=7000" is refused just like "--port"
        // with a separate value.
        const QString option = arg.section(u'=', 0, 0);
        if (reservedSimOptions.contains(option))
            return fail(
                QStringLiteral("kandor-sim.args: %1 is set by the test itself").arg(option));
    }

    return readPairs(QStringLiteral("expected-result"), resultKeys(), m_result) &&
           readPairs(QStringLiteral("run-bar"), runBarKeys(), m_runBar);
}

bool CaseFolder::readPairs(const QString &file, const QStringList &keys,
                           QList<QPair<QString, QString>> &pairs)
{
    QString text;
    if (!readText(file, false, text))
        return false;
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The first = separates key and value, so "error-message = a=b" has the value "a=b". A
        // repeated key is kept each time, in file order.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return fail(QStringLiteral("%1 line %2: no \"key = value\"").arg(file).arg(i + 1));
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key))
            return fail(QStringLiteral("%1 line %2: unknown key [%3]; known: %4")
                            .arg(file)
                            .arg(i + 1)
                            .arg(key, keys.join(QStringLiteral(", "))));
        pairs.append({key, line.mid(eq + 1).trimmed()});
    }
    return true;
}
