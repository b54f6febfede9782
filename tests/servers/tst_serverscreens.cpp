// Pictures of the server editor, the list editor and the step 1 panel with two servers and
// three lists, saved as PNG files for people to look at (RW_TEST_ARTIFACTS_DIR/screens/).
#include "PanelFixture.h"

#include <QDir>
#include <QPixmap>

namespace {
QString screensFolder()
{
    return QStringLiteral(RW_TEST_ARTIFACTS_DIR "/screens");
}

bool save(QWidget* w, const QString& name)
{
    return w->grab().save(screensFolder() + QStringLiteral("/") + name);
}
} // namespace

class TestServerScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startWithTemporarySettings();
        QVERIFY(QDir().mkpath(screensFolder()));
    }

    void panelAndEditors()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("My ISP news"), QStringLiteral("news.myisp.example"),
                                  QStringLiteral("poster"), QStringLiteral("secret"));
        const int b = f.addServer(QStringLiteral("Local INN"));
        f.addGroups(a, {QStringLiteral("alt.test"), QStringLiteral("misc.test")});
        f.addList(a, 1, QStringLiteral("Sports"), QStringLiteral("fan@example.org"), 25);
        f.addList(a, 2, QStringLiteral("Computers"), QStringLiteral("geek@example.org"), 140);
        f.addList(a, 4, QStringLiteral("Pictures"), QStringLiteral("art@example.org"));
        f.addList(b, 1, QStringLiteral("Local tests"), QStringLiteral("me@example.org"), 3);
        QVERIFY(f.startOnPanel());
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        ServerPanel& p = f.panel();
        QCOMPARE(p.lstServers->count(), 2);
        QCOMPARE(p.lstSelected->count(), 3);
        QVERIFY(PanelFixture::clickEntry(p.lstSelected, 2));
        QVERIFY(save(f.w.get(), QStringLiteral("frmMain-panel-two-servers.png")));

        PanelFixture::click(p.cmdEditServer);
        auto* editor = openWindow<frmUpdateServers>("frmUpdateServers");
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QVERIFY(save(editor, QStringLiteral("frmUpdateServers.png")));
        editor->close();

        ModalScript script;
        script.then([](QWidget* w) {
            QVERIFY(qobject_cast<frmNewName*>(w));
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY(save(w, QStringLiteral("frmNewName.png")));
            w->close();
        });
        PanelFixture::click(p.Command1[1]);
        QVERIFY(script.done() && script.unexpected.isEmpty());
        QVERIFY(QFile::exists(screensFolder() + QStringLiteral("/frmNewName.png")));
    }
};

QTEST_MAIN(TestServerScreens)
#include "tst_serverscreens.moc"
