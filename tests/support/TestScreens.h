#pragma once
// Screens of known sizes for tests of where windows go. Under the offscreen platform (as ctest
// runs the tests) the platform is given these screens, the first one primary; under any other
// platform (a real X server) the tests see that platform's own screens. Made before the
// application object, in the test's main: RW_TEST_MAIN_WITH_TEST_SCREENS(TestClass).
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QRect>
#include <QTemporaryFile>
#include <QTest>

class TestScreens {
public:
    static QList<QRect> geometries() { return {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)}; }

    TestScreens()
    {
        if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
            return;
        QByteArray json = "{ \"screens\": [";
        const QList<QRect> screens = geometries();
        for (int n = 0; n < screens.size(); ++n) {
            const QRect& r = screens[n];
            json += (n ? ", " : "") + QByteArray("{ \"name\": \"screen")
                    + QByteArray::number(n) + "\", \"x\": " + QByteArray::number(r.x())
                    + ", \"y\": " + QByteArray::number(r.y())
                    + ", \"width\": " + QByteArray::number(r.width())
                    + ", \"height\": " + QByteArray::number(r.height())
                    + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 }";
        }
        json += "] }\n";
        // Read by the platform when the application object is made; removed with this object.
        if (!file_.open() || file_.write(json) != json.size() || !file_.flush())
            return;
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file_.fileName()));
    }

private:
    QTemporaryFile file_{QDir::tempPath() + QStringLiteral("/rw-test-screens-XXXXXX.json")};
};

#define RW_TEST_MAIN_WITH_TEST_SCREENS(TestObject)                                              \
    int main(int argc, char** argv)                                                            \
    {                                                                                          \
        TestScreens screens;                                                                   \
        QApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
