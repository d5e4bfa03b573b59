/*
 * Pins the unit table, the physical constants and the lattice spacing held by Units. The table is
 * checked through the text its formats produce, and the constants partly against each other and
 * partly against fixed values. The last test also shows that the shared object units is not
 * touched by changes to another instance.
 */
#include "core/units.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

class TstUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitRows_data();
    void unitRows();
    void constantsAgree();
    void latticeSpacing();
};

void TstUnits::unitRows_data()
{
    QTest::addColumn<int>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // 8979 in that row's format

    QTest::newRow("eV") << int(UnitEV) << u"eV"_s << u" 8979.00"_s;
    QTest::newRow("keV") << int(UnitKeV) << u"keV"_s << u" 8979.00000"_s;
    QTest::newRow("A") << int(UnitA) << u"A"_s << u" 8979.00000"_s;
    QTest::newRow("deg") << int(UnitDeg) << u"deg"_s << u" 8979.00000"_s;
}

void TstUnits::unitRows()
{
    QFETCH(int, no);
    QFETCH(QString, name);
    QFETCH(QString, shown);

    QCOMPARE(unitCount, 4);
    QCOMPARE(::unitTable[no].name, name);
    QCOMPARE(QString::asprintf(::unitTable[no].format, 8979.0), shown);
    // With five decimals, 0.5 gives a blank and 0.50000, which is 8 characters; the eV row with
    // its two decimals reaches 8 only by padding.
    QCOMPARE(QString::asprintf(::unitTable[no].format, 0.5).size(),
             8); // blank keeps the sign column
}

void TstUnits::constantsAgree()
{
    // The derived constants must agree with the base ones they stand for.
    const Units u;
    // Each difference is divided by the constant itself, so one bound suits values of very
    // different magnitude.
    const double rel = 1e-6;
    QVERIFY(std::abs(u.h - 2 * u.pi * u.hbar) / u.h < rel);
    QVERIFY(std::abs(u.hcEv - u.h * u.lightSpeed / u.e * 1e10) / u.hcEv < rel);
    QCOMPARE(u.hcKev * 1000, u.hcEv);
    QVERIFY(std::abs(u.hbar2mEv - u.hbar * u.hbar / (2 * u.me) / u.e * 1e20) / u.hbar2mEv < 1e-5);
    QCOMPARE(u.hbar2mKev * 1000, u.hbar2mEv);
    QCOMPARE(u.hcKev, 12.398424360742055);
    QCOMPARE(u.pi, std::acos(-1.0));
    QCOMPARE(u.dRef, 3.1355316);
    QCOMPARE(u.eps0, 8.85418782e-12);
}

void TstUnits::latticeSpacing()
{
    QCOMPARE(units.d, 3.13553); // before any crystal is chosen
    Units local;
    local.setD(1.6375);
    QCOMPARE(local.d, 1.6375);
    // Calling by name works only while setD is known to the meta-object system. Both sides are in
    // one thread, so the value is set when the call returns.
    QVERIFY(QMetaObject::invokeMethod(&local, "setD", Q_ARG(double, 3.1356)));
    QCOMPARE(local.d, 3.1356);
    QCOMPARE(units.d, 3.13553);
}

QTEST_GUILESS_MAIN(TstUnits)
#include "tst_units.moc"
