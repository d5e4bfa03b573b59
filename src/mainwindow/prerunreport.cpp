/*
 * Shows the pre-run report as plain text in a read-only window. Each showReport() computes the
 * text anew, replaces the old one and raises the window, so later edits of the schedule appear
 * only after another call.
 */
#include "mainwindow/prerunreport.h"

#include "mainwindow/prerunanalysis.h"
#include "mainwindow/runestimate.h"

#include <QFont>
#include <QGridLayout>
#include <QTextEdit>

PreRunReport::PreRunReport(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreRunReport"));
    setWindowTitle(tr("Tolvane / Pre-run Report"));
    resize(720, 520);
    auto *grid = new QGridLayout(this);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("ReportText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_text->setFont(mono);
    grid->addWidget(m_text, 0, 0);
}

QString PreRunReport::text() const
{
    return m_text->toPlainText();
}

void PreRunReport::showReport(const QList<ScheduleLine *> &lines, const QDateTime &deadline)
{
    // The overheads are read for each report, while RunAssistant keeps those of its construction.
    m_text->setPlainText(
        PreRunAnalysis::render(PreRunAnalysis::analyse(lines, RunEstimate::Overheads::fromConfig()),
                               QDateTime::currentDateTime(), deadline));
    show();
    raise();
}
