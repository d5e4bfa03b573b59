// Start-up child: the program's own start-up sequence, up to the first paint of the window.
#include "firstpaint.h"

#include "app/startup.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup startup;
    if (!startup.run(QCoreApplication::arguments())) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(startup.errorString()));
        return Startup::ElementTableExitCode;
    }
    // Which window start-up made, for the report: the stand-in before the main window existed.
    std::fprintf(stderr, "bench: window %s\n", startup.window()->metaObject()->className());
    new FirstPaint(startup.window());
    return app.exec();
}
