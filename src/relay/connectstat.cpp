/*
 * Keeps one connection state, paints it on a label and a button, and turns clicks into requests. A
 * click changes nothing here: the owner acts on askConnect() or askDisconnect() and reports the
 * outcome through setState().
 */
#include "relay/connectstat.h"

#include <QAbstractButton>
#include <QLabel>

ConnectStat::ConnectStat(QObject *parent)
    : QObject(parent)
{
}

void ConnectStat::setWidgets(QLabel *label, QAbstractButton *button)
{
    // The old button is let go first; otherwise setting the same button twice would send two
    // requests per click.
    if (m_button)
        disconnect(m_button, &QAbstractButton::clicked, this, &ConnectStat::connectBClicked);
    m_label = label;
    m_button = button;
    if (m_button)
        connect(m_button, &QAbstractButton::clicked, this, &ConnectStat::connectBClicked);
}

void ConnectStat::setState(int s)
{
    const bool changed = m_state != s;
    m_state = s;
    // Sent before the widgets are repainted: a slot already gets the new value from state(), but
    // the label still shows the old text.
    if (changed)
        emit stateChanged(s);

    QString labelText, labelStyle, buttonText, buttonStyle;
    switch (s) {
    case Disconnected:
        labelText = tr("Disconnected");
        labelStyle = QStringLiteral("background-color: rgb(176, 192, 192);");
        buttonText = tr("Connect");
        buttonStyle = QStringLiteral("background-color: rgb(96, 255, 181);");
        break;
    case Connecting:
        labelText = tr("Connecting");
        labelStyle = QStringLiteral("background-color: rgb(255, 243, 162);");
        buttonText = tr("Connecting");
        buttonStyle = QStringLiteral("background-color: rgb(240, 240, 240);");
        break;
    case Connected:
        labelText = tr("Connected");
        labelStyle = QStringLiteral("background-color: rgb(211, 255, 241);");
        buttonText = tr("Disconnect");
        buttonStyle = QStringLiteral("background-color: rgb(255, 255, 128);");
        break;
    default:
        return;
    }

    if (m_label) {
        m_label->setText(labelText);
        m_label->setStyleSheet(labelStyle);
    }
    if (m_button) {
        m_button->setText(buttonText);
        m_button->setStyleSheet(buttonStyle);
    }
}

void ConnectStat::connectBClicked()
{
    // Connecting counts as not disconnected, so a click during a login asks to disconnect.
    if (m_state != Disconnected)
        emit askDisconnect();
    else
        emit askConnect();
}
