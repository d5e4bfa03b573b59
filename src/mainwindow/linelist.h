#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QScrollArea;

// The place of the schedule's strips inside the main window's scroll area: as tall as all the
// lines together, one strip per line, in order, with 3 pixels between them. It holds editors
// only for the lines that are on screen (and a few that were); the main window places them.
class LineList : public QWidget
{
    Q_OBJECT
public:
    explicit LineList(QScrollArea *scroll, QWidget *parent = nullptr);

    static constexpr int spacing = 3;

    void setLineCount(int n);
    int lineCount() const { return m_count; }
    // The height of one strip; the width the strips need.
    void setStripSize(const QSize &size);
    QSize stripSize() const { return m_strip; }
    bool hasStripSize() const { return m_strip.isValid(); }

    // Where strip i goes.
    QRect stripRect(int i) const;
    // Lines first .. last are (partly) on screen; last < first when none is.
    void visibleLines(int *first, int *last) const;
    // Scrolls so that strip i is on screen, with the margins ensureWidgetVisible() would keep.
    void ensureLineVisible(int i);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // What is on screen may have changed (a scroll, a resize).
    void viewChanged();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePlaceSize();

    QPointer<QScrollArea> m_scroll;
    int m_count = 0;
    QSize m_strip;
};
