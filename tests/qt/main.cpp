// The Qt tests' entry: one test class, or a child program that a test runs as a process.
#include <QString>
#include <QTest>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/state.h"
#include "platform/toolkit.h"
#include "ui/window.h"

QObject* newWindowTest();
QObject* newCanvasTest();
QObject* newBoxesTest();
QObject* newGbkTextTest();
QObject* newProgramTest();
QObject* newTitleBarTest();
QObject* newClosingByHidingTest();
int runChildProgram(const QString& name);

int main(int argc, char** argv) {
    // "--child=" is 8 characters; the rest of the argument names the child program, whose status
    // becomes the process's, with none of the set-up below.
    if (argc > 1 && std::strncmp(argv[1], "--child=", 8) == 0) return runChildProgram(QString::fromUtf8(argv[1] + 8));

    const std::map<QString, QObject* (*)()> classes{{QStringLiteral("WindowTest"), newWindowTest},
                                                    {QStringLiteral("CanvasTest"), newCanvasTest},
                                                    {QStringLiteral("BoxesTest"), newBoxesTest},
                                                    {QStringLiteral("GbkTextTest"), newGbkTextTest},
                                                    {QStringLiteral("ProgramTest"), newProgramTest},
                                                    {QStringLiteral("TitleBarTest"), newTitleBarTest},
                                                    {QStringLiteral("ClosingByHidingTest"), newClosingByHidingTest}};
    // quenmar_qt_tests ClassName [Qt Test arguments...]
    const auto chosen = argc > 1 ? classes.find(QString::fromUtf8(argv[1])) : classes.end();
    if (chosen == classes.end()) {
        std::fprintf(stderr, "usage: %s ClassName [Qt Test arguments]\n", argv[0]);
        return 2;
    }
    // The toolkit, game state and main window are made before the test object, in this order, so
    // the test classes find them ready.
    initialiseToolkit();
    createGameState();
    createMainWindow(mainWindowDescription());
    // Owned here, so the test object is deleted after qExec returns.
    const std::unique_ptr<QObject> test(chosen->second());
    // The class name in argv[1] is dropped: "tests WindowTest -v2" reaches Qt Test as "tests -v2".
    std::vector<char*> arguments{argv[0]};
    for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
    return QTest::qExec(test.get(), static_cast<int>(arguments.size()), arguments.data());
}
