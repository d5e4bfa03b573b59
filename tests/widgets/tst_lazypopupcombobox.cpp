/*
 * Holds LazyPopupComboBox to two promises: it looks and behaves like a plain QComboBox, and it has
 * no child widgets before its popup is needed. The first is tested by giving both kinds the same
 * items and style sheet at the same moment and comparing sizes, colours and popups, so no expected
 * pixel values are written down. The second is tested on a single box, before and after the popup
 * opens.
 */
#include "widgets/lazypopupcombobox.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Changes the size too, so that stale size hints would show.
const QString markSheet =
    u"background-color: rgb(255, 251, 135); padding: 9px; border: 3px solid rgb(255, 175, 175);"_s;
const QStringList items{u"-"_s, u"Y"_s, u"N"_s, u"a much longer item than the others"_s};

// When the style sheet is set, relative to showing the window.
enum class When { BeforeShow, AfterShow, Never };
} // namespace

// Lets QTest keep a When in a data column; the macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(When)

class tst_LazyPopupComboBox : public QObject
{
    Q_OBJECT

private slots:
    void likePlainComboBox_data();
    void likePlainComboBox();
    void noPopupUntilNeeded();
};

void tst_LazyPopupComboBox::likePlainComboBox_data()
{
    QTest::addColumn<When>("marked");
    QTest::addColumn<bool>("hintsAskedFirst");

    QTest::newRow("marked before shown") << When::BeforeShow << false;
    QTest::newRow("hints asked, then marked before shown") << When::BeforeShow << true;
    QTest::newRow("marked once shown") << When::AfterShow << false;
    QTest::newRow("never marked") << When::Never << true;
}

// Side by side in one window, a plain box and a lazy one end up the same size and open the same
// popup, whenever the style sheet comes.
void tst_LazyPopupComboBox::likePlainComboBox()
{
    QFETCH(When, marked);
    QFETCH(bool, hintsAskedFirst);

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *plain = new QComboBox;
    auto *lazy = new LazyPopupComboBox;
    const QList<QComboBox *> boxes{plain, lazy};
    for (QComboBox *box : boxes) {
        layout->addWidget(box);
        box->addItems(items);
        // The results are dropped on purpose: asking makes QComboBox cache its hints, which the
        // style sheet set afterwards must invalidate.
        if (hintsAskedFirst) {
            box->sizeHint();
            box->minimumSizeHint();
        }
        if (marked == When::BeforeShow)
            box->setStyleSheet(markSheet);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (marked == When::AfterShow) {
        for (QComboBox *box : boxes)
            box->setStyleSheet(markSheet);
        // Applies the new hints at once; otherwise size() below could still be the one from before
        // the style sheet.
        window.layout()->activate();
    }

    QCOMPARE(lazy->sizeHint(), plain->sizeHint());
    QCOMPARE(lazy->minimumSizeHint(), plain->minimumSizeHint());
    QCOMPARE(lazy->size(), plain->size());
    QCOMPARE(lazy->palette().color(QPalette::Button), plain->palette().color(QPalette::Button));

    for (QComboBox *box : boxes)
        box->showPopup();
    QVERIFY(lazy->view()->isVisible());
    // Compared by class name because the delegates Qt installs itself are private classes.
    QCOMPARE(lazy->view()->itemDelegate()->metaObject()->className(),
             plain->view()->itemDelegate()->metaObject()->className());
    // The view's window is the popup's own top-level container, not the window holding the boxes.
    QCOMPARE(lazy->view()->window()->palette(), plain->view()->window()->palette());
    QCOMPARE(lazy->view()->model()->rowCount(), int(items.size()));
    for (QComboBox *box : boxes)
        box->hidePopup();
}

void tst_LazyPopupComboBox::noPopupUntilNeeded()
{
    LazyPopupComboBox box;
    box.addItems(items);
    box.setStyleSheet(markSheet);
    box.setCurrentIndex(2);
    // Must come before any call to view(), which in QComboBox creates the popup container as a
    // child.
    QVERIFY(box.findChildren<QWidget *>().isEmpty());

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    QVERIFY(box.view()->isVisible());
    // Row 2 was chosen before the popup existed, so the selection has to carry over when it is
    // built.
    QCOMPARE(box.view()->currentIndex().row(), 2);
}

QTEST_MAIN(tst_LazyPopupComboBox)
#include "tst_lazypopupcombobox.moc"
