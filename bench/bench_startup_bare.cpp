// Start-up baseline child: a bare Qt Widgets program that shows one empty window. With
// "--text" the window holds one label, which makes Qt load its font database; with
// "--japanese-text" a label in Japanese.
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1316, 859);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("Tolvane")));
    // One label of the Japanese window: the CJK font and its fallbacks that any Japanese text
    // makes Qt load.
    if (argc > 1 && std::strcmp(argv[1], "--japanese-text") == 0)
        (new QVBoxLayout(&window))
            ->addWidget(new QLabel(QString::fromUtf8("スケジュールファイル（CSV）")));
    window.show();
    new FirstPaint(&window);
    return app.exec();
}
