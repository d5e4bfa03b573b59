/*
 * Checks the object that shows a connection state on a label and a button and turns clicks on that
 * button into requests to connect or disconnect. The state is a plain int: 0, 1 and 2 have their
 * own texts and colours, and other values are kept but not painted. Widgets are handed over with
 * setWidgets before setState paints them, and either may be missing.
 */
#include "relay/connectstat.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ConnectStat : public QObject
{
    Q_OBJECT

private slots:
    void paintsState_data();
    void paintsState();
    void unknownStateIsStoredOnly();
    void clickAsksByState_data();
    void clickAsksByState();
    void nullWidgetsAreSkipped();
};

void tst_ConnectStat::paintsState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QString>("labelStyle");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QString>("buttonStyle");

    QTest::newRow("disconnected") << 0 << u"Disconnected"_s
                                  << u"background-color: rgb(176, 192, 192);"_s << u"Connect"_s
                                  << u"background-color: rgb(96, 255, 181);"_s;
    // The button reads Connecting but still works: clickAsksByState expects a click in this state
    // to ask for a disconnect.
    QTest::newRow("connecting") << 1 << u"Connecting"_s
                                << u"background-color: rgb(255, 243, 162);"_s << u"Connecting"_s
                                << u"background-color: rgb(240, 240, 240);"_s;
    QTest::newRow("connected") << 2 << u"Connected"_s << u"background-color: rgb(211, 255, 241);"_s
                               << u"Disconnect"_s << u"background-color: rgb(255, 255, 128);"_s;
}

void tst_ConnectStat::paintsState()
{
    QFETCH(int, state);
    QFETCH(QString, labelText);
    QFETCH(QString, labelStyle);
    QFETCH(QString, buttonText);
    QFETCH(QString, buttonStyle);

    QLabel label;
    QPushButton button;
    // Declared after the widgets, so it is destroyed before them and does not outlive the pointers
    // it was given.
    ConnectStat stat;
    stat.setWidgets(&label, &button);
    // Start from another state so that every field really changes.
    stat.setState(state == 2 ? 0 : 2);
    stat.setState(state);

    QCOMPARE(stat.state(), state);
    QCOMPARE(label.text(), labelText);
    QCOMPARE(label.styleSheet(), labelStyle);
    QCOMPARE(button.text(), buttonText);
    QCOMPARE(button.styleSheet(), buttonStyle);
}

void tst_ConnectStat::unknownStateIsStoredOnly()
{
    QLabel label;
    QPushButton button;
    ConnectStat stat;
    stat.setWidgets(&label, &button);
    // Paints known texts and colours first, so that the checks below can tell that state 5 left
    // them alone.
    stat.setState(1);
    stat.setState(5);
    QCOMPARE(stat.state(), 5);
    QCOMPARE(label.text(), u"Connecting"_s);
    QCOMPARE(button.styleSheet(), u"background-color: rgb(240, 240, 240);"_s);
}

void tst_ConnectStat::clickAsksByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("asksConnect");

    QTest::newRow("disconnected asks to connect") << 0 << true;
    QTest::newRow("connecting asks to disconnect") << 1 << false;
    QTest::newRow("connected asks to disconnect") << 2 << false;
    // Only 0 leads to askConnect; a value without a meaning of its own falls on the disconnect
    // side.
    QTest::newRow("unknown state asks to disconnect") << 5 << false;
}

void tst_ConnectStat::clickAsksByState()
{
    QFETCH(int, state);
    QFETCH(bool, asksConnect);

    QPushButton button;
    ConnectStat stat;
    stat.setWidgets(nullptr, &button);
    stat.setState(state);
    // The spies are attached after setState, so they count only what the click emits.
    QSignalSpy connectSpy(&stat, &ConnectStat::askConnect);
    QSignalSpy disconnectSpy(&stat, &ConnectStat::askDisconnect);

    button.click();
    // Exactly one of the two signals must come, once: for state 0 the counts are 1 and 0, for the
    // others 0 and 1.
    QCOMPARE(connectSpy.size(), asksConnect ? 1 : 0);
    QCOMPARE(disconnectSpy.size(), asksConnect ? 0 : 1);
}

void tst_ConnectStat::nullWidgetsAreSkipped()
{
    QLabel label;
    ConnectStat stat;
    // A missing button must not keep the label from being painted.
    stat.setWidgets(&label, nullptr);
    stat.setState(2);
    QCOMPARE(label.text(), u"Connected"_s);

    // Without any setWidgets call, setState must still store the value.
    ConnectStat bare;
    bare.setState(1);
    QCOMPARE(bare.state(), 1);
}

// QLabel and QPushButton need a QApplication, which the guiless main would not create.
QTEST_MAIN(tst_ConnectStat)
#include "tst_connectstat.moc"
