#pragma once

#include <QString>
#include <QStringList>

// The window program lives in a module of its own (tolvane-window.so) that links Qt Widgets,
// Network and the HTTP server; the "tolvane" executable links Qt Core alone and loads the
// module only when a window is wanted, so "tolvane --check" never pays for those libraries.
// The module carries its own copy of the static libraries and exports one entry point,
// `int tolvane_window_main(int argc, char **argv)`, which runs the program with its window.
class WindowModule
{
public:
    static constexpr int NotLoadedExitCode = 127;
    static constexpr const char *entryPoint = "tolvane_window_main";

    // Where fileName is looked for, in order: beside the executable (the build tree), then the
    // installation's lib/tolvane/ seen from its bin/.
    static QStringList places(const QString &fileName);

    // Loads the module and returns what its entry point returns. When it is missing or cannot
    // be loaded, says why on stderr (the loader's own text) and returns NotLoadedExitCode.
    static int run(const QString &fileName, int argc, char **argv);
};
