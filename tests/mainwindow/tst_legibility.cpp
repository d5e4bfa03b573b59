#include "core/configfile.h"
#include "core/optiontables.h"
#include "mainwindow/body.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scheduleedit.h"
#include "widgets/linepalette.h"

#include "testfixtures.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Drawn
{
    QColor background; // the colour most of the widget's area shows
    QColor text;       // of all its pixels, the one that stands out most from that
    double contrast = 0;
};

// Measured in the picture, not taken from the palette: what the style really paints.
Drawn drawnIn(const QImage &image, const QRect &rect)
{
    Drawn d;
    const QRect r = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            d.background = QColor(it.key());
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrastRatio(QColor(it.key()), d.background);
        if (c > d.contrast) {
            d.contrast = c;
            d.text = QColor(it.key());
        }
    }
    return d;
}

QString shownText(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->text();
    return QString();
}

// The text of a field or button lies inside its frame, which is drawn in a colour of its own.
int frameInset(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) ? 0 : 4;
}

QString describe(const QColor &c)
{
    return u"rgb(%1, %2, %3)"_s.arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class tst_Legibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contrastRatio_data();
    void contrastRatio();
    void lineTextsReadOnEveryLineColour_data();
    void lineTextsReadOnEveryLineColour();
    void nodeFieldsShowWholeValues_data();
    void nodeFieldsShowWholeValues();
    void labelsAndButtonsFitTheirTexts_data();
    void labelsAndButtonsFitTheirTexts();
    void columnsLineUpAcrossLines();
    void cutFreeTextShowsItsStartAndTooltip();

private:
    void setLanguage(const QString &language);
    ScheduleEdit *shownUserStepLine(int blocks);

    QTemporaryDir m_dir;
    std::unique_ptr<Body> m_body;
    QTranslator m_translator;
};

void tst_Legibility::setLanguage(const QString &language)
{
    QCoreApplication::removeTranslator(&m_translator);
    if (language == u"ja"_s) {
        QVERIFY(m_translator.load(u":/tolvane_ja_JP"_s));
        QVERIFY(QCoreApplication::installTranslator(&m_translator));
        QCOMPARE(QCoreApplication::translate("ScheduleEdit", "Blocks"), u"ブロック数"_s);
    }
}

// A line with user-defined blocks, the block area enabled, in the main window.
ScheduleEdit *tst_Legibility::shownUserStepLine(int blocks)
{
    m_body = std::make_unique<Body>();
    m_body->resize(1316, 859);
    m_body->show();
    if (!QTest::qWaitForWindowExposed(m_body.get()))
        return nullptr;
    m_body->newAtBottom();
    ScheduleEdit *line = m_body->editorOf(m_body->schedule().first());
    line->findChild<QComboBox *>(u"ScanType"_s)->setCurrentIndex(1);
    line->findChild<QComboBox *>(u"BlockDefType"_s)->setCurrentIndex(2);
    line->findChild<QSpinBox *>(u"Blocks"_s)->setValue(blocks);
    return line;
}

void tst_Legibility::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(testsupport::loadElementTable());
}

void tst_Legibility::init()
{
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    QFile cfg(m_dir.filePath(u"window.cfg"_s));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    cfg.write(u"CONNECT_TO_ORVEL 0\nCSV_FILE_LOCATION \"%1\"\n"_s.arg(m_dir.path()).toUtf8());
    cfg.close();
    QVERIFY(config.readFile(cfg.fileName()));
    buildOptionTables(config);
}

void tst_Legibility::cleanup()
{
    m_body.reset();
}

void tst_Legibility::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    QTest::newRow("same colour") << QColor(176, 192, 192) << QColor(176, 192, 192) << 1.0;
    // WCAG's own example pair: #767676 is the lightest grey that passes AA on white.
    QTest::newRow("AA grey on white") << QColor(0x76, 0x76, 0x76) << QColor(255, 255, 255) << 4.54;
    QTest::newRow("order does not matter")
        << QColor(255, 255, 255) << QColor(0x76, 0x76, 0x76) << 4.54;
}

