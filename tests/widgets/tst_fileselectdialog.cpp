/*
 * Checks the defaults of FileSelectDialog and how setDialogDirectory turns a typed path into the
 * directory a dialog shows. initTestCase points HOME at a temporary directory first, and the later
 * expectations are built from QDir::homePath(), so they don't depend on the user's real home.
 */
#include "widgets/fileselectdialog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_FileSelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A home of our own, so that directories under it exist and the result is known.
        QVERIFY(m_home.isValid());
        QVERIFY(m_relative.isValid());
        QVERIFY(QDir(m_home.path()).mkpath(u"data"_s));
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // Stops the run here if the override did not take effect, since the other tests compare
        // against this path.
        QCOMPARE(QDir::homePath(), QDir(m_home.path()).canonicalPath());
    }

    void defaults();
    void directory_data();
    void directory();
    void nullDialogIsIgnored();

private:
    QTemporaryDir m_home;
    // The template has no leading path, which is what puts it there; the X's become random
    // characters.
    QTemporaryDir m_relative{u"reldir-XXXXXX"_s}; // under the working directory
};

void tst_FileSelectDialog::defaults()
{
    FileSelectDialog dialog;
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog.nameFilters(), QStringList{u"any (*, *.*)"_s});
    QCOMPARE(dialog.directory().absolutePath(), QDir::homePath());
}

void tst_FileSelectDialog::directory_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("expected");

    const QString home = QDir::homePath();
    QTest::newRow("empty is home") << QString() << home;
    QTest::newRow("tilde is home") << u"~"_s << home;
    QTest::newRow("tilde prefix") << u"~/data"_s << home + u"/data"_s;
    QTest::newRow("absolute unchanged") << u"/tmp"_s << u"/tmp"_s;
    // Made relative here whichever form path() returns, so the row really passes a relative path.
    const QString rel = QDir::current().relativeFilePath(m_relative.path());
    // The dialog is asked for its absolutePath(), so the expected value has to be absolute even
    // though the input is not.
    QTest::newRow("relative unchanged") << rel << QDir::current().absoluteFilePath(rel);
    QTest::newRow("absolute into home") << home + u"/data"_s << home + u"/data"_s;
}

void tst_FileSelectDialog::directory()
{
    QFETCH(QString, dir);
    QFETCH(QString, expected);
    // A plain QFileDialog shows that the function does not depend on FileSelectDialog.
    QFileDialog dialog;
    setDialogDirectory(&dialog, dir);
    QCOMPARE(dialog.directory().absolutePath(), expected);
}

void tst_FileSelectDialog::nullDialogIsIgnored()
{
    // Nothing to compare: the test passes if the call returns without crashing.
    setDialogDirectory(nullptr, u"~"_s);
}

QTEST_MAIN(tst_FileSelectDialog)
#include "tst_fileselectdialog.moc"
