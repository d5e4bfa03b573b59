#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Key -> first place the code reads it ("src/mainwindow/body.cpp:363").
QMap<QString, QString> keysReadByCode()
{
    // config.value("KEY"...), cfg.hasKey(QStringLiteral("-e")), ... and the option-table builders
    // that take the key as their last argument.
    static const QRegularExpression direct(
        uR"re(\b(?:config|cfg)\s*(?:\.|->)\s*(?:value|values|optionValue|hasKey)\s*\(\s*(?:QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*|u)?"([^"]+)")re"_s);
    static const QRegularExpression builder(
        uR"re(\bbuild(?:Choices|MeasModes|Ranges)\s*\([^;]*?(?:QStringLiteral\s*\(\s*|u)?"([^"]+)")re"_s);
    // A file that reads a key held in a variable passes the keys through a helper of its own:
    // there every KEY_LIKE_THIS literal counts.
    static const QRegularExpression indirect(
        uR"re(\b(?:config|cfg)\s*(?:\.|->)\s*(?:value|values|optionValue|hasKey)\s*\(\s*(?!(?:QStringLiteral|QLatin1String)\s*\(\s*"|u?"))re"_s);
    static const QRegularExpression keyLike(uR"re("([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)")re"_s);

    QMap<QString, QString> keys;
    const QString root = QStringLiteral(TOLVANE_SOURCE_DIR);
    QDirIterator it(root + u"/src"_s, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        QList<const QRegularExpression *> patterns{&direct, &builder};
        if (indirect.match(text).hasMatch())
            patterns << &keyLike;
        for (const QRegularExpression *re : std::as_const(patterns)) {
            for (auto m = re->globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString key = match.captured(1);
                if (keys.contains(key))
                    continue;
                const int line = int(text.left(match.capturedStart()).count(u'\n')) + 1;
                keys.insert(key, path.mid(root.size() + 1) + u':' + QString::number(line));
            }
        }
    }
    return keys;
}

QString document()
{
    QFile file(QStringLiteral(TOLVANE_SOURCE_DIR "/docs/configuration.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestConfigKeys : public QObject
{
    Q_OBJECT

private slots:
    void scannerFindsKnownKeys();
    void keyDocumented_data();
    void keyDocumented();
};

// Guards the scan itself: a change of coding style must not make every key vanish unnoticed.
void TestConfigKeys::scannerFindsKnownKeys()
{
    const QMap<QString, QString> keys = keysReadByCode();
    for (const char *known :
         {"-c", "-e", "ORVEL_IP", "Crystal", "DARK", "HOCMode", "DefaultMonoMode"})
        QVERIFY2(keys.contains(QLatin1String(known)), known);
}

void TestConfigKeys::keyDocumented_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("where");
    const QMap<QString, QString> keys = keysReadByCode();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

void TestConfigKeys::keyDocumented()
{
    QFETCH(QString, key);
    QFETCH(QString, where);
    static const QString doc = document();
    QVERIFY2(!doc.isEmpty(), "docs/configuration.md is missing");
    // Written as code, exactly as the program spells it.
    QVERIFY2(doc.contains(u'`' + key + u'`'), qPrintable(u"`"_s + key + u"` (read at "_s + where +
                                                         u") is not in docs/configuration.md"_s));
}

QTEST_GUILESS_MAIN(TestConfigKeys)
#include "tst_configkeys.moc"