void tst_Legibility::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(::contrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(::contrastRatio(a, b))));
}

void tst_Legibility::lineTextsReadOnEveryLineColour_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("not run") << u"idle"_s;
    QTest::newRow("running") << u"running"_s;
    QTest::newRow("finished") << u"finished"_s;
    QTest::newRow("failed") << u"failed"_s;
}

// Every text of a line, in its enabled and its disabled fields (a new line disables the
// user-block frame and, as a quick scan, the measurement mode), as painted.
void tst_Legibility::lineTextsReadOnEveryLineColour()
{
    QFETCH(QString, state);
    m_body = std::make_unique<Body>();
    m_body->resize(1316, 859);
    m_body->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_body.get()));
    m_body->newAtBottom();
    ScheduleEdit *line = m_body->editorOf(m_body->schedule().first());
    if (state != u"idle") {
        m_body->noticedExecuting(0);
        if (state != u"running")
            m_body->noticedExecFinished(state == u"finished");
    }
    QApplication::processEvents();
    // The list takes the new line's width once its layout has run.
    QTRY_VERIFY(line->width() >= line->minimumSizeHint().width());

    const QImage image = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!image.isNull());
    int checked = 0;
    int disabled = 0;
    for (QWidget *w : line->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(line) || shownText(w).trimmed().isEmpty() || w->width() < 8)
            continue;
        if (qobject_cast<QLabel *>(w->parentWidget()) || w->inherits("QComboBoxPrivateContainer"))
            continue;
        const int inset = frameInset(w);
        const QRect r(w->mapTo(line, QPoint(inset, inset)),
                      w->size() - QSize(2 * inset, 2 * inset));
        const Drawn d = drawnIn(image, r);
        ++checked;
        if (!w->isEnabled())
            ++disabled;
        QVERIFY2(
            d.contrast >= 4.5,
            qPrintable(u"%1 \"%2\" (%3): %4 on %5, contrast %6"_s.arg(
                w->objectName(), shownText(w), w->isEnabled() ? u"enabled"_s : u"disabled"_s,
                describe(d.text), describe(d.background), QString::number(d.contrast, 'f', 2))));
    }
    // The disabled texts named by operators: "Blocks", "Unit", "Start Pos." and their values.
    QVERIFY2(checked > 40 && disabled > 8,
             qPrintable(u"%1 texts, %2 disabled"_s.arg(checked).arg(disabled)));
}

void tst_Legibility::nodeFieldsShowWholeValues_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("unit");
    const char *const units[] = {"eV", "keV", "A", "deg"};
    for (const QString &language : {u"en"_s, u"ja"_s}) {
        for (int unit = 0; unit < 4; ++unit)
            QTest::addRow("%s, %s", qPrintable(language), units[unit]) << language << unit;
    }
}

// The widest text a node field shows in each unit, in every field of every node: nothing is
// scrolled out of sight (a field too narrow shows its end when the cursor is there).
void tst_Legibility::nodeFieldsShowWholeValues()
{
    QFETCH(QString, language);
    QFETCH(int, unit);
    setLanguage(language);
    ScheduleEdit *line = shownUserStepLine(4);
    QVERIFY(line);
    line->findChild<QComboBox *>(u"BlockUnit"_s)->setCurrentIndex(unit);
    QTRY_VERIFY(line->width() >= line->minimumSizeHint().width());

    OneBlocks *set = line->currentBlocks();
    int fields = 0;
    for (int i = 0; i <= 4; ++i) {
        for (QLineEdit *e : set->row(i)->findChildren<QLineEdit *>()) {
            for (const QString &text : OneBlock::widestTexts(unit)) {
                e->setText(text);
                e->setCursorPosition(0);
                const QImage start = e->grab().toImage();
                e->setCursorPosition(int(text.size()));
                const QImage end = e->grab().toImage();
                QVERIFY2(start == end,
                         qPrintable(u"%1 of node %2 (%3 px) cuts \"%4\""_s.arg(e->objectName())
                                        .arg(i)
                                        .arg(e->width())
                                        .arg(text)));
            }
            ++fields;
        }
    }
    QCOMPARE(fields, 15);
    setLanguage(u"en"_s);
}

