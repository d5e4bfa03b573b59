#include "core/numbertext.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <random>

using namespace Qt::StringLiterals;

// The fast paths must give what Qt gives, bit for bit: schedule files, journals and block
// files carry these texts.
class TstNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsQt_data();
    void readsAsQt();
    void writesAsQt_data();
    void writesAsQt();
    void randomTextsReadAsQt();
    void randomValuesWriteAsQt();
};

namespace {
// Comparing with == would take -0 for 0 and find nan unequal to itself.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

void TstNumberText::readsAsQt_data()
{
    QTest::addColumn<QString>("text");
    const char *const rows[] = {
        "0", "-0", "00012", "6.5", "0.300107", "-300", "1.", ".5", "-.5", "1e5", "1E5", "1e+05",
        "2.5e-3", "1e0005", "4665", "123456789012345678901234567890",
        // Qt's part: blanks, signs, words, ranges, half a number.
        " 1", "1 ", "+1", "inf", "-inf", "nan", "", "-", ".", "e5", "1e", "1e+", "1,5", "1..2",
        "0x10", "1e400", "-1e400", "1e-400", "4e-320", "2.2250738585072014e-308",
        "1.7976931348623157e308", "1.7976931348623159e308", "１２"};
    // Each text is its own row name, except the empty one, which needs a readable tag.
    for (const char *row : rows)
        QTest::newRow(*row ? row : "empty") << QString::fromUtf8(row);
}

void TstNumberText::readsAsQt()
{
    QFETCH(QString, text);
    bool qtOk = false;
    bool ok = !qtOk;
    const double qt = text.toDouble(&qtOk);
    const double v = NumberText::toDouble(text, &ok);
    QCOMPARE(ok, qtOk);
    // Seventeen significant digits tell any two finite doubles apart, so a difference in the last
    // bit shows in the message.
    QVERIFY2(sameBits(v, qt), qPrintable(u"%1 vs %2"_s.arg(v, 0, 'g', 17).arg(qt, 0, 'g', 17)));
    QVERIFY(sameBits(NumberText::toDouble(text), qt));
}

void TstNumberText::writesAsQt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("precision");
    // Exact ties at the last digit, which Qt rounds away from zero, and their neighbours.
    QTest::newRow("tie up") << 902.8125 << 6;
    // Six digits of 11138.25 end just before the 5: away from zero gives -11138.3, rounding to
    // even would give -11138.2.
    QTest::newRow("tie negative") << -11138.25 << 6;
    QTest::newRow("tie to integer") << 208596.5 << 6;
    QTest::newRow("tie large") << 9034625000.0 << 6;
    // Rounds up to 1000000, which has seven digits before the point and so turns into 1e+06.
    QTest::newRow("tie carries into the exponent") << 999999.5 << 6;
    QTest::newRow("below tie") << std::nextafter(902.8125, 0.0) << 6;
    QTest::newRow("above tie") << std::nextafter(902.8125, 1e9) << 6;
    QTest::newRow("delta") << 0.3001071080817573 << 6;
    QTest::newRow("small") << 1.5e-7 << 6;
    // Gives 123457. With six digits the exponent form begins at 1e+06.
    QTest::newRow("exponent boundary") << 123456.7 << 6;
    QTest::newRow("zero") << 0.0 << 6;
    QTest::newRow("negative zero") << -0.0 << 6;
    QTest::newRow("infinite") << HUGE_VAL << 6;
    QTest::newRow("not a number") << std::nan("") << 6;
    QTest::newRow("subnormal") << 4e-320 << 6;
    QTest::newRow("largest") << 1.7976931348623157e308 << 6;
    QTest::newRow("precision 3 tie") << 1.125 << 3;
    QTest::newRow("precision 17") << 0.1 << 17;
    QTest::newRow("precision 15") << 2.0 / 3 << 15;
}

void TstNumberText::writesAsQt()
{
    QFETCH(double, x);
    QFETCH(int, precision);
    QCOMPARE(NumberText::number(x, precision), QString::number(x, 'g', precision));
}

void TstNumberText::randomTextsReadAsQt()
{
    std::mt19937_64 rng(20261231);
    // The digits stand twice, 20 of 26 characters, so that more of the texts are numbers. The
    // modulo below leaves out the terminating null.
    const char alphabet[] = "0123456789.-+eE 0123456789";
    for (int k = 0; k < 200000; ++k) {
        QString text;
        const int length = 1 + int(rng() % 14);
        for (int j = 0; j < length; ++j)
            text += QLatin1Char(alphabet[rng() % (sizeof alphabet - 1)]);
        bool qtOk = false;
        bool ok = false;
        const double qt = text.toDouble(&qtOk);
        const double v = NumberText::toDouble(text, &ok);
        if (ok != qtOk || !sameBits(v, qt))
            QFAIL(qPrintable(text));
    }
}

void TstNumberText::randomValuesWriteAsQt()
{
    std::mt19937_64 rng(31122026);
    // The standard fixes the output of mt19937_64 but not the method of this distribution, so the
    // values may differ between standard libraries.
    std::uniform_real_distribution<double> decades(-20, 20);
    for (int k = 0; k < 200000; ++k) {
        double x = 0;
        switch (k % 4) {
        case 0: // any magnitude
            x = std::pow(10.0, decades(rng)) * (rng() % 2 ? 1 : -1);
            break;
        case 1: // quotients of integers, as widths over points are: many exact ties
            // A divisor of 16, for example, can give 14445 / 16 = 902.8125, an exact tie at six
            // digits.
            x = double(int64_t(rng() % 2000000) - 1000000) / double(1 + rng() % 1000);
            break;
        // Reaches subnormals, infinities and nan as well.
        case 2: { // any bit pattern
            const uint64_t bits = rng();
            std::memcpy(&x, &bits, sizeof x);
            break;
        }
        default: // seven digits ending in 5, scaled
            // The integers run from 1000005 to 9999995, so at six digits the one dropped is a 5.
            // Scaling by a power of ten may round, which leaves values on a tie or right beside
            // it.
            x = double(int64_t(rng() % 900000) * 10 + 1000005) *
                std::pow(10.0, int(rng() % 30) - 15) * (rng() % 2 ? 1 : -1);
            break;
        }
        for (int precision : {6, 3, 10}) {
            const QString qt = QString::number(x, 'g', precision);
            if (NumberText::number(x, precision) != qt)
                QFAIL(
                    qPrintable(u"%1 precision %2: %3"_s.arg(x, 0, 'g', 17).arg(precision).arg(qt)));
        }
    }
}

QTEST_GUILESS_MAIN(TstNumberText)
#include "tst_numbertext.moc"
