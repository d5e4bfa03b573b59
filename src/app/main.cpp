#include "app/programsetup.h"
#include "app/schedulecheck.h"
#include "app/startup.h"

#include "core/configfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstring>

namespace {

// "--check FILE": no window, so no display and no GUI application.
bool wantsCheck(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            return true;
    }
    return false;
}

int check(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The output is the answer; developer diagnostics only when asked for.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    ProgramSetup setup;
    if (!setup.prepare(QCoreApplication::arguments())) {
        err << setup.errorString() << '\n';
        return ProgramSetup::ElementTableExitCode;
    }
    const int status = ScheduleCheck::run(config.optionValue(QStringLiteral("--check")), out, err);
    out.flush();
    err.flush();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (wantsCheck(argc, argv))
        return check(argc, argv);
    QApplication app(argc, argv);
    Startup startup;
    if (!startup.run(QCoreApplication::arguments()))
        return Startup::ElementTableExitCode;
    return app.exec();
}
