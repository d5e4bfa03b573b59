#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class BlockSet;
class QLabel;
class QLineEdit;

// The editor of one node of a block set: the node's position and, for every node but the end
// node, the points and delta of the block that starts there. The values live in the BlockSet;
// the row shows them and hands the operator's edits to it.
class OneBlock : public QFrame
{
    Q_OBJECT
public:
    OneBlock(BlockSet *set, int index, QWidget *parent = nullptr);

    int index() const { return m_index; }
    // Labels shown or not; Points and Delta enabled or not (disabled for the end node).
    void setLabelsVisible(bool visible);
    void setFieldsEnabled(bool enabled);

    // Shows the node's texts as the set holds them, in fields as wide as the widest texts of
    // the set's unit.
    void refresh();
    // The widest texts the three fields show in unit u, for edges of 2 to 40 keV, nodes within
    // 3 keV of the edge and steps down to 0.3 eV.
    static QStringList widestTexts(int u);

    // What the field shows.
    QString startPosText() const;
    QString pointsText() const;
    QString deltaText() const;
    // The node's values, from the set.
    double startEv() const;
    bool isRelative() const;
    int points() const;
    double delta() const;
    // As a schedule record sets them: the set reacts when the text differs from the one shown.
    void setStartPosText(const QString &text);
    void setPointsText(const QString &text);
    void setDeltaText(const QString &text);

    QLineEdit *startPosEdit() const { return m_startPos; }
    QLineEdit *pointsEdit() const { return m_points; }
    QLineEdit *deltaEdit() const { return m_delta; }

private:
    BlockSet *m_set = nullptr;
    int m_index = 0;
    int m_fittedUnit = -1;
    QLineEdit *m_startPos = nullptr;
    QLineEdit *m_points = nullptr;
    QLineEdit *m_delta = nullptr;
    QLabel *m_rem01 = nullptr;
    QLabel *m_rem02 = nullptr;
    QLabel *m_rem03 = nullptr;
};
