#pragma once

#include <QFrame>

class ElidingLabel;
class QLabel;

// Status panel of the executor. It also stores the executor's flags, so that a flag and its
// indicator can never disagree: every change goes through setFlag().
class ExecCtrl : public QFrame
{
    Q_OBJECT

public:
    // Named after the indicators' object names.
    enum Flag {
        TargetReady,
        InXAFSMeas,
        MonoChanging,
        ICGasesChanging,
        SHolderMoving,
        DarkMeasuring,
        BusyAskingBlockNum,
        ErrRemote,
        MainThMoving,
        ErrStartingXafsMeas,
        HOCMChanging,
        ErrSHolderMove,
        FlagCount
    };
    Q_ENUM(Flag)

    explicit ExecCtrl(QWidget *parent = nullptr);

    bool flag(Flag f) const;
    void setFlag(Flag f, bool on);
    QLabel *indicator(Flag f) const;
    // The indicator's object name and its translated label text.
    static const char *flagName(Flag f);
    static QString flagText(Flag f);

    void setErrMsg(const QString &msg);
    QString errMsg() const;
    void setErrRemoteMsg(const QString &msg);
    QString errRemoteMsg() const;

    static const char *onStyle();
    static const char *offStyle();

signals:
    void flagChanged(ExecCtrl::Flag f, bool on);

private slots:
    void setStat(QWidget *p, bool f);

private:
    bool m_flags[FlagCount] = {};
    QLabel *m_indicators[FlagCount] = {};
    ElidingLabel *m_errMsg = nullptr;
    ElidingLabel *m_errRemoteMsg = nullptr;
};
