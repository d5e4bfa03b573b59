/*
 * Checks that a wheel turn over a combo box or spin box without focus scrolls the surrounding list
 * and leaves the value alone, while a focused field takes the turn itself. Each test builds a
 * fresh ScrollingList, sends one synthetic notch with wheelDown, then reads both the scroll bar
 * and the field values, so a turn that did both or neither would fail.
 */
#include "widgets/wheelguard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// One notch down over the middle of w, as a mouse sends it.
void wheelDown(QWidget *w)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    // Angle deltas count eighths of a degree: -120 is 15 degrees, one usual mouse notch, towards
    // the user.
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered synchronously, so the tests can check the outcome as soon as this returns.
    QApplication::sendEvent(w, &e);
}

// A list taller than its window with a combo box and a spin box near its top.
struct ScrollingList
{
    // Owns the content widget after setWidget, so the pointers below are valid only as long as the
    // area lives.
    QScrollArea area;
    QComboBox *combo = nullptr;
    QSpinBox *spin = nullptr;
    QLineEdit *other = nullptr;

    ScrollingList()
    {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        combo = new QComboBox;
        combo->addItems({u"-"_s, u"Y"_s, u"N"_s});
        spin = new QSpinBox;
        spin->setRange(1, 10);
        // Away from both ends of the range, so a step in either direction would show.
        spin->setValue(4);
        other = new QLineEdit;
        layout->addWidget(other);
        layout->addWidget(combo);
        layout->addWidget(spin);
        // Far more than the 200 pixel window height, which gives the scroll bar room to move.
        layout->addSpacing(3000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 200);
        WheelGuard::protect(content);
        area.show();
    }
};

} // namespace

class tst_WheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void unfocusedFieldScrollsTheList_data();
    void unfocusedFieldScrollsTheList();
    void focusedFieldTakesTheWheel_data();
    void focusedFieldTakesTheWheel();
};

void tst_WheelGuard::unfocusedFieldScrollsTheList_data()
{
    QTest::addColumn<bool>("overCombo");
    QTest::newRow("combo box") << true;
    QTest::newRow("spin box") << false;
}

void tst_WheelGuard::unfocusedFieldScrollsTheList()
{
    QFETCH(bool, overCombo);
    ScrollingList list;
    QVERIFY(QTest::qWaitForWindowExposed(&list.area));
    list.other->setFocus(); // focus elsewhere in the same window
    QScrollBar *bar = list.area.verticalScrollBar();
    QCOMPARE(bar->value(), 0);

    // The cast gives both branches a common type; the two pointer types have none of their own.
    wheelDown(overCombo ? static_cast<QWidget *>(list.combo) : list.spin);

    QVERIFY(bar->value() > 0);
    QCOMPARE(list.combo->currentIndex(), 0);
    QCOMPARE(list.spin->value(), 4);
}

void tst_WheelGuard::focusedFieldTakesTheWheel_data()
{
    unfocusedFieldScrollsTheList_data();
}

void tst_WheelGuard::focusedFieldTakesTheWheel()
{
    QFETCH(bool, overCombo);
    ScrollingList list;
    list.area.activateWindow();
    // hasFocus() is true only in the active window, so activation must come before setFocus is
    // checked.
    QVERIFY(QTest::qWaitForWindowActive(&list.area));
    QWidget *field = overCombo ? static_cast<QWidget *>(list.combo) : list.spin;
    field->setFocus();
    QVERIFY(field->hasFocus());

    wheelDown(field);

    // An unmoved bar shows the notch was not also passed on to the list; the field moves one step,
    // the combo box from 0 to 1 or the spin box from 4 to 3.
    QCOMPARE(list.area.verticalScrollBar()->value(), 0);
    if (overCombo)
        QCOMPARE(list.combo->currentIndex(), 1);
    else
        QCOMPARE(list.spin->value(), 3);
}

QTEST_MAIN(tst_WheelGuard)
#include "tst_wheelguard.moc"
