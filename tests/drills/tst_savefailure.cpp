// Saving a schedule or a block file where the write fails: a full device, a folder that does
// not exist, a read-only folder, a disk that fills in the middle of the write. The old file
// must stay as it was, nothing may be left half-written, and the log must say why.

#include "drillsupport.h"

#include "mainwindow/body.h"
#include "schedule/scheduleline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The kind of failure a row provokes; it goes through the data table as an int and is cast back in
// the test. The two names ending in Existing put an old file at the target first, so those rows
// can also check its content.
enum Where { FullDevice, MissingFolder, ReadOnlyFolder, ReadOnlyFolderExisting, DiskFillsExisting };

const QByteArray oldContent = "the old file, which must survive\n";

// Permission bits do not hold root back, so the read-only rows cannot fail for it, while making a
// device node needs its rights. The test therefore branches on the effective user.
bool isRoot()
{
    return ::geteuid() == 0;
}

// Writes beyond `bytes` fail (EFBIG) while it lives, as on a disk that is full.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ would by default kill the process at the first write past the limit. Ignored, it
        // leaves write() to return EFBIG, which the save sees as an ordinary error. This has to
        // come before setrlimit.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered; the hard one stays, so the destructor can raise the
        // limit again without special rights.
        limit.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undone in reverse order: the limit goes first, so no write can meet it with the old signal
    // action back in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// A file that cannot be opened reads as empty, which never equals the non-empty oldContent, so a
// vanished old file fails the comparison too.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSaveFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedSaveKeepsOldFileAndSaysWhy_data();
    void failedSaveKeepsOldFileAndSaysWhy();

private:
    QTemporaryDir m_work;
    QByteArray m_key;
    // One Body serves all rows, so its log grows from row to row and each row compares against
    // what it read before its own save.
    Body *m_body = nullptr;
    int m_rows = 0;
};

void TestSaveFailure::initTestCase()
{
    // Capturing starts before the Body exists, so that messages from its construction are searched
    // for the key as well.
    Drill::startCapture();
    QVERIFY(m_work.isValid());
    m_key = Drill::randomKey();
    const QString keyFile = m_work.filePath(QStringLiteral("Belvin.key"));
    QVERIFY(Drill::writePrivateFile(keyFile, m_key + '\n'));
    QDir::setCurrent(m_work.path());
    // Port 1 of loopback: nothing listens, the client stays disconnected.
    QVERIFY(Drill::configure(m_work.path(), 1, keyFile));
    m_body = new Body;
    for (int i = 0; i < 3; ++i)
        m_body->newAtBottom();
    const QList<ScheduleLine *> &lines = m_body->schedule();
    for (int i = 0; i < lines.size(); ++i)
        lines.at(i)->setText(ScheduleLine::Field::HolderNo, QString::number(i + 1));
}

// The key is searched for in the log, the captured messages and the files under m_work, where the
// key file itself is the one exception. The log check needs m_body, so the delete comes after it.
void TestSaveFailure::cleanupTestCase()
{
    QVERIFY(!Drill::logText(*m_body).contains(QString::fromLatin1(m_key)));
    QVERIFY(!Drill::capturedMessages().contains(QString::fromLatin1(m_key)));
    QCOMPARE(Drill::filesContaining(m_work.path(), m_key,
                                    {m_work.filePath(QStringLiteral("Belvin.key"))}),
             QStringList());
    delete m_body;
    Drill::stopCapture();
    // Leaves m_work before its destructor removes the folder.
    QDir::setCurrent(QDir::tempPath());
    Drill::figure(QStringLiteral("failed saves"),
                  QStringLiteral("%1 failing saves (schedule and block file; full device, "
                                 "missing folder, %2disk full mid-write over an existing file): "
                                 "every old file intact, no partial file left, every failure "
                                 "logged with the file and the reason; no key in logs or files")
                      .arg(m_rows)
                      .arg(isRoot() ? QString()
                                    : QStringLiteral("read-only folder with and "
                                                     "without a file, ")));
}

