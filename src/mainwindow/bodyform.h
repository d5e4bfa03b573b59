#pragma once

class Orvel;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QWidget;

// The widgets of the main window, built in code the way a designer form would build them;
// their object names are how other components and the tests find them.
class BodyForm
{
public:
    void setupUi(QFrame *body);

    QGridLayout *gridLayout = nullptr;

    // Run bar
    QFrame *frame = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QPushButton *Go = nullptr;
    QPushButton *Stop = nullptr;
    QPushButton *Resume = nullptr;
    QFrame *frame_3 = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QRadioButton *ResumeFromHere = nullptr;
    QRadioButton *ResumeFromInit = nullptr;
    QRadioButton *ResumeFromNext = nullptr;
    QLineEdit *CurrentNo = nullptr;
    QLineEdit *StageName = nullptr;

    QFrame *line_2 = nullptr;

    // File bar
    QFrame *frame_5 = nullptr;
    QGridLayout *gridLayout_7 = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *LoadSchedule = nullptr;
    QPushButton *SaveSchedule = nullptr;
    QCheckBox *ClearOnLoad = nullptr;
    QLineEdit *ScheduleFile = nullptr;
    QPushButton *Check = nullptr;

    // Edit bar
    QFrame *frame_2 = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QLabel *label = nullptr;
    QPushButton *NewAtTop = nullptr;
    QPushButton *NewAtBottom = nullptr;
    QCheckBox *ShowCutBuffer = nullptr;
    QPushButton *ComeBack = nullptr;
    QPushButton *Clear = nullptr;

    QFrame *line_3 = nullptr;

    // The schedule
    QScrollArea *MainScroll = nullptr;
    QWidget *MainPlace = nullptr;
    QGridLayout *gridLayout_5 = nullptr;
    QGridLayout *MainLayout = nullptr;

    QFrame *line_4 = nullptr;
    QGridLayout *InfoLayout = nullptr;

    // Visibility switches and the relay client
    QFrame *frame_4 = nullptr;
    QGridLayout *gridLayout_8 = nullptr;
    QCheckBox *ShowLog = nullptr;
    QCheckBox *ShowOrvelStat = nullptr;
    QFrame *line = nullptr;
    QFrame *OrvelFrame = nullptr;
    QGridLayout *gridLayout_6 = nullptr;
    Orvel *OrvelCtrl = nullptr;
    QCheckBox *ShowOrvelLog = nullptr;
    QCheckBox *ShowExecStat = nullptr;
};
