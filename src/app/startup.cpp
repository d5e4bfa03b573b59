#include "app/startup.h"

#include "app/windowfont.h"
#include "log/logarea.h"
#include "mainwindow/body.h"

#include <QApplication>
#include <QColor>

using MainWindow = Body;

Startup::Startup() = default;

Startup::~Startup()
{
    m_window.reset(); // before the translators its texts came from
    if (m_fontChanged)
        QApplication::setFont(m_previousFont);
}

// Empty combo boxes say nothing about why: the log says where the configuration came from, or
// where it was looked for, and opens for it.
void Startup::reportConfiguration(Body *window) const
{
    LogArea *log = window->logWindow();
    if (!log)
        return;
    bool problems = false;
    for (const ConfigNote &note : configNotes()) {
        log->log(note.text, note.problem ? QColor(Qt::red) : QColor(Qt::black));
        problems = problems || note.problem;
    }
    if (problems)
        window->showLogWindow();
}

bool Startup::run(const QStringList &args, const QString &elementTable, const QString &catalogue)
{
    if (!prepare(args, elementTable, catalogue))
        return false;
    if (translatorInstalled()) {
        // Before any widget exists: every one of them takes the application's font.
        m_previousFont = QApplication::font();
        const QFont japanese = WindowFont::forJapanese(m_previousFont);
        m_fontChanged = japanese != m_previousFont;
        if (m_fontChanged) {
            QApplication::setFont(japanese);
            qCDebug(lcApp) << "window font" << japanese.family();
        }
    }
    auto *w = new MainWindow;
    m_window.reset(w);
    w->show();
    reportConfiguration(w);
    QObject::connect(w, &MainWindow::closed, qApp, &QApplication::closeAllWindows);
    return true;
}
