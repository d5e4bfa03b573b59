/*
 * Builds the widgets of the main window and stacks them in a one-column grid, storing them in the
 * members of the form. Small helpers create a widget, give it its object name and translate its
 * text, and setupUi() calls them from top to bottom, one horizontal bar after another. Nearly
 * everything gets a Qt parent or is adopted by a layout or scroll area, so the frame passed in
 * ends up owning the tree. No signals are connected here; this code sets only layout, texts and
 * initial states.
 */
#include "mainwindow/bodyform.h"

#include "relay/orvel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>

namespace {

// The form's texts belong to the window's translation context. Literals handed to button()
// and checkBox() are marked with QT_TRANSLATE_NOOP so that lupdate finds them there.
QString trBody(const char *text)
{
    // The lookup happens once, when the widget is built, so a translator has to be installed
    // before setupUi() runs for its texts to appear.
    return QCoreApplication::translate("Body", text);
}

// Returns the same pointer with its concrete type, so creation, naming and assignment to a typed
// member fit in one expression. The object name is what findChild() and style sheet selectors
// match.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Passing the owner to the constructor installs the grid as that widget's own layout. A widget can
// have only one, so call this once per widget; a nested layout such as MainLayout is created
// without an owner instead.
QGridLayout *grid(QWidget *owner, const char *name)
{
    auto *g = new QGridLayout(owner);
    g->setObjectName(QLatin1String(name));
    return g;
}

QFrame *separator(QWidget *parent, const char *name, QFrame::Shape shape)
{
    auto *f = named(new QFrame(parent), name);
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    return named(new QPushButton(trBody(text), parent), name);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *text, bool checked)
{
    auto *c = named(new QCheckBox(trBody(text), parent), name);
    // The state is set before the caller receives the box, so no slot can see this change. Code
    // that reacts to toggling must read the initial state itself.
    c->setChecked(checked);
    return c;
}

// The rule has no selector, so it applies to the field it is set on and also to that field's child
// widgets.
const char infoFieldStyle[] = "background-color: rgb(255, 255, 224);";

} // namespace

