#pragma once

#include "app/programsetup.h"

#include <QFont>
#include <QStringList>

#include <memory>

class Body;
class QWidget;

// Everything between constructing the QApplication and entering its event loop: the set-up
// without a window, then the main window. Owns the main window, destroyed before the
// translators of the set-up and before the application. In Japanese the application's font is
// the desktop's Japanese one (WindowFont::forJapanese) while the start-up lives.
class Startup : public ProgramSetup
{
public:
    Startup();
    ~Startup();

    // prepare(), then shows the main window wired to close every window. False when the
    // program must end at once with ElementTableExitCode; errorString() holds the reason and no
    // window exists.
    bool run(const QStringList &args, const QString &elementTable = defaultElementTable(),
             const QString &catalogue = defaultCatalogue());

    QWidget *window() const { return m_window.get(); }

private:
    void reportConfiguration(Body *window) const;

    std::unique_ptr<QWidget> m_window;
    QFont m_previousFont;
    bool m_fontChanged = false;
};
