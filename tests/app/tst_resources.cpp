#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void elementTableIsCompiledIn();
};

void TestResources::elementTableIsCompiledIn()
{
    QFile compiled(u":/XrayDataBase2.txt"_s);
    QVERIFY2(compiled.open(QIODevice::ReadOnly), qPrintable(compiled.errorString()));
    QFile committed(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt"_L1);
    QVERIFY(committed.open(QIODevice::ReadOnly));
    QCOMPARE(compiled.readAll(), committed.readAll());
    // The name the loader is given: without the slash it is the same resource.
    QVERIFY(QFile::exists(u":XrayDataBase2.txt"_s));
}

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