void tst_Legibility::labelsAndButtonsFitTheirTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << u"en"_s;
    QTest::newRow("Japanese") << u"ja"_s;
}

// No label or button of a line is narrower than its text (Japanese texts are wider than the
// English ones the columns were drawn for).
void tst_Legibility::labelsAndButtonsFitTheirTexts()
{
    QFETCH(QString, language);
    setLanguage(language);
    ScheduleEdit *line = shownUserStepLine(4);
    QVERIFY(line);
    QTRY_VERIFY(line->width() >= line->minimumSizeHint().width());
    for (QLabel *label : line->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(line) || label->text().isEmpty())
            continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(label->contentsRect().width() >= needed,
                 qPrintable(u"%1 \"%2\": %3 px for %4"_s.arg(label->objectName(), label->text())
                                .arg(label->contentsRect().width())
                                .arg(needed)));
    }
    for (QAbstractButton *button : line->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(line) || button->text().isEmpty())
            continue;
        const int needed = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(button->width() >= needed + 4,
                 qPrintable(u"%1 \"%2\": %3 px for %4"_s.arg(button->objectName(), button->text())
                                .arg(button->width())
                                .arg(needed)));
    }
    setLanguage(u"en"_s);
}

// A quick line (one block) and a step line of ten blocks: the same column starts at the same
// place in both.
void tst_Legibility::columnsLineUpAcrossLines()
{
    ScheduleEdit *wide = shownUserStepLine(10);
    QVERIFY(wide);
    m_body->newAtBottom();
    ScheduleEdit *quick = m_body->editorOf(m_body->schedule().last());
    QTRY_VERIFY(wide->width() >= wide->minimumSizeHint().width());
    for (const char *name : {"T06", "T07", "T13", "MeasTimes", "BlockDefType", "StdBlockType"}) {
        auto *a = wide->findChild<QWidget *>(QLatin1String(name));
        auto *b = quick->findChild<QWidget *>(QLatin1String(name));
        QVERIFY(a && b);
        QCOMPARE(a->mapTo(wide, QPoint(0, 0)).x(), b->mapTo(quick, QPoint(0, 0)).x());
        QCOMPARE(a->width(), b->width());
    }
}

void tst_Legibility::cutFreeTextShowsItsStartAndTooltip()
{
    ScheduleEdit *line = shownUserStepLine(1);
    QVERIFY(line);
    auto *comment = line->findChild<QLineEdit *>(u"Comment"_s);
    auto *sample = line->findChild<QLineEdit *>(u"SampleId"_s);
    const QString sampleHelp = sample->toolTip();
    QVERIFY(!sampleHelp.isEmpty());

    const QString longText = u"CuO 5 wt% in BN, pressed pellet 10 mm, second batch <B>"_s;
    comment->setText(longText);
    sample->setText(longText);
    QCOMPARE(comment->cursorPosition(), 0); // the start in view, not the end
    QVERIFY2(comment->toolTip().contains(u"second batch &lt;B&gt;"_s),
             qPrintable(comment->toolTip()));
    QVERIFY(sample->toolTip().contains(u"pressed pellet"_s));

    sample->setText(u"S1"_s);
    QCOMPARE(sample->toolTip(), sampleHelp); // its own help is back once the text fits
    comment->setText(u"short"_s);
    QCOMPARE(comment->toolTip(), QString());

    // Focused by the program (as by a search), typing goes on at the end.
    m_body->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_body.get()));
    comment->setFocus();
    QTest::keyClicks(comment, u"-2"_s);
    QCOMPARE(comment->text(), u"short-2"_s);
}

QTEST_MAIN(tst_Legibility)
#include "tst_legibility.moc"
