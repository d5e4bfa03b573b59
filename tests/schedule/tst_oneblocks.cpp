#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/blockset.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/stdblocks.h"

#include "testfixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

constexpr double cuK = 8979; // eV

// A block set editor with a set of its own, at the copper K edge.
std::unique_ptr<OneBlocks> makeSet()
{
    auto view = std::make_unique<OneBlocks>();
    view->blockSet()->setEdge(cuK);
    return view;
}

void loadLayout(BlockSet &set, const StdLayout &layout)
{
    set.setBlocks(layout.blocks, layout.nodes, {}, layout.deltas);
}

// The operator typing into a field and leaving it.
void type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}
} // namespace

// The block set editor shows its BlockSet and hands the operator's edits to it.
class tst_OneBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadElementTable()); }
    void init() { units.d = 3.13553; }

    void typedFieldsReachTheSet();
    void setChangesReachTheFields();
    void countShowsAndEnablesRows();
    void setShownThroughItsParent();
    void rowsMadeLateShowTheSet();
};

void tst_OneBlocks::typedFieldsReachTheSet()
{
    auto view = makeSet();
    BlockSet &set = *view->blockSet();
    set.setBlocks(1, {u"8679"_s, u"8939"_s}, {40}, {});

    // Typing changes the text at once, the chain follows only when the edit is finished.
    OneBlock *row = view->row(0);
    row->pointsEdit()->setText(u"52"_s);
    QCOMPARE(set.pointsText(0), u"52"_s);
    QCOMPARE(set.deltaText(0), u"6.5"_s);
    emit row->pointsEdit()->editingFinished();
    QCOMPARE(set.deltaText(0), u"5"_s);
    QCOMPARE(row->deltaText(), u"5"_s);

    type(row->deltaEdit(), u"7"_s); // re-triggers down to 36 points
    QCOMPARE(set.points(0), 36);
    QCOMPARE(row->pointsText(), u"36"_s);
    QCOMPARE(row->deltaText(), u"7.22222"_s);

    // A position is read in the set's unit.
    set.setUnit(1);
    type(view->row(1)->startPosEdit(), u"R0.1"_s);
    QCOMPARE(set.startEv(1), cuK + 100);
    QVERIFY(set.isRelative(1));
}

void tst_OneBlocks::setChangesReachTheFields()
{
    auto view = makeSet();
    BlockSet &set = *view->blockSet();
    OneBlock *row = view->row(0);
    loadLayout(set, StdBlocks::step(0));
    QCOMPARE(row->startPosText(), u"R-300"_s);
    QCOMPARE(row->pointsText(), u"40"_s);
    QCOMPARE(row->deltaText(), u"6.5"_s);
    set.setRelative(false);
    QCOMPARE(row->startPosText(), u"8679"_s);
    set.setUnit(1);
    QCOMPARE(view->row(4)->startPosText(), u"10.079"_s);
    set.setEdge(9659);
    QCOMPARE(view->row(4)->startPosText(), u"10.759"_s);
}

void tst_OneBlocks::countShowsAndEnablesRows()
{
    auto view = makeSet();
    BlockSet &set = *view->blockSet();
    set.setCount(3);
    for (int i = 0; i <= 10; ++i) {
        OneBlock *row = view->row(i);
        QCOMPARE(row->isVisibleTo(view.get()), i <= 3);
        if (i <= 3) {
            QCOMPARE(row->pointsEdit()->isEnabled(), i < 3);
            QCOMPARE(row->deltaEdit()->isEnabled(), i < 3);
        }
        QCOMPARE(row->findChild<QLabel *>(u"Rem02"_s)->isHidden(), i != 0);
    }

    set.setCount(5); // the old end node is a block again
    QVERIFY(view->row(3)->pointsEdit()->isEnabled());
    QVERIFY(!view->row(5)->deltaEdit()->isEnabled());
    QVERIFY(view->row(5)->isVisibleTo(view.get()));
    QVERIFY(!view->row(6)->isVisibleTo(view.get()));
}

// Not shown by setVisible() but with its window: the rows of the count are made and shown.
void tst_OneBlocks::setShownThroughItsParent()
{
    QWidget window;
    auto *view = new OneBlocks(&window);
    view->blockSet()->setEdge(cuK);
    view->blockSet()->setCount(3);
    QVERIFY(view->findChildren<OneBlock *>().isEmpty() || view->madeRow(0));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view->findChildren<OneBlock *>().size(), 4);
    for (int i = 0; i <= 3; ++i)
        QVERIFY2(view->row(i)->isVisible(), qPrintable(QString::number(i)));

    view->blockSet()->setCount(2);
    QVERIFY(view->row(2)->isVisible());
    QVERIFY(!view->row(3)->isVisible());
}

// Rows are made only when shown or asked for; one made after the changes shows exactly what a
// row made before them shows.
void tst_OneBlocks::rowsMadeLateShowTheSet()
{
    auto early = makeSet();
    for (int i = 0; i <= 10; ++i)
        early->row(i);
    auto late = makeSet();
    for (OneBlocks *view : {early.get(), late.get()}) {
        BlockSet &set = *view->blockSet();
        set.setBlocks(2, {u"8679"_s, u"8939"_s, u"9029"_s, u"9479"_s, u"10079"_s}, {40, 90}, {});
        set.setCount(4);
        set.setUnit(2);
    }
    QVERIFY(late->findChildren<OneBlock *>().isEmpty());
    for (int i = 0; i <= 10; ++i) {
        const OneBlock *a = early->row(i);
        const OneBlock *b = late->row(i);
        const QString at = u"row %1"_s.arg(i);
        QVERIFY2(b->startPosText() == a->startPosText(), qPrintable(at));
        QVERIFY2(b->pointsText() == a->pointsText(), qPrintable(at));
        QVERIFY2(b->deltaText() == a->deltaText(), qPrintable(at));
        QVERIFY2(b->startPosText() == late->blockSet()->startPosText(i), qPrintable(at));
        QVERIFY2(b->isVisibleTo(late.get()) == a->isVisibleTo(early.get()), qPrintable(at));
        QVERIFY2(b->pointsEdit()->isEnabled() == a->pointsEdit()->isEnabled(), qPrintable(at));
    }
}

QTEST_MAIN(tst_OneBlocks)
#include "tst_oneblocks.moc"
