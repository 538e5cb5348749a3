// KDW32: the editor program.
#include <QApplication>
#include <QFont>

#include <string>
#include <vector>

#include "Shell/KD25App.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // The faces that the system's dialogs and menus are laid out for.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    CKD25App app;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    app.SetCommandLine(args);
    return app.Run();
}
