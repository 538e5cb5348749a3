// KDW32: the editor program.
#include <QApplication>

#include <string>
#include <vector>

#include "Shell/KD25App.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    CKD25App app;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    app.SetCommandLine(args);
    return app.Run();
}
