/*
 * Checks ExecCtrl, a panel of on/off indicator labels and two message labels, by driving its
 * setters and reading the result back from its child widgets. Flags go in through setFlag() and
 * must show up both in flag() and in the indicator's style sheet. Messages go in through
 * setErrMsg() and setErrRemoteMsg() and must come out as plain text in label, tooltip and getter.
 * Each test builds its own panel, so no widget state passes between tests and their order does not
 * matter.
 */
#include "exec/execctrl.h"

#include "widgets/elidinglabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Qt Test runs these private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the rows for the slot of the same name, which then runs once per row.
class tst_ExecCtrl : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void startsOffAndEmpty();
    void flagFollowsIndicator();
    void sameStateLeavesStyleSheetAlone();
    void messageLabels();
    void outsideTextsStayText_data();
    void outsideTextsStayText();
};

void tst_ExecCtrl::layout_data()
{
    // Column names and types must match the QFETCH lines in layout(). The flag travels as an int
    // and is cast back to ExecCtrl::Flag there.
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("TargetReady") << int(ExecCtrl::TargetReady) << u"TargetReady"_s
                                 << u"Target is Ready"_s << 0 << 0;
    QTest::newRow("InXAFSMeas") << int(ExecCtrl::InXAFSMeas) << u"InXAFSMeas"_s << u"In XAFS Meas"_s
                                << 0 << 1;
    QTest::newRow("MonoChanging") << int(ExecCtrl::MonoChanging) << u"MonoChanging"_s
                                  << u"Monochromator is Changing"_s << 0 << 2;
    QTest::newRow("ICGasesChanging") << int(ExecCtrl::ICGasesChanging) << u"ICGasesChanging"_s
                                     << u"IC Gases Changing"_s << 0 << 3;
    QTest::newRow("SHolderMoving") << int(ExecCtrl::SHolderMoving) << u"SHolderMoving"_s
                                   << u"Sample Holder is Moving"_s << 0 << 4;
    QTest::newRow("DarkMeasuring")
        << int(ExecCtrl::DarkMeasuring) << u"DarkMeasuring"_s << u"Dark is in Meas"_s << 0 << 5;
    QTest::newRow("BusyAskingBlockNum")
        << int(ExecCtrl::BusyAskingBlockNum) << u"BusyAskingBlockNum"_s
        << u"Busy Asking Block Num"_s << 0 << 6;
    QTest::newRow("ErrRemote") << int(ExecCtrl::ErrRemote) << u"ErrRemote"_s << u"Err Remote"_s << 0
                               << 7;
    // The second line of indicators is expected in grid row 2, not 1, and column 3 of that row has
    // no entry here.
    QTest::newRow("MainThMoving") << int(ExecCtrl::MainThMoving) << u"MainThMoving"_s
                                  << u"Main Th is Moving"_s << 2 << 0;
    QTest::newRow("ErrStartingXafsMeas")
        << int(ExecCtrl::ErrStartingXafsMeas) << u"ErrStartingXafsMeas"_s
        << u"Err In Starting XAFS Meas"_s << 2 << 1;
    QTest::newRow("HOCMChanging (text keeps its typo)")
        << int(ExecCtrl::HOCMChanging) << u"HOCMChanging"_s << u"Higer Order Cut is Changing"_s << 2
        << 2;
    QTest::newRow("ErrSHolderMove") << int(ExecCtrl::ErrSHolderMove) << u"ErrSHolderMove"_s
                                    << u"Err Sample Holder Move"_s << 2 << 4;
}

void tst_ExecCtrl::layout()
{
    QFETCH(int, flag);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);

    ExecCtrl ctrl;
    QCOMPARE(ctrl.objectName(), u"ExecCtrl"_s);
    auto *label = ctrl.findChild<QLabel *>(name);
    QVERIFY(label);
    // Ties the object name to the enum value: the lookup by name and indicator() must give the
    // very same label, not just two with equal text.
    QCOMPARE(label, ctrl.indicator(ExecCtrl::Flag(flag)));
    QCOMPARE(label->text(), text);
    QCOMPARE(label->frameShape(), QFrame::StyledPanel);

    auto *grid = ctrl.findChild<QGridLayout *>(u"gridLayout"_s);
    QVERIFY(grid);
    // If the label is not in the grid, indexOf() gives -1 and getItemPosition() leaves these
    // variables untouched. Starting at -1 then makes the row check fail, where a start at 0 could
    // pass for TargetReady at (0, 0).
    int r = -1, c = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(label), &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
}

void tst_ExecCtrl::startsOffAndEmpty()
{
    ExecCtrl ctrl;
    // Runs over the whole enum range below FlagCount, so a flag without a row in layout_data() is
    // covered too.
    for (int f = 0; f < ExecCtrl::FlagCount; ++f) {
        QVERIFY(!ctrl.flag(ExecCtrl::Flag(f)));
        QCOMPARE(ctrl.indicator(ExecCtrl::Flag(f))->styleSheet(),
                 QLatin1String(ExecCtrl::offStyle()));
    }
    // The form's placeholders are never seen.
    for (const char *name : {"ErrMsg", "ErrRemoteMsg"}) {
        auto *label = ctrl.findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label);
        QVERIFY(label->text().isEmpty());
    }
}

