#include "app/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup startup;
    if (!startup.run(QCoreApplication::arguments()))
        return Startup::ElementTableExitCode;
    return app.exec();
}
