// The entry point of the window module (see app/windowmodule.h): the program with its window.
#include "app/startup.h"

#include <QApplication>

extern "C" Q_DECL_EXPORT int tolvane_window_main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup startup;
    if (!startup.run(QCoreApplication::arguments()))
        return Startup::ElementTableExitCode;
    return app.exec();
}
