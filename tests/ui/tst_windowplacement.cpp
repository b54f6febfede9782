// Where windows go: a frame wholly on the screens or not, centring, and the place beside another
// window, as tables of screens and frames.
#include "ui/WindowPlacement.h"

#include <QTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void isOnScreens_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("on");
        // a wide primary screen and a smaller one to its right, their tops level
        QTest::newRow("inside the first") << QRect(100, 200, 434, 298) << true;
        QTest::newRow("inside the second") << QRect(1400, 100, 434, 298) << true;
        QTest::newRow("across both") << QRect(1100, 100, 434, 298) << true;
        QTest::newRow("at the corner, whole") << QRect(0, 0, 1280, 1024) << true;
        QTest::newRow("one pixel over the top") << QRect(100, -1, 434, 298) << false;
        QTest::newRow("below the smaller one") << QRect(1400, 600, 434, 298) << false;
        QTest::newRow("right of both") << QRect(2200, 100, 434, 298) << false;
        QTest::newRow("only the title bar on screen") << QRect(100, 1000, 434, 298) << false;
        QTest::newRow("far away") << QRect(-143165576, 100, 434, 298) << false;
        QTest::newRow("empty") << QRect() << false;
    }
    void isOnScreens()
    {
        QFETCH(QRect, frame);
        QFETCH(bool, on);
        const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
        QCOMPARE(::isOnScreens(frame, screens), on);
        QVERIFY(!::isOnScreens(frame, {}));
    }

    void centredIn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("primary") << QSize(430, 294) << QRect(0, 0, 1280, 1024) << QPoint(425, 365);
        QTest::newRow("below a panel") << QSize(430, 294) << QRect(0, 30, 800, 570)
                                       << QPoint(185, 168);
        QTest::newRow("second screen") << QSize(400, 200) << QRect(1280, 0, 1024, 768)
                                       << QPoint(1592, 284);
        QTest::newRow("larger than the area") << QSize(900, 700) << QRect(0, 0, 800, 600)
                                              << QPoint(0, 0);
    }
    void centredIn()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        QCOMPARE(::centredIn(size, area), place);
    }

    // The help window (604 x 304 with its frame) beside the wizard (434 x 298).
    void besideFrame_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        const QRect wide(0, 0, 1280, 1024);
        QTest::newRow("right of it") << QRect(100, 200, 434, 298) << wide << QPoint(534, 200);
        QTest::newRow("left of it, at the right edge")
            << QRect(846, 200, 434, 298) << wide << QPoint(242, 200);
        QTest::newRow("right, lifted to stay on screen")
            << QRect(100, 900, 434, 124) << wide << QPoint(534, 720);
        QTest::newRow("below it, the second screen too narrow")
            << QRect(1300, 50, 434, 298) << QRect(1280, 0, 1024, 768) << QPoint(1300, 348);
        const QRect small(0, 0, 800, 600);
        QTest::newRow("below it, no room beside") << QRect(183, 0, 434, 290) << small
                                                  << QPoint(183, 290);
        QTest::newRow("above it") << QRect(183, 306, 434, 294) << small << QPoint(183, 2);
        QTest::newRow("no room anywhere: against the side with more room")
            << QRect(100, 150, 434, 298) << small << QPoint(196, 150);
        QTest::newRow("no room anywhere, more room left")
            << QRect(300, 150, 434, 298) << small << QPoint(0, 150);
    }
    void besideFrame()
    {
        QFETCH(QRect, owner);
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        const QSize help(604, 304);
        const QPoint got = ::besideFrame(owner, help, area);
        QCOMPARE(got, place);
        QVERIFY(area.contains(QRect(got, help)) || help.height() > area.height());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
