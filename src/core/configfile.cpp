#include "core/configfile.h"

#include "core/fileutil.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <utility>

Q_LOGGING_CATEGORY(lcConfig, "tolvane.config")

ConfigFile config;

namespace {

// A following argument is a value unless it is itself an option; "-5" or "-.5" still counts as a
// (negative) number.
bool isOptionValue(const QString &arg)
{
    if (!arg.startsWith(u'-'))
        return true;
    if (arg.size() < 2)
        return false;
    const QChar c = arg.at(1);
    return c == u'.' || c.isNumber();
}

} // namespace

void ConfigFile::readArgs(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc && argv; ++i) {
        if (argv[i])
            args << QString::fromUtf8(argv[i]);
    }
    readArgs(args);
}

void ConfigFile::readArgs(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(u'-'))
            continue;
        ConfigEntry e;
        e.key = arg;
        e.upperKey = arg.toUpper();
        if (i + 1 < args.size() && isOptionValue(args.at(i + 1)))
            e.firstValue = args.at(i + 1);
        QStringList rest;
        for (qsizetype j = i + 1; j < args.size() && !args.at(j).startsWith(u'-'); ++j)
            rest << args.at(j);
        e.rest = rest.join(u' ');
        add(e);
    }
}

bool ConfigFile::readFile(const QString &path)
{
    m_reads = 0;
    m_depth = 0;
    m_saidTooDeep = false;
    return readFileGuarded(path, QString(), 0);
}

void ConfigFile::problem(ConfigProblem::Kind kind, const QString &file, int line,
                         const QString &target)
{
    // Only INCLUDE lines are problems of the configuration; the file asked for at start-up is
    // reported by whoever asked.
    if (!file.isEmpty())
        m_problems.append({kind, file, line, target});
}

bool ConfigFile::readFileGuarded(const QString &path, const QString &fromFile, int fromLine)
{
    if (m_depth >= MaxIncludeDepth) {
        qCDebug(lcConfig) << "Refused to include config file" << path << ": nested too deep";
        // Said once, like too many files: a tree of INCLUDEs would repeat it at every leaf.
        if (!std::exchange(m_saidTooDeep, true))
            problem(ConfigProblem::TooDeep, fromFile, fromLine, path);
        return false;
    }
    if (m_reads >= MaxFileReads) {
        qCDebug(lcConfig) << "Refused to include config file" << path << ": too many files";
        // Said once: the same mistake would otherwise fill the log.
        if (m_reads++ == MaxFileReads)
            problem(ConfigProblem::TooManyFiles, fromFile, fromLine, path);
        return false;
    }

    // Only a file that is being read right now is refused: the same file may well be included
    // again later, from another place.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty() && m_reading.contains(canonical)) {
        qCDebug(lcConfig) << "Refused to include config file" << path
                          << ": it is already being read (INCLUDE cycle)";
        problem(ConfigProblem::IncludeCycle, fromFile, fromLine, path);
        return false;
    }

    // A device or pipe (INCLUDE /dev/zero) could be read for ever; an empty name (INCLUDE
    // without a file) is refused too.
    QFile file;
    QString why;
    bool notPlain = false;
    if (!openPlainFile(file, path, QIODevice::ReadOnly | QIODevice::Text, why, &notPlain)) {
        if (notPlain)
            qCDebug(lcConfig).nospace()
                << "Can't open config file : " << path << " (not a regular file)";
        else
            qCDebug(lcConfig).nospace() << "Can't open config file : " << path;
        problem(notPlain ? ConfigProblem::IncludeNotPlain : ConfigProblem::IncludeUnreadable,
                fromFile, fromLine, path);
        return false;
    }
    ++m_reads;
    if (!canonical.isEmpty())
        m_reading.insert(canonical);
    ++m_depth;

    QTextStream in(&file);
    bool inCommentBlock = false; // per file: an included file starts outside any block
    QString line;
    int lineNo = 0;
    while (in.readLineInto(&line)) {
        ++lineNo;
        line = stripComment(line);
        if (isBlankLine(line))
            continue;
        ConfigEntry e;
        e.rest = nextItem(line, e.key);
        e.upperKey = e.key.toUpper();
        nextItem(e.rest, e.firstValue);
        e.file = path;
        e.line = lineNo;

        if (e.upperKey == u"%COMMENT") {
            inCommentBlock = e.firstValue.toInt() == 1;
            if (inCommentBlock)
                continue;
            // A closing %COMMENT line is kept like any other line.
        } else if (inCommentBlock) {
            continue;
        }

        if (e.upperKey == u"INCLUDE")
            readFileGuarded(e.firstValue, path, lineNo);
        else
            add(e);
    }

    --m_depth;
    if (!canonical.isEmpty())
        m_reading.remove(canonical);
    return true;
}

QString ConfigFile::describe(const ConfigProblem &p)
{
    QString why;
    switch (p.kind) {
    case ConfigProblem::IncludeUnreadable:
        why = QCoreApplication::translate("ConfigFile", "it can't be opened");
        break;
    case ConfigProblem::IncludeNotPlain:
        why = QCoreApplication::translate("ConfigFile", "it is not a regular file");
        break;
    case ConfigProblem::IncludeCycle:
        why = QCoreApplication::translate("ConfigFile",
                                          "it is already being read (the INCLUDEs form a cycle)");
        break;
    case ConfigProblem::TooManyFiles:
        why = QCoreApplication::translate("ConfigFile",
                                          "%1 files were read already, the most there may be; "
                                          "further INCLUDEs are not read either")
                  .arg(MaxFileReads);
        break;
    case ConfigProblem::TooDeep:
        why = QCoreApplication::translate("ConfigFile", "INCLUDEs may nest at most %1 files deep")
                  .arg(MaxIncludeDepth);
        break;
    }
    return QCoreApplication::translate("ConfigFile", "%1, line %2: INCLUDE %3 is not read: %4.")
        .arg(QDir::toNativeSeparators(p.file))
        .arg(p.line)
        .arg(p.target.isEmpty() ? QStringLiteral("\"\"") : p.target, why);
}

QString ConfigFile::origin(const QString &key) const
{
    const QString upper = key.toUpper();
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->upperKey != upper)
            continue;
        if (it->file.isEmpty())
            return QCoreApplication::translate("ConfigFile", "the command line");
        return QCoreApplication::translate("ConfigFile", "%1, line %2")
            .arg(QDir::toNativeSeparators(it->file))
            .arg(it->line);
    }
    return QString();
}

QString ConfigFile::value(const QString &key, const QString &def) const
{
    const auto it = m_byUpperKey.constFind(key.toUpper());
    return it == m_byUpperKey.constEnd() ? def : it->firstValue;
}

QStringList ConfigFile::values(const QString &key) const
{
    const QString upper = key.toUpper();
    QStringList result;
    for (const ConfigEntry &e : m_entries) {
        if (e.upperKey == upper)
            result << e.rest;
    }
    return result;
}

QString ConfigFile::optionValue(const QString &key, const QString &def) const
{
    const auto it = m_byKey.constFind(key);
    return it == m_byKey.constEnd() ? def : it->firstValue;
}

bool ConfigFile::hasKey(const QString &key) const
{
    return m_byKey.contains(key);
}

void ConfigFile::clear()
{
    m_entries.clear();
    m_byKey.clear();
    m_byUpperKey.clear();
    m_reading.clear();
    m_problems.clear();
}

void ConfigFile::add(const ConfigEntry &e)
{
    m_entries.append(e);
    m_byKey.insert(e.key, {e.firstValue, e.rest});
    m_byUpperKey.insert(e.upperKey, {e.firstValue, e.rest});
}
