// The open-window test.
#include "ui/Forms.h"

#include <QWidget>
#include <QtTest>

class TestForms : public QObject {
    Q_OBJECT
private slots:
    void isFormLoaded()
    {
        QWidget window;
        window.setObjectName("frmUpdateServers");
        QVERIFY(!::isFormLoaded("frmUpdateServers")); // not open yet
        window.show();
        QVERIFY(::isFormLoaded("frmUpdateServers"));
        QVERIFY(!::isFormLoaded("frmupdateservers")); // the name is compared exactly
        QVERIFY(!::isFormLoaded("frmSelect"));
        window.close();
        QVERIFY(!::isFormLoaded("frmUpdateServers"));
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
