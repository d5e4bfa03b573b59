/*
 * Runs brokenDocLinks() over the real source tree, where it must find nothing broken, and over
 * small trees made for each row, where the expected reports are known. The second part guards the
 * first: a checker that overlooked links would also report nothing. Each row becomes docs/page.md
 * in a fresh temporary folder next to a few existing targets.
 */
#include "doclinks.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The README and the documents point at files that exist. The installed tree is checked by
// tst_install.
class TestDocLinks : public QObject
{
    Q_OBJECT

private slots:
    void sourceTreeLinksResolve();
    void brokenLinksAreFound_data();
    void brokenLinksAreFound();
};

void TestDocLinks::sourceTreeLinksResolve()
{
    QStringList checked;
    const QStringList broken = brokenDocLinks(QStringLiteral(TOLVANE_SOURCE_DIR), &checked);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    // The README's own links at least: an empty list would mean the reader found nothing.
    QVERIFY2(checked.filter(u"README.md: docs/"_s).size() >= 5, qPrintable(checked.join(u'\n')));
}

// The checker itself: what it must report and what it must leave alone.
void TestDocLinks::brokenLinksAreFound_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QStringList>("broken");

    QTest::newRow("existing document and picture")
        << u"[a](other.md) ![p](pics/p.png) [b](other.md#section)"_s << QStringList();
    // A report names the page relative to the root, then the target as it is written in the link.
    QTest::newRow("missing document")
        << u"see [a](missing.md)."_s << QStringList{u"docs/page.md: missing.md"_s};
    QTest::newRow("missing picture, text over two lines")
        << u"![a\nb](pics/none.png)"_s << QStringList{u"docs/page.md: pics/none.png"_s};
    // The fixture does create docs/pics, so mere existence is not enough for a target.
    QTest::newRow("a folder is not a file")
        << u"[d](pics)"_s << QStringList{u"docs/page.md: pics"_s};
    QTest::newRow("web, mail and anchors are not followed")
        << u"[w](https://example.org/x.md) [m](mailto:a@b) [s](#top)"_s << QStringList();
    QTest::newRow("code is not a link")
        << u"`[a](nothing.md)`\n```\n[b](nothing.md)\n```\n"_s << QStringList();
    QTest::newRow("escaped blank in a name") << u"[s](with%20blank.md)"_s << QStringList();
}

void TestDocLinks::brokenLinksAreFound()
{
    QFETCH(QString, markdown);
    QFETCH(QStringList, broken);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(u"docs/pics"_s));
    // Only these targets exist beside the page. The name with a real blank is what with%20blank.md
    // must resolve to once it is decoded.
    for (const QString &name :
         {u"docs/other.md"_s, u"docs/pics/p.png"_s, u"docs/with blank.md"_s}) {
        QFile f(root.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
    QFile page(root.filePath(u"docs/page.md"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(markdown.toUtf8());
    // Closing writes the buffered text out; the checker opens the page by its path and could
    // otherwise read it empty.
    page.close();

    QCOMPARE(brokenDocLinks(root.path()), broken);
}

QTEST_GUILESS_MAIN(TestDocLinks)
#include "tst_doclinks.moc"
