#pragma once

#include <QFrame>

class QColor;

namespace Ui {
class LogArea;
}

// The program's one log: time-stamped coloured lines, optionally appended to a file.
class LogArea : public QFrame
{
    Q_OBJECT

public:
    explicit LogArea(QWidget *parent = nullptr, int maxLines = 2000);
    ~LogArea() override;

    // Writes every following line to a new file log-<date>-<time>.dat in folder dir (made when
    // missing), as if the operator had ticked "Write To". False, with the reason as a red line,
    // when the file can't be written there; "Write To" then stays off.
    bool startFileIn(const QString &dir);
    // The log file as the operator has named it (written to only while "Write To" is on).
    QString fileName() const;

    // Longer lines are shown and written cut, with the number of characters left out.
    static constexpr int MaxLineChars = 4096;

signals:
    // Every line shown, after it was added.
    void logged(const QString &msg, const QColor &c);

public slots:
    void log(const QString &text, const QColor &c);
    void vlog(const QString &msg, const QColor &c);

private:
    Ui::LogArea *ui;
    QString m_refusedFile; // the log file refused last, so that it is said once
};