void TestSaveFailure::failedSaveKeepsOldFileAndSaysWhy_data()
{
    QTest::addColumn<bool>("blockFile");
    QTest::addColumn<int>("where");
    for (bool blockFile : {false, true}) {
        const char *what = blockFile ? "block file" : "schedule";
        QTest::addRow("%s to a full device", what) << blockFile << int(FullDevice);
        QTest::addRow("%s into a missing folder", what) << blockFile << int(MissingFolder);
        QTest::addRow("%s into a read-only folder", what) << blockFile << int(ReadOnlyFolder);
        QTest::addRow("%s over a file in a read-only folder", what)
            << blockFile << int(ReadOnlyFolderExisting);
        QTest::addRow("%s over a file, disk full mid-write", what)
            << blockFile << int(DiskFillsExisting);
    }
}

void TestSaveFailure::failedSaveKeepsOldFileAndSaysWhy()
{
    QFETCH(bool, blockFile);
    QFETCH(int, where);

    // A fresh folder for each row, so the before and after listings show just what this save did.
    QTemporaryDir dir(m_work.filePath(QStringLiteral("row-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString name = blockFile ? QStringLiteral("blocks.prm") : QStringLiteral("schedule.csv");
    QString target = dir.filePath(name);
    bool existing = false;
    switch (Where(where)) {
    case FullDevice:
        // As root, a device node of our own: a save that replaced it must not take the
        // system's /dev/full with it. Without root /dev/full itself cannot be replaced.
        if (isRoot()) {
            if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
                QSKIP("no device node can be made here");
        } else {
            target = blockFile ? QStringLiteral("/dev/full.prm") : QStringLiteral("/dev/full");
        }
        break;
    case MissingFolder:
        target = dir.filePath(QStringLiteral("no-such-folder/") + name);
        break;
    case ReadOnlyFolder:
    case ReadOnlyFolderExisting:
        if (isRoot())
            QSKIP("root writes into read-only folders");
        existing = where == ReadOnlyFolderExisting;
        if (existing)
            QVERIFY(Drill::writePrivateFile(target, oldContent));
        // The old file went in first, because once the folder loses its write bit nothing can be
        // created there. Read and execute stay, so the folder can still be listed and entered.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    case DiskFillsExisting:
        existing = true;
        QVERIFY(Drill::writePrivateFile(target, oldContent));
        break;
    }
    // QDir::System is needed for the device node made for root, which a plain listing leaves out.
    // The listing is taken after the set-up, so the old file or node counts as already there.
    const QStringList entriesBefore =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    const QString logBefore = Drill::logText(*m_body);
    const QString shownBefore =
        m_body->findChild<QLineEdit *>(QStringLiteral("ScheduleFile"))->text();

    {
        // The enclosing block ends the size limit before the checks, whose own output must not run
        // into 64 bytes.
        std::unique_ptr<FileSizeLimit> limit;
        if (where == DiskFillsExisting) {
            // Less than the new content, more than nothing: the write fails half-way.
            limit = std::make_unique<FileSizeLimit>(64);
            QVERIFY(limit->ok());
        }
        if (blockFile) {
            QVERIFY(!m_body->schedule().first()->saveBlockFile(target));
        } else {
            m_body->saveSchedule();
            m_body->scheduleFileSelected(target);
            m_body->scheduleFileDialog()->hide();
        }
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ++m_rows;

    if (where == FullDevice) {
        // Without root the block file's name is /dev/full with the suffix added.
        const QFileInfo device(isRoot() ? target : QStringLiteral("/dev/full"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/full.prm")));
        // A save that renames a finished temporary file over its target would leave a regular file
        // in place of the device.
        QVERIFY2(device.exists() && !device.isFile(), "the device was replaced by a file");
    }
    if (existing)
        QCOMPARE(contentOf(target), oldContent);
    // Compares names, so a leftover temporary file shows up here; changed content of an old file
    // is caught by the check above.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             entriesBefore);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no-such-folder"))));

    // Keeps just what this save added, relying on the log only growing.
    const QString logged = Drill::logText(*m_body).mid(logBefore.size());
    QVERIFY2(logged.contains(target), qPrintable(logged));
    // The reason follows the file name: "... <file> ...: <why>".
    QVERIFY2(logged.contains(QRegularExpression(QRegularExpression::escape(target) +
                                                QStringLiteral("[^\\n]*: \\S"))),
             qPrintable(logged));
    QVERIFY2(!logged.contains(QStringLiteral("Schedule saved")), qPrintable(logged));
    // A failed save must not take over the new name: the field still shows the file from before.
    QCOMPARE(m_body->findChild<QLineEdit *>(QStringLiteral("ScheduleFile"))->text(), shownBefore);
}

DRILL_MAIN(TestSaveFailure)
#include "tst_savefailure.moc"
