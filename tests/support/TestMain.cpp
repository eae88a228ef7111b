#include <QCoreApplication>
#include <gtest/gtest.h>

#if PELLORA_TEST_APP >= 2
#include <QGuiApplication>
#endif
#if PELLORA_TEST_APP >= 3
#include <QApplication>
#endif

int main(int argc, char **argv)
{
#if PELLORA_TEST_APP >= 2
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if PELLORA_TEST_APP == 3
    QApplication app(argc, argv);
#elif PELLORA_TEST_APP == 2
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
