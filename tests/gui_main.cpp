#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    // The platform must be chosen before QApplication exists, and before the tests are listed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
