// main() of the window tests: one QApplication for the whole program, then GoogleTest.
// The tests run under Qt's offscreen platform unless told otherwise, also when CTest lists them.
// SWATCHERY_TEST_PLATFORM names another platform over the one CTest sets (scripts/test runs the
// window tests under X11 with a window manager this way).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("SWATCHERY_TEST_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qgetenv("SWATCHERY_TEST_PLATFORM"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
