#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

const QString catalogueFile = QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/tolvane_ja_JP.ts");
// Only the texts that count with %n, in their English singular and plural.
const QString pluralsFile = QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/tolvane_en.ts");

struct Entry
{
    QString context;
    QString source;
    QString comment;          // disambiguation
    QStringList translations; // one per numerus form, else one
    QString type;             // "", "unfinished", "obsolete", "vanished"
};

struct Catalogue
{
    QString language;
    QList<Entry> entries;
    QString error;
};

Catalogue readCatalogue(const QString &path)
{
    Catalogue cat;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cat.error = path + u": "_s + file.errorString();
        return cat;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"TS") {
            cat.language = xml.attributes().value(u"language"_s).toString();
        } else if (name == u"context") {
            context.clear();
        } else if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            entry = Entry{context, {}, {}, {}, {}};
        } else if (name == u"source") {
            entry.source = xml.readElementText();
        } else if (name == u"comment") {
            entry.comment = xml.readElementText();
        } else if (name == u"translation") {
            entry.type = xml.attributes().value(u"type"_s).toString();
            // Either plain text or <numerusform> children.
            QStringList forms;
            QString text;
            while (!(xml.isEndElement() && xml.name() == u"translation") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == u"numerusform")
                    forms << xml.readElementText();
            }
            entry.translations =
                forms.isEmpty() ? QStringList{text.trimmed().isEmpty() ? QString() : text} : forms;
            cat.entries << entry;
        }
    }
    if (xml.hasError())
        cat.error = path + u": "_s + xml.errorString();
    return cat;
}

QString describe(const Entry &e)
{
    return e.context + u": \""_s + e.source.left(60) + u'"';
}

// Everything the check must reject, one line per entry.
QStringList problems(const Catalogue &cat)
{
    QStringList out;
    for (const Entry &e : cat.entries) {
        if (e.type == u"unfinished")
            out << u"unfinished "_s + describe(e);
        else if (e.type == u"obsolete" || e.type == u"vanished")
            out << e.type + u' ' + describe(e);
        else if (e.translations.contains(QString()))
            out << u"empty "_s + describe(e);
    }
    return out;
}

QSet<QString> placeholders(const QString &text)
{
    // %n is the count of a text translated with a number (one per plural form).
    static const QRegularExpression re(u"%L?(\\d{1,2}|n)"_s);
    QSet<QString> found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyEntryTranslated_data();
    void everyEntryTranslated();
    void catalogueCurrentWithSources_data();
    void catalogueCurrentWithSources();
    void placeholdersKept_data();
    void placeholdersKept();
    void formatTextsUntranslated_data();
    void formatTextsUntranslated();

private:
    Catalogue m_cat;
};

void TestCatalogue::initTestCase()
{
    m_cat = readCatalogue(catalogueFile);
    QVERIFY2(m_cat.error.isEmpty(), qPrintable(m_cat.error));
    QCOMPARE(m_cat.language, u"ja_JP"_s);
    QVERIFY(!m_cat.entries.isEmpty());
}

void TestCatalogue::everyEntryTranslated_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Japanese") << catalogueFile;
    QTest::newRow("English plurals") << pluralsFile;
}

void TestCatalogue::everyEntryTranslated()
{
    QFETCH(QString, file);
    const Catalogue cat = readCatalogue(file);
    QVERIFY2(cat.error.isEmpty(), qPrintable(cat.error));
    QVERIFY(!cat.entries.isEmpty());
    const QStringList bad = problems(cat);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));
}

void TestCatalogue::catalogueCurrentWithSources_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("extraArgs");
    QTest::newRow("Japanese") << catalogueFile << QStringList();
    // The English file holds the plural texts only; a new %n text must arrive there too.
    QTest::newRow("English plurals")
        << pluralsFile << QStringList{u"-pluralonly"_s, u"-target-language"_s, u"en"_s};
}

// lupdate over today's sources, onto a copy: a text added to the code without a translation
// comes back unfinished, a text gone from the code would linger in the committed file.
void TestCatalogue::catalogueCurrentWithSources()
{
    QFETCH(QString, file);
    QFETCH(QStringList, extraArgs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QFileInfo(file).fileName());
    QVERIFY(QFile::copy(file, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QStringList args = QString::fromUtf8(TOLVANE_LUPDATE_ARGS).split(u'|', Qt::SkipEmptyParts);
    args.removeAll(u"-no-obsolete"_s); // keep what vanished from the code, to name it
    if (const qsizetype at = args.indexOf(u"-target-language"_s); at >= 0 && !extraArgs.isEmpty())
        args.remove(at, 2); // the row names its own
    args << extraArgs << QString::fromUtf8(TOLVANE_TS_SOURCES).split(u'|', Qt::SkipEmptyParts)
         << u"-ts"_s << copy;
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(TOLVANE_LUPDATE), args);
    QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

    const Catalogue updated = readCatalogue(copy);
    QVERIFY2(updated.error.isEmpty(), qPrintable(updated.error));
    const QStringList bad = problems(updated);
    QVERIFY2(bad.isEmpty(),
             qPrintable(u"run the lupdate target and translate:\n"_s + bad.join(u'\n')));
}

void TestCatalogue::placeholdersKept_data()
{
    everyEntryTranslated_data();
}

// A translation that loses %2 makes arg() put the value in the wrong place or nowhere; one that
// loses %n shows no count.
void TestCatalogue::placeholdersKept()
{
    QFETCH(QString, file);
    const Catalogue cat = readCatalogue(file);
    QVERIFY2(cat.error.isEmpty(), qPrintable(cat.error));
    QStringList bad;
    for (const Entry &e : std::as_const(cat.entries)) {
        for (const QString &t : e.translations) {
            if (!t.isEmpty() && placeholders(t) != placeholders(e.source))
                bad << describe(e) + u" -> "_s + t;
        }
    }
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));
}

// Texts a schedule file or the node reads back must not change with the language. They ought
// not to be translatable at all; where one still is, it must translate to itself.
void TestCatalogue::formatTextsUntranslated_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t :
         {"-",        "eV",    "keV",       "A",    "deg",    "Quick",  "Step", "Trans", "Fluo",
          "standard", "file",  "user",      "XAFS", "XANES",  "EXAFS",  "Y",    "N",     "Si111",
          "Si311",    "Si511", "localhost", "6057", "Belvin", "Kandor", "Ok:",  "Er:"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestCatalogue::formatTextsUntranslated()
{
    QFETCH(QString, text);
    for (const Entry &e : std::as_const(m_cat.entries)) {
        if (e.source != text)
            continue;
        for (const QString &t : e.translations)
            QVERIFY2(t == text, qPrintable(describe(e) + u" -> "_s + t));
    }
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
