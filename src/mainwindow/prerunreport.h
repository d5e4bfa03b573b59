#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class QTextEdit;
class ScheduleLine;

// The pre-run report's window: the text of PreRunAnalysis for the schedule as it is, opened
// beside the main window and left open while the operator mends the lines.
class PreRunReport : public QWidget
{
    Q_OBJECT

public:
    explicit PreRunReport(QWidget *parent = nullptr);

    QString text() const;

public slots:
    void showReport(const QList<ScheduleLine *> &lines, const QDateTime &deadline = QDateTime());

private:
    QTextEdit *m_text = nullptr;
};
