// The program links Qt Core alone: "--check" needs nothing more, and the window comes from the
// window module, loaded only when it is wanted.
#include "app/programsetup.h"
#include "app/schedulecheck.h"
#include "app/windowmodule.h"

#include "core/configfile.h"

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
    // On the error channel, before the report they qualify: estimates and crystals come from
    // the configuration, and with none every list is empty.
    for (const ProgramSetup::ConfigNote &note : setup.configNotes())
        err << note.text << '\n';
    err.flush();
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
    return WindowModule::run(QStringLiteral(TOLVANE_WINDOW_MODULE), argc, argv);
}
