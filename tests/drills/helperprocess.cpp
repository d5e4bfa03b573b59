#include "helperprocess.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// Enough for any drill; a runaway helper must not fill the test's memory.
constexpr qsizetype maxOutputChars = 8 * 1024 * 1024;
} // namespace

HelperProcess::HelperProcess(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::readyRead, this, [this] {
        m_output += QString::fromUtf8(m_process.readAll());
        if (m_output.size() > maxOutputChars)
            m_output = m_output.right(maxOutputChars);
    });
    connect(&m_process, &QProcess::finished, this, [this](int, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit && !m_killing)
            ++m_crashes;
    });
}

HelperProcess::~HelperProcess()
{
    stop();
}

bool HelperProcess::start(const QString &program, const QStringList &args, int timeoutMs)
{
    m_killing = false;
    m_process.start(program, args);
    return m_process.waitForStarted(timeoutMs);
}

bool HelperProcess::waitForOutput(const QString &text, int count, int timeoutMs)
{
    return QTest::qWaitFor(
               [&] {
                   return m_output.count(text) >= count ||
                          m_process.state() == QProcess::NotRunning;
               },
               timeoutMs) &&
           m_output.count(text) >= count;
}

quint16 HelperProcess::listeningPort(int timeoutMs)
{
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch m;
    (void)QTest::qWaitFor(
        [&] {
            m = listening.match(m_output);
            return m.hasMatch() || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    m = listening.match(m_output);
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}

void HelperProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_killing = true;
    m_process.kill();
    m_process.waitForFinished(10000);
}

void HelperProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_killing = true;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString HelperProcess::tail(int lines) const
{
    QStringList all = m_output.split(u'\n');
    if (all.size() > lines)
        all = all.mid(all.size() - lines);
    return QStringLiteral("---- %1 (last lines)\n").arg(m_name) + all.join(u'\n');
}