// Expects a frame that has no layout yet, because the first grid is installed directly on it. The
// row numbers in the comments below count from 1, while the grid counts from 0: "Row 3" is added
// at grid row 2. Separators take up rows too.
void BodyForm::setupUi(QFrame *body)
{
    body->setObjectName(QStringLiteral("Body"));
    body->resize(1316, 859);
    body->setWindowTitle(QCoreApplication::translate("Body", "Tolvane"));
    gridLayout = grid(body, "gridLayout");

    // Row 1: the run bar
    frame = named(new QFrame(body), "frame");
    gridLayout_2 = grid(frame, "gridLayout_2");
    Go = button(frame, "Go", QT_TRANSLATE_NOOP("Body", "Start"));
    Stop = button(frame, "Stop", QT_TRANSLATE_NOOP("Body", "Stop"));
    Resume = button(frame, "Resume", QT_TRANSLATE_NOOP("Body", "Resume"));
    gridLayout_2->addWidget(Go, 0, 0);
    gridLayout_2->addWidget(Stop, 0, 1);
    gridLayout_2->addWidget(Resume, 0, 3);
    frame_3 = named(new QFrame(frame), "frame_3");
    gridLayout_4 = grid(frame_3, "gridLayout_4");
    gridLayout_4->setContentsMargins(0, 0, 0, 0);
    ResumeFromHere =
        named(new QRadioButton(QCoreApplication::translate("Body", "This(here)"), frame_3),
              "ResumeFromHere");
    ResumeFromInit =
        named(new QRadioButton(QCoreApplication::translate("Body", "This(Begin)"), frame_3),
              "ResumeFromInit");
    ResumeFromNext = named(new QRadioButton(QCoreApplication::translate("Body", "Next"), frame_3),
                           "ResumeFromNext");
    // Radio buttons with the same parent exclude each other, so having frame_3 to themselves makes
    // these three one group. Checking one here means a choice exists from the start.
    ResumeFromNext->setChecked(true);
    gridLayout_4->addWidget(ResumeFromHere, 0, 0);
    gridLayout_4->addWidget(ResumeFromInit, 0, 1);
    gridLayout_4->addWidget(ResumeFromNext, 0, 2);
    gridLayout_2->addWidget(frame_3, 0, 4);
    CurrentNo = named(new QLineEdit(QStringLiteral("-"), frame), "CurrentNo");
    CurrentNo->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    CurrentNo->setMaximumWidth(50);
    CurrentNo->setStyleSheet(QLatin1String(infoFieldStyle));
    gridLayout_2->addWidget(CurrentNo, 0, 5);
    StageName = named(new QLineEdit(frame), "StageName");
    StageName->setReadOnly(true);
    StageName->setStyleSheet(QLatin1String(infoFieldStyle));
    gridLayout_2->addWidget(StageName, 0, 6);
    gridLayout->addWidget(frame, 0, 0);

    line_2 = separator(body, "line_2", QFrame::HLine);
    gridLayout->addWidget(line_2, 1, 0);

    // Row 3: the file bar
    frame_5 = named(new QFrame(body), "frame_5");
    gridLayout_7 = grid(frame_5, "gridLayout_7");
    label_2 =
        named(new QLabel(QCoreApplication::translate("Body", "Select Schedule (CSV)"), frame_5),
              "label_2");
    LoadSchedule = button(frame_5, "LoadSchedule", QT_TRANSLATE_NOOP("Body", "Load"));
    SaveSchedule = button(frame_5, "SaveSchedule", QT_TRANSLATE_NOOP("Body", "Save"));
    ClearOnLoad =
        checkBox(frame_5, "ClearOnLoad", QT_TRANSLATE_NOOP("Body", "Clear on Load"), true);
    ScheduleFile = named(new QLineEdit(frame_5), "ScheduleFile");
    Check = button(frame_5, "Check", QT_TRANSLATE_NOOP("Body", "Check"));
    int col = 0;
    // The casts give the braced list a single element type, which the loop needs because the
    // widgets are of different classes. List order is column order: label_2 goes to column 0 and
    // Check to column 5.
    for (QWidget *w : {static_cast<QWidget *>(label_2), static_cast<QWidget *>(LoadSchedule),
                       static_cast<QWidget *>(SaveSchedule), static_cast<QWidget *>(ClearOnLoad),
                       static_cast<QWidget *>(ScheduleFile), static_cast<QWidget *>(Check)})
        gridLayout_7->addWidget(w, 0, col++);
    gridLayout->addWidget(frame_5, 2, 0);

    // Row 4: the edit bar
    frame_2 = named(new QFrame(body), "frame_2");
    gridLayout_3 = grid(frame_2, "gridLayout_3");
    label = named(new QLabel(QCoreApplication::translate("Body", "Edit Line"), frame_2), "label");
    NewAtTop = button(frame_2, "NewAtTop", QT_TRANSLATE_NOOP("Body", "New Top"));
    NewAtBottom = button(frame_2, "NewAtBottom", QT_TRANSLATE_NOOP("Body", "New Bottom"));
    ShowCutBuffer =
        checkBox(frame_2, "ShowCutBuffer", QT_TRANSLATE_NOOP("Body", "Show Cut Buffer"), false);
    ComeBack = button(frame_2, "ComeBack", QT_TRANSLATE_NOOP("Body", "Come Back at Bottom"));
    Clear = button(frame_2, "Clear", QT_TRANSLATE_NOOP("Body", "Clear"));
    gridLayout_3->addWidget(label, 0, 0);
    gridLayout_3->addWidget(NewAtTop, 0, 1);
    gridLayout_3->addWidget(NewAtBottom, 0, 2);
    // The expanding spacer in column 3 takes the spare width and so pushes the three widgets after
    // it to the right edge.
    gridLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                          3);
    gridLayout_3->addWidget(ShowCutBuffer, 0, 4);
    gridLayout_3->addWidget(ComeBack, 0, 5);
    gridLayout_3->addWidget(Clear, 0, 6);
    gridLayout->addWidget(frame_2, 3, 0);

    line_3 = separator(body, "line_3", QFrame::HLine);
    gridLayout->addWidget(line_3, 4, 0);

    // Row 6: the schedule lines
    MainScroll = named(new QScrollArea(body), "MainScroll");
    MainScroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area resize MainPlace to fill the viewport; scroll bars appear once its
    // minimum size no longer fits.
    MainScroll->setWidgetResizable(true);
    // Created without a parent; setWidget() below hands ownership to the scroll area.
    MainPlace = named(new QWidget, "MainPlace");
    gridLayout_5 = grid(MainPlace, "gridLayout_5");
    gridLayout_5->setContentsMargins(0, 0, 0, 0);
    // Has no owner widget because MainPlace already has gridLayout_5; addLayout() makes it a child
    // of that grid. Widgets added to it later become children of MainPlace.
    MainLayout = new QGridLayout;
    MainLayout->setObjectName(QStringLiteral("MainLayout"));
    MainLayout->setSpacing(3);
    gridLayout_5->addLayout(MainLayout, 0, 0);
    MainScroll->setWidget(MainPlace);
    gridLayout->addWidget(MainScroll, 5, 0);

    line_4 = separator(body, "line_4", QFrame::HLine);
    gridLayout->addWidget(line_4, 6, 0);

    // Stays empty here, so grid row 7 shows nothing until something is added to this layout.
    InfoLayout = new QGridLayout;
    InfoLayout->setObjectName(QStringLiteral("InfoLayout"));
    gridLayout->addLayout(InfoLayout, 7, 0);

    // Row 9: visibility switches and the relay client
    frame_4 = named(new QFrame(body), "frame_4");
    gridLayout_8 = grid(frame_4, "gridLayout_8");
    ShowLog = checkBox(frame_4, "ShowLog", QT_TRANSLATE_NOOP("Body", "Show Log"), false);
    ShowOrvelStat =
        checkBox(frame_4, "ShowOrvelStat", QT_TRANSLATE_NOOP("Body", "Show Orvel Stat"), false);
    line = separator(frame_4, "line", QFrame::VLine);
    // The relay client and the two boxes after it are children of this frame, so hiding it hides
    // them all. ShowLog and ShowOrvelStat belong to frame_4 and stay visible.
    OrvelFrame = named(new QFrame(frame_4), "OrvelFrame");
    gridLayout_6 = grid(OrvelFrame, "gridLayout_6");
    OrvelCtrl = named(new Orvel(OrvelFrame), "OrvelCtrl");
    ShowOrvelLog =
        checkBox(OrvelFrame, "ShowOrvelLog", QT_TRANSLATE_NOOP("Body", "Show Orvel Log."), true);
    ShowExecStat =
        checkBox(OrvelFrame, "ShowExecStat", QT_TRANSLATE_NOOP("Body", "Show Exec. Stat."), true);
    gridLayout_6->addWidget(OrvelCtrl, 0, 0);
    gridLayout_6->addWidget(ShowOrvelLog, 0, 1);
    gridLayout_6->addWidget(ShowExecStat, 0, 2);
    gridLayout_6->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                          3);
    gridLayout_8->addWidget(ShowLog, 0, 0);
    gridLayout_8->addWidget(ShowOrvelStat, 0, 1);
    gridLayout_8->addWidget(line, 0, 2);
    gridLayout_8->addWidget(OrvelFrame, 0, 3);
    gridLayout->addWidget(frame_4, 8, 0);
}