void tst_ExecCtrl::flagFollowsIndicator()
{
    ExecCtrl ctrl;
    ctrl.setFlag(ExecCtrl::SHolderMoving, true);
    QVERIFY(ctrl.flag(ExecCtrl::SHolderMoving));
    // The colours are written out here, while startsOffAndEmpty() compares with offStyle(). A
    // changed constant would pass there and fail here.
    QCOMPARE(ctrl.indicator(ExecCtrl::SHolderMoving)->styleSheet(),
             u"background-color: rgb(211, 255, 241);"_s);
    // Only that one changed.
    QVERIFY(!ctrl.flag(ExecCtrl::MainThMoving));
    QCOMPARE(ctrl.indicator(ExecCtrl::MainThMoving)->styleSheet(),
             u"background-color: rgb(176, 192, 192);"_s);

    ctrl.setFlag(ExecCtrl::SHolderMoving, false);
    QVERIFY(!ctrl.flag(ExecCtrl::SHolderMoving));
    QCOMPARE(ctrl.indicator(ExecCtrl::SHolderMoving)->styleSheet(),
             u"background-color: rgb(176, 192, 192);"_s);
}

void tst_ExecCtrl::sameStateLeavesStyleSheetAlone()
{
    // Holding a copy keeps the old string alive: a style sheet set anew has other data.
    ExecCtrl ctrl;
    QLabel *label = ctrl.indicator(ExecCtrl::InXAFSMeas);
    // QString shares its buffer between copies, so equal constData() pointers mean the label still
    // holds the same string. Comparing the texts would not show a needless second setStyleSheet(),
    // as the text would be equal either way.
    const QString off = label->styleSheet();
    ctrl.setFlag(ExecCtrl::InXAFSMeas, false);
    QCOMPARE(label->styleSheet().constData(), off.constData());

    ctrl.setFlag(ExecCtrl::InXAFSMeas, true);
    const QString on = label->styleSheet();
    // Shows that the pointer check can tell the difference: a real change of state does bring a
    // new buffer.
    QVERIFY(on.constData() != off.constData());
    ctrl.setFlag(ExecCtrl::InXAFSMeas, true);
    QCOMPARE(label->styleSheet().constData(), on.constData());
}

void tst_ExecCtrl::messageLabels()
{
    ExecCtrl ctrl;
    ctrl.setErrMsg(u"no beam"_s);
    // The leading space is deliberate input: label and getter must both return it untrimmed.
    ctrl.setErrRemoteMsg(u" motor hot"_s);
    QCOMPARE(ctrl.findChild<QLabel *>(u"ErrMsg"_s)->text(), u"no beam"_s);
    QCOMPARE(ctrl.findChild<QLabel *>(u"ErrRemoteMsg"_s)->text(), u" motor hot"_s);
    QCOMPARE(ctrl.errMsg(), u"no beam"_s);
    QCOMPARE(ctrl.errRemoteMsg(), u" motor hot"_s);
}

// The node's messages used to be read as rich text: an image from /dev/zero took all memory,
// one from a FIFO froze the program, a font tag drew what the sender liked, and a long text
// made the main window as wide as the text.
void tst_ExecCtrl::outsideTextsStayText_data()
{
    QTest::addColumn<QString>("text");
    // Static, because the directory and the FIFO in it must still exist when
    // outsideTextsStayText() runs, after this function has returned. It is removed at program
    // exit.
    static QTemporaryDir dir;
    const QString fifo = dir.filePath(u"pipe"_s);
    // The directory outlives a call, so a repeated call finds the FIFO already there, and mkfifo()
    // would then fail.
    if (!QFile::exists(fifo))
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("image from /dev/zero") << u" <img src=\"/dev/zero\">"_s;
    // Opening a FIFO for reading blocks until something opens it for writing. Nothing does here,
    // so a label that loaded the image would hang the test.
    QTest::newRow("image from a FIFO") << u" <img src=\"%1\">"_s.arg(fifo);
    QTest::newRow("font tag") << u" <font size=7 color=red>BIG</font>"_s;
    QTest::newRow("370 characters") << QString(370, u'x');
    // With its tags this text is 100 007 characters long, so the cut is measured on the raw text,
    // markup included.
    QTest::newRow("100 000 characters with a tag") << u"<b>"_s + QString(100000, u'y') + u"</b>"_s;
}

void tst_ExecCtrl::outsideTextsStayText()
{
    QFETCH(QString, text);
    ExecCtrl ctrl;
    // Taken while both messages are still empty, as the width that no text may change.
    const int widthBefore = ctrl.minimumSizeHint().width();
    ctrl.setErrMsg(text);
    ctrl.setErrRemoteMsg(text);
    // A text of at most MaxChars characters is expected whole, a longer one as its first MaxChars
    // characters with no ellipsis added to text().
    const QString kept = text.left(ElidingLabel::MaxChars);
    for (const char *name : {"ErrMsg", "ErrRemoteMsg"}) {
        auto *label = ctrl.findChild<QLabel *>(QLatin1String(name));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), kept);
        // The tooltip shows the same characters, whatever markup they look like.
        QTextDocument tip;
        // Reads the tooltip the way a rich-text tooltip is read. Unescaped, the font tag row would
        // come back as "BIG" alone; escaped, it comes back as the full tag text. The leading space
        // in some rows has to survive as well, though HTML normally collapses it.
        tip.setHtml(label->toolTip());
        QCOMPARE(tip.toPlainText(), kept);
    }
    QCOMPARE(ctrl.errRemoteMsg(), kept);
    QCOMPARE(ctrl.minimumSizeHint().width(), widthBefore);
    // Drawing it reads nothing and leaves the panel as wide as it was.
    QImage image(ctrl.minimumSizeHint(), QImage::Format_ARGB32);
    // render() paints the child labels before it returns, so anything done only while drawing,
    // such as loading an image, would happen here.
    ctrl.render(&image);
    QCOMPARE(ctrl.minimumSizeHint().width(), widthBefore);
}

QTEST_MAIN(tst_ExecCtrl)
#include "tst_execctrl.moc"
