// The server editor, opened from the panel as the user opens it (modal in add mode, not modal
// in edit mode), on a real database file: its controls, its checks, what it stores and how it
// shows a stored log-on again.
#include "PanelFixture.h"

#include "FakeNntpServer.h"
#include "TestCertificates.h"

#include "engine/CertificateCheck.h"

#include <QSpinBox>
#include <QTest>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");

frmUpdateServers* openEditor() { return openWindow<frmUpdateServers>("frmUpdateServers"); }

QStringList logLines(const frmWS& ws)
{
    QStringList out;
    for (int i = 0; i < ws.List1->count(); ++i)
        out << ws.List1->item(i)->text();
    return out;
}

QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Adds a server through the add-mode editor: `fill` fills it, then OK; when the window is
// still open afterwards (a check refused it), it is closed by its close box.
void addThroughEditor(PanelFixture& f, const std::function<void(frmUpdateServers&)>& fill,
                      bool* stayedOpen = nullptr)
{
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* editor = qobject_cast<frmUpdateServers*>(w);
        QVERIFY(editor);
        fill(*editor);
        PanelFixture::click(editor->Command1);
        if (stayedOpen)
            *stayedOpen = editor->isVisible();
        if (editor->isVisible())
            editor->close();
    });
    PanelFixture::click(f.panel().cmdServerAdd);
    QVERIFY(script.done());
    QVERIFY(script.unexpected.isEmpty());
}

// Adds the server "Alpha" at news.example, TLS on port 8563, with `pin` trusted for it.
int addPinnedServer(PanelFixture& f, const QString& pin)
{
    const int id = f.addServer(QStringLiteral("Alpha"), QStringLiteral("news.example"));
    f.sql(QStringLiteral("UPDATE tblServers SET Port = 8563, Security = 'TLS', "
                         "TrustedCertificate = ? WHERE ServerID = ?"),
          {pin, id});
    return id;
}

} // namespace

class TestServerEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startWithTemporarySettings(); }

    void addModeWindow()
    {
        PanelFixture f;
        QVERIFY(f.startOnPanel());
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* e = qobject_cast<frmUpdateServers*>(w);
            QVERIFY(e);
            QCOMPARE(e->objectName(), QStringLiteral("frmUpdateServers"));
            QCOMPARE(e->windowTitle(), QStringLiteral("Add NEW News Server"));
            QVERIFY(e->isModal());
            QVERIFY(!e->isEditMode());
            QVERIFY(!(e->windowFlags() & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(e->windowFlags() & Qt::WindowMaximizeButtonHint));
            QCOMPARE(e->minimumSize(), e->maximumSize());
            QCOMPARE(e->Label3[4]->text(), QStringLiteral("Description"));
            QVERIFY(e->Label3[1]->text().startsWith(QStringLiteral("News Server (i.e ")));
            QVERIFY(e->Label3[1]->text().endsWith(QStringLiteral(")")));
            QCOMPARE(e->Frame1->title(), QStringLiteral("Optional:"));
            QCOMPARE(e->Label3[2]->text(), QStringLiteral("User Name:"));
            QCOMPARE(e->Label3[3]->text(), QStringLiteral("Password:"));
            QCOMPARE(e->Label3[0]->text(), QStringLiteral("Verify:"));
            QCOMPARE(e->Label2->text(), QStringLiteral("Connection Timeout:"));
            QCOMPARE(e->Label1->text(), QStringLiteral("Use this button to request a list of news "
                                                       "groups from the news server."));
            QCOMPARE(e->cmdRefresh->text(), QStringLiteral("Refresh List"));
            QVERIFY(!e->cmdRefresh->isEnabled());
            QCOMPARE(e->Command1->text(), QStringLiteral("&OK"));
            QCOMPARE(e->Command2->text(), QStringLiteral("&Cancel"));
            QCOMPARE(entries(e->cmbTimeout),
                     QStringList({" 30 Sec", "  1 Min", "  2 Min", "  3 Min"}));
            QCOMPARE(e->cmbTimeout->currentText(), QStringLiteral(" 30 Sec"));
            QVERIFY(!e->cmbTimeout->isEditable());
            for (QLineEdit* box : {e->txtServer, e->txtAddress, e->txtUserName, e->txtPassword,
                                   e->txtVerify})
                QVERIFY2(box->text().isEmpty() && box->isVisible(), qPrintable(box->objectName()));
            QVERIFY(!e->txtEmail->isVisible());
            // The password boxes show a star for every character.
            for (QLineEdit* box : {e->txtPassword, e->txtVerify}) {
                QCOMPARE(box->echoMode(), QLineEdit::Password);
                QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                 box),
                         int('*'));
            }
            QVERIFY(f.panel().isVisible()); // the main window is under it
            PanelFixture::click(e->Command2);
        });
        PanelFixture::click(f.panel().cmdServerAdd);
        QVERIFY(script.done() && script.unexpected.isEmpty());
    }

    // Assistive technology reads each box by its own label, not by the frame around it. (A
    // drop-down list's name is its entry; its label is told as the one that labels it.)
    void boxesAreNamedByTheirLabels()
    {
        PanelFixture f;
        f.addServer(QStringLiteral("Alpha"));
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        const std::pair<QWidget*, QString> boxes[] = {
            {e->txtServer, e->Label3[4]->text()}, {e->txtAddress, e->Label3[1]->text()},
            {e->txtUserName, "User Name:"},       {e->txtPassword, "Password:"},
            {e->txtVerify, "Verify:"},            {e->txtPort, "Port:"},
            {e->spnConnections, "Connections:"}};
        for (const auto& [box, name] : boxes) {
            QCOMPARE(PanelFixture::accessibleName(box), name);
            QVERIFY2(PanelFixture::accessibleLabels(box).contains(name), qPrintable(name));
        }
        QCOMPARE(PanelFixture::accessibleLabels(e->cmbSecurity), QStringList{"Security:"});
        QCOMPARE(PanelFixture::accessibleLabels(e->cmbTimeout),
                 QStringList{"Connection Timeout:"});
        QCOMPARE(PanelFixture::accessibleName(e->txtServer), QStringLiteral("Description"));
        e->close();
    }

    // An apostrophe or a double quote typed into a box is discarded; the box selects its
    // whole text when it gains the focus.
    void typedQuotesAreDiscarded()
    {
        PanelFixture f;
        f.addServer(QStringLiteral("Alpha"));
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        for (QLineEdit* box : {e->txtServer, e->txtAddress, e->txtUserName, e->txtPassword,
                               e->txtVerify}) {
            box->clear();
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("it's \"news\""));
            QCOMPARE(box->text(), QStringLiteral("its news"));
        }
        e->txtServer->setFocus();
        QTRY_VERIFY(e->txtServer->hasFocus());
        QCOMPARE(e->txtServer->selectedText(), QStringLiteral("its news"));
        e->close();
    }

    void descriptionAndAddressAreNeeded_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("address");
        QTest::newRow("no description") << "" << "127.0.0.1";
        QTest::newRow("no address") << "Local" << "";
        QTest::newRow("neither") << "" << "";
    }
    void descriptionAndAddressAreNeeded()
    {
        QFETCH(QString, description);
        QFETCH(QString, address);
        PanelFixture f;
        QVERIFY(f.startOnPanel());
        bool stayedOpen = false;
        addThroughEditor(f, [&](frmUpdateServers& e) {
            e.txtServer->setText(description);
            e.txtAddress->setText(address);
        }, &stayedOpen);
        QVERIFY(stayedOpen);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Please make sure you enter a Description and Server Name"));
        QCOMPARE(f.serverCount(), 0);
        QVERIFY(!f.w->bNewServer); // the close box keeps the false the panel gave it
        QVERIFY(!f.ws.isVisible());
    }

    // Add mode stores the Password box's text whatever Verify holds, blanks for an empty user
    // name and password, and leaves the chosen time-out in Tag.
    void addModeStoresTheServer()
    {
        PanelFixture f;
        FakeNntpServer fake; // the panel downloads the new server's groups
        fake.groups = {"alt.test", "misc.test"};
        QVERIFY(f.startOnPanel());
        addThroughEditor(f, [&](frmUpdateServers& e) {
            e.txtServer->setText(QStringLiteral("Local"));
            e.txtAddress->setText(QStringLiteral("127.0.0.1"));
            e.txtPort->setText(QString::number(fake.port()));
            e.txtPassword->setText(QStringLiteral("secret"));
            e.txtVerify->setText(QStringLiteral("other"));
            QCOMPARE(e.spnConnections->value(), 1);
            e.spnConnections->setValue(3);
            e.cmbTimeout->setCurrentIndex(2);
        });
        QVERIFY(f.w->bNewServer);
        QCOMPARE(f.w->Tag, QStringLiteral(" 120"));
        QCOMPARE(f.serverCount(), 1);
        const int id = f.sql(QStringLiteral("SELECT ServerID FROM tblServers")).toInt();
        const ServerRow row = f.row(id);
        QCOMPARE(row.description, QStringLiteral("Local"));
        QCOMPARE(row.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(row.username, QStringLiteral(" "));
        QCOMPARE(row.password, QStringLiteral("secret"));
        QCOMPARE(row.email, QStringLiteral(" "));
        QCOMPARE(row.connections, 3);
        // Sealed at rest.
        QVERIFY(PasswordVault::isProtected(
            f.sql(QStringLiteral("SELECT Password FROM tblServers")).toString()));
        QVERIFY(f.prompter.calls.isEmpty()); // no password message in add mode
        // The panel downloaded for the new server with the chosen time-out.
        QCOMPARE(f.work.session().download.serverID, id);
        QCOMPARE(PanelFixture::selectedData(f.panel().lstServers), id);
        QVERIFY(f.ws.List1->count() > 0);
        QCOMPARE(f.ws.List1->item(0)->text(), QStringLiteral("Max timeout... 120 seconds."));
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.texts("info").isEmpty(), 20000);
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Done updating the RW Database with  2 news groups."});
        QCOMPARE(f.groupCount(id), 2);
    }

    // Edit mode compares the two password boxes; nothing is saved while they differ.
    void editModeWantsMatchingPasswords()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("alice"), QStringLiteral("secret"));
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->txtPassword->text(), QStringLiteral("secret"));
        QCOMPARE(e->txtVerify->text(), QStringLiteral("secret"));
        e->txtServer->setText(QStringLiteral("Alpha renamed"));
        e->txtPassword->setText(QStringLiteral("new secret"));
        PanelFixture::click(e->Command1);
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Your passwords do not match.  Please try again."});
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QVERIFY(e->isVisible());
        QCOMPARE(e->txtPassword->text(), QStringLiteral("new secret"));
        QCOMPARE(f.row(a).description, QStringLiteral("Alpha"));
        QCOMPARE(f.row(a).password, QStringLiteral("secret"));

        e->txtVerify->setText(QStringLiteral("new secret"));
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.row(a).description, QStringLiteral("Alpha renamed"));
        QCOMPARE(f.row(a).password, QStringLiteral("new secret"));
        QCOMPARE(f.row(a).username, QStringLiteral("alice"));
        QCOMPARE(f.w->Tag, QStringLiteral(" 30"));
        QVERIFY(!f.w->bNewServer);
    }

    // A stored password that cannot be read (its key file gone, or refused because others may
    // read it): Edit says so and why, and OK keeps the stored value unless a new one is typed.
    void unreadablePasswordIsKept_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why");
        QTest::newRow("key gone, nothing typed") << "gone" << "" << "the key file %1 is missing";
        QTest::newRow("key readable by others, nothing typed")
            << "exposed" << "" << "\"chmod 600 %1\"";
        QTest::newRow("key gone, new password typed")
            << "gone" << "fresh secret" << "the key file %1 is missing";
    }
    void unreadablePasswordIsKept()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, why);
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("alice"), QStringLiteral("secret"));
        const QString sealed = f.sql(QStringLiteral("SELECT Password FROM tblServers")).toString();
        const QString keyFile = f.dir.paths().keyFile();
        if (key == QLatin1String("gone"))
            QVERIFY(QFile::remove(keyFile));
        else
            QVERIFY(QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadOther));
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        const QStringList said = f.prompter.texts("info");
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("The stored password of Alpha could not be "
                                                   "read (")),
                 qPrintable(said[0]));
        QVERIFY2(said[0].contains(why.arg(keyFile)), qPrintable(said[0]));
        QVERIFY(said[0].endsWith(QStringLiteral("It is kept unless you type a new one.")));
        QVERIFY(e->txtPassword->text().isEmpty() && e->txtVerify->text().isEmpty());
        QCOMPARE(e->txtUserName->text(), QStringLiteral("alice"));

        e->txtServer->setText(QStringLiteral("Alpha renamed"));
        e->txtPassword->setText(typed);
        e->txtVerify->setText(typed);
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.row(a).description, QStringLiteral("Alpha renamed"));
        const QString stored =
            f.sql(QStringLiteral("SELECT Password FROM tblServers WHERE ServerID = ?"), {a})
                .toString();
        if (typed.isEmpty()) {
            QCOMPARE(stored, sealed);
        } else {
            QVERIFY(PasswordVault::isProtected(stored));
            QCOMPARE(f.row(a).password, typed);
        }
    }

    // An empty user name and password are stored as a single blank and show as empty boxes
    // again; a password with blanks at its ends shows, and is saved again, exactly as stored.
    void storedLogOnShowsAsStored_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("shownUser");
        QTest::addColumn<QString>("shownPass");
        QTest::newRow("none") << " " << " " << "" << "";
        QTest::newRow("blanks at the ends") << " bob" << "  se cret  " << " bob" << "  se cret  ";
        QTest::newRow("plain") << "bob" << "secret" << "bob" << "secret";
    }
    void storedLogOnShowsAsStored()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, shownUser);
        QFETCH(QString, shownPass);
        PanelFixture f;
        FakeNntpServer fake; // the panel downloads the new server's groups
        QVERIFY(f.startOnPanel());
        // Stored through the editor itself.
        addThroughEditor(f, [&](frmUpdateServers& e) {
            e.txtServer->setText(QStringLiteral("Local"));
            e.txtAddress->setText(QStringLiteral("127.0.0.1"));
            e.txtPort->setText(QString::number(fake.port()));
            e.txtUserName->setText(shownUser);
            e.txtPassword->setText(shownPass);
            e.txtVerify->setText(shownPass);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!f.ws.isVisible(), 20000);
        const int id = f.sql(QStringLiteral("SELECT ServerID FROM tblServers")).toInt();
        QCOMPARE(f.row(id).username, user);
        QCOMPARE(f.row(id).password, pass);

        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->txtUserName->text(), shownUser);
        QCOMPARE(e->txtPassword->text(), shownPass);
        QCOMPARE(e->txtVerify->text(), shownPass);
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.row(id).username, user);
        QCOMPARE(f.row(id).password, pass);
    }

    // Every opening starts at " 30 Sec", whatever the last download used.
    void timeoutStartsAtThirtySecondsEveryTime()
    {
        PanelFixture f;
        f.addServer(QStringLiteral("Alpha"));
        QVERIFY(f.startOnPanel());
        for (int round = 0; round < 2; ++round) {
            PanelFixture::click(f.panel().cmdEditServer);
            frmUpdateServers* e = openEditor();
            QVERIFY(e);
            QCOMPARE(e->cmbTimeout->currentText(), QStringLiteral(" 30 Sec"));
            e->cmbTimeout->setCurrentIndex(3);
            PanelFixture::click(e->Command1);
            QCOMPARE(f.w->Tag, QStringLiteral(" 180"));
            QVERIFY(!isFormLoaded("frmUpdateServers"));
        }
    }

    // A server whose row is gone by the time the editor loads: empty boxes, no refresh, and
    // an OK that saves nothing anywhere.
    void editModeWithoutARow()
    {
        PanelFixture f;
        f.addServer(QStringLiteral("Alpha"));
        const int b = f.addServer(QStringLiteral("Beta"));
        QVERIFY(f.startOnPanel());
        QVERIFY(PanelFixture::clickEntry(f.panel().lstServers, b));
        f.sql(QStringLiteral("DELETE FROM tblServers WHERE ServerID = ?"), {b});
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Update EXISTING News Server"));
        QCOMPARE(int(e->serverID()), 0);
        QVERIFY(!e->cmdRefresh->isEnabled());
        QVERIFY(e->txtServer->text().isEmpty() && e->txtAddress->text().isEmpty());
        e->txtServer->setText(QStringLiteral("Ghost"));
        e->txtAddress->setText(QStringLiteral("127.0.0.1"));
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.serverCount(), 1);
        QCOMPARE(f.sql(QStringLiteral("SELECT count(*) FROM tblServers WHERE Description = "
                                      "'Ghost'")).toInt(), 0);
        QCOMPARE(PanelFixture::entries(f.panel().lstServers), QStringList{"Alpha"});
    }

    // The port box and the address take only ports from 1 to 65535, and the two must agree;
    // the address takes only a host name or address. A refused box is named, the window stays
    // open and nothing is stored.
    void portsAreChecked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        const QString portBox =
            QStringLiteral("Please make sure the Port is a number from 1 to 65535");
        const QString addressBox = QStringLiteral(
            "Please make sure the News Server is a host name or address, followed by a colon and "
            "a port from 1 to 65535 when it names one (news.yourisp.com:563 or "
            "[2001:db8::1]:119)");
        QTest::newRow("port 0") << "127.0.0.1" << "0" << portBox;
        QTest::newRow("port 70000") << "127.0.0.1" << "70000" << portBox;
        QTest::newRow("letters") << "127.0.0.1" << "nntp" << portBox;
        QTest::newRow("empty port") << "127.0.0.1" << "" << portBox;
        QTest::newRow("address port 70000") << "127.0.0.1:70000" << "119" << addressBox;
        QTest::newRow("address without its port") << "127.0.0.1:" << "119" << addressBox;
        // The host itself: an IP address (IPv6 in brackets) or a DNS name.
        QTest::newRow("brackets around no IPv6 address") << "[x:5]" << "119" << addressBox;
        QTest::newRow("tab in the host") << "news\texample" << "119" << addressBox;
        QTest::newRow("control character in the host") << "news\x7f.example" << "119"
                                                        << addressBox;
        QTest::newRow("empty label") << "news..example" << "119" << addressBox;
        QTest::newRow("address and box differ")
            << "[::1]:563" << "119"
            << QStringLiteral("The News Server names port 563 and the Port box holds 119.  "
                              "Please make them the same, or leave the port out of the News "
                              "Server.");
    }
    void portsAreChecked()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, message);
        PanelFixture f;
        QVERIFY(f.startOnPanel());
        bool stayedOpen = false;
        addThroughEditor(f, [&](frmUpdateServers& e) {
            e.txtServer->setText(QStringLiteral("Local"));
            e.txtAddress->setText(address);
            e.txtPort->setText(port);
        }, &stayedOpen);
        QVERIFY(stayedOpen);
        QCOMPARE(f.prompter.texts("info"), QStringList{message});
        QCOMPARE(f.prompter.calls[0].title, kTitle);
        QCOMPARE(f.serverCount(), 0);
    }

    // A name typed with non-ASCII letters is stored in its ASCII form, the one the resolver
    // takes; an ASCII name is stored as it was typed.
    void nonAsciiNameIsStoredAsAscii()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        e->txtAddress->setText(QString::fromUtf8("News.Bücher.example"));
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QVERIFY(f.prompter.calls.isEmpty());
        QCOMPARE(f.row(a).address, QStringLiteral("news.xn--bcher-kva.example"));
    }

    // A stored address outside the host rule (a tab in it) is shown as it is; Refresh List and
    // OK refuse it with the box named, and nothing is downloaded or changed.
    void storedAddressOutsideTheRuleIsRefused()
    {
        PanelFixture f;
        FakeNntpServer fake;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.sql(QStringLiteral("UPDATE tblServers SET Address = '127.0.0.1' || char(9) || 'x', "
                             "Port = ? WHERE ServerID = ?"),
              {fake.port(), a});
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->txtAddress->text(), QStringLiteral("127.0.0.1\tx"));
        PanelFixture::click(e->cmdRefresh);
        PanelFixture::click(e->Command1);
        const QString addressBox = QStringLiteral(
            "Please make sure the News Server is a host name or address, followed by a colon and "
            "a port from 1 to 65535 when it names one (news.yourisp.com:563 or "
            "[2001:db8::1]:119)");
        QCOMPARE(f.prompter.texts("info"), QStringList({addressBox, addressBox}));
        QVERIFY(e->isVisible());
        QCOMPARE(fake.connections, 0);
        QVERIFY(!f.ws.isVisible());
        QCOMPARE(f.row(a).address, QStringLiteral("127.0.0.1\tx"));
        e->close();
    }

    // Choosing a security proposes its usual port while the box holds the usual port of the
    // one before; a port the user typed stays. A port typed into the address goes to the box,
    // and OK stores the host, the port and the security in their columns.
    void securityAndPortAsTheUserTypesThem()
    {
        PanelFixture f;
        FakeNntpServer fake; // the panel downloads the new server's groups
        fake.groups = {"alt.test"};
        QVERIFY(f.startOnPanel());
        addThroughEditor(f, [&](frmUpdateServers& e) {
            QCOMPARE(entries(e.cmbSecurity), (QStringList{"None", "STARTTLS", "TLS"}));
            QCOMPARE(e.cmbSecurity->currentText(), QStringLiteral("None"));
            QCOMPARE(e.txtPort->text(), QStringLiteral("119"));
            e.cmbSecurity->setFocus();
            QTest::keyClick(e.cmbSecurity, Qt::Key_End);
            QCOMPARE(e.cmbSecurity->currentText(), QStringLiteral("TLS"));
            QCOMPARE(e.txtPort->text(), QStringLiteral("563"));
            QTest::keyClick(e.cmbSecurity, Qt::Key_Up);
            QCOMPARE(e.txtPort->text(), QStringLiteral("119"));
            e.txtPort->selectAll();
            QTest::keyClicks(e.txtPort, QStringLiteral("1119"));
            QTest::keyClick(e.cmbSecurity, Qt::Key_Down);
            QCOMPARE(e.txtPort->text(), QStringLiteral("1119"));
            QTest::keyClick(e.cmbSecurity, Qt::Key_Home);
            QCOMPARE(e.txtPort->text(), QStringLiteral("1119"));

            QTest::keyClicks(e.txtServer, QStringLiteral("Local"));
            QTest::keyClicks(e.txtAddress,
                             QStringLiteral("127.0.0.1:") + QString::number(fake.port()));
            QCOMPARE(e.txtPort->text(), QString::number(fake.port()));
        });
        QCOMPARE(f.serverCount(), 1);
        const int id = f.sql(QStringLiteral("SELECT ServerID FROM tblServers")).toInt();
        const ServerRow row = f.row(id);
        QCOMPARE(row.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(row.port, int(fake.port()));
        QCOMPARE(row.security, QStringLiteral("None"));
        QVERIFY(row.trustedCertificate.isEmpty());
        // The download went to that port.
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.texts("info").isEmpty(), 20000);
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Done updating the RW Database with  1 news groups."});
    }

    // Edit mode shows the stored port, security and trusted certificate; Forget drops the
    // certificate on OK, and a changed security is saved.
    void editModeShowsAndForgetsTheCertificate()
    {
        PanelFixture f;
        const QString pin = QStringLiteral("AB:").repeated(31) + QStringLiteral("AB");
        const int a = addPinnedServer(f, pin);
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->txtPort->text(), QStringLiteral("8563"));
        QCOMPARE(e->cmbSecurity->currentText(), QStringLiteral("TLS"));
        QVERIFY(e->lblCertificate->isVisible());
        const QStringList shown = e->lblCertificate->text().split('\n');
        QCOMPARE(shown.size(), 3); // the fingerprint on two lines of 16 pairs
        QCOMPARE(shown[1] + ':' + shown[2], pin);
        // Saved unchanged, the certificate stays.
        PanelFixture::click(e->Command1);
        QCOMPARE(f.row(a).trustedCertificate, pin);

        PanelFixture::click(f.panel().cmdEditServer);
        e = openEditor();
        QVERIFY(e);
        PanelFixture::click(e->cmdForget);
        QVERIFY(!e->lblCertificate->isVisible());
        e->cmbSecurity->setCurrentIndex(e->cmbSecurity->findText(QStringLiteral("STARTTLS")));
        QCOMPARE(e->txtPort->text(), QStringLiteral("8563")); // typed by the user: it stays
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        const ServerRow row = f.row(a);
        QVERIFY(row.trustedCertificate.isEmpty());
        QCOMPARE(row.security, QStringLiteral("STARTTLS"));
        QCOMPARE(row.port, 8563);
        QCOMPARE(row.address, QStringLiteral("news.example"));
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // Edit mode shows the stored number of connections, from 1 to 50; OK stores the number
    // typed, and the next opening shows it.
    void editModeStoresTheConnections()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"), QStringLiteral("news.example"));
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->spnConnections->value(), 1);
        QCOMPARE(e->spnConnections->minimum(), 1);
        QCOMPARE(e->spnConnections->maximum(), 50);
        e->spnConnections->setFocus();
        e->spnConnections->selectAll();
        QTest::keyClicks(e->spnConnections, QStringLiteral("8"));
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QCOMPARE(f.row(a).connections, 8);
        QCOMPARE(f.sql(QStringLiteral("SELECT Connections FROM tblServers WHERE ServerID = ?"), {a})
                     .toInt(),
                 8);

        PanelFixture::click(f.panel().cmdEditServer);
        e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->spnConnections->value(), 8);
        PanelFixture::click(e->Command2);
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // A certificate trusted during Refresh List belongs to the endpoint typed for it, which
    // may not be saved: the saved server (TLS on port A, A's certificate trusted) keeps its own
    // after Cancel, and after a window closed before the answer; OK stores the typed port B
    // with B's certificate. While B stays typed, a second Refresh List does not ask again.
    void refreshTrustStaysWithTheTypedEndpoint_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("window closed before Yes") << "closed";
        QTest::newRow("OK") << "ok";
    }
    void refreshTrustStaysWithTheTypedEndpoint()
    {
        QFETCH(QString, ending);
        TestCertificates certs;
        QVERIFY2(certs.make(), qPrintable(certs.error()));
        using Kind = TestCertificates::Kind;
        FakeNntpServer saved, typed;
        for (auto [fake, kind] : {std::pair{&saved, Kind::SelfSigned}, {&typed, Kind::Changed}}) {
            const auto files = certs.files(kind);
            QVERIFY(fake->serveTls(FakeNntpServer::Tls::Implicit, files.cert, files.key));
            fake->groups = {"alt.test"};
        }
        const QString savedPin = certificateFingerprint(certs.certificate(Kind::SelfSigned));
        const QString typedPin = certificateFingerprint(certs.certificate(Kind::Changed));
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.sql(QStringLiteral("UPDATE tblServers SET Port = ?, Security = 'TLS', "
                             "TrustedCertificate = ? WHERE ServerID = ?"),
              {saved.port(), savedPin, a});
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        QPointer<frmUpdateServers> e = openEditor();
        QVERIFY(e);
        e->txtPort->setText(QString::number(typed.port()));
        f.prompter.answers = {true};
        if (ending == QLatin1String("closed"))
            f.prompter.onCall = [&](const PromptCall& call) {
                if (call.kind == QLatin1String("ask"))
                    PanelFixture::click(e->Command2);
            };
        PanelFixture::click(e->cmdRefresh);
        QTRY_COMPARE_WITH_TIMEOUT(f.prompter.texts("info"),
                                  QStringList{"Done updating the RW Database with  1 news groups."},
                                  20000);
        f.prompter.onCall = nullptr;
        QCOMPARE(f.prompter.texts("ask").size(), 1);
        QVERIFY(f.prompter.texts("ask")[0].contains(typedPin));
        QCOMPARE(typed.encryptedConnections, 1);
        QCOMPARE(saved.connections, 0);
        // Until OK, nothing of it is stored.
        QCOMPARE(f.row(a).trustedCertificate, savedPin);
        QCOMPARE(f.row(a).port, int(saved.port()));
        if (ending == QLatin1String("closed")) {
            QVERIFY(!e || !e->isVisible());
            QCOMPARE(logLines(f.ws).filter(QStringLiteral("WARNING [CERTIFICATE NOT KEPT]"))
                         .size(), 1);
        } else if (ending == QLatin1String("cancel")) {
            PanelFixture::click(e->Command2);
        } else {
            f.prompter.calls.clear();
            PanelFixture::click(e->cmdRefresh);
            QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.texts("info").isEmpty(), 20000);
            QVERIFY(f.prompter.texts("ask").isEmpty());
            QCOMPARE(typed.encryptedConnections, 2);
            PanelFixture::click(e->Command1);
        }
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        const ServerRow row = f.row(a);
        const bool ok = ending == QLatin1String("ok");
        QCOMPARE(row.trustedCertificate, ok ? typedPin : savedPin);
        QCOMPARE(row.port, int(ok ? typed.port() : saved.port()));
    }

    // A trusted certificate belongs to the host, port and security it was trusted for: OK with
    // any of them changed drops it; the same endpoint (the host's case aside) keeps it.
    void changedEndpointDropsTheCertificate_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("security");
        QTest::addColumn<bool>("kept");
        QTest::newRow("unchanged") << "news.example" << "8563" << "TLS" << true;
        QTest::newRow("host in capitals") << "NEWS.Example" << "8563" << "TLS" << true;
        QTest::newRow("port named in the address") << "news.example:8563" << "8563" << "TLS"
                                                   << true;
        QTest::newRow("another host") << "news2.example" << "8563" << "TLS" << false;
        QTest::newRow("another port") << "news.example" << "563" << "TLS" << false;
        QTest::newRow("another security") << "news.example" << "8563" << "STARTTLS" << false;
    }
    void changedEndpointDropsTheCertificate()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, security);
        QFETCH(bool, kept);
        PanelFixture f;
        const QString pin = QStringLiteral("CD:").repeated(31) + QStringLiteral("CD");
        const int a = addPinnedServer(f, pin);
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        e->txtAddress->setText(address);
        e->cmbSecurity->setCurrentIndex(e->cmbSecurity->findText(security));
        e->txtPort->setText(port);
        PanelFixture::click(e->Command1);
        QVERIFY(!isFormLoaded("frmUpdateServers"));
        QVERIFY(f.prompter.calls.isEmpty());
        const ServerRow row = f.row(a);
        QCOMPARE(row.port, port.toInt());
        QCOMPARE(row.security, security);
        QCOMPARE(row.trustedCertificate, kept ? pin : QString());
        QCOMPARE(f.sql(QStringLiteral("SELECT TrustedCertificate IS NULL FROM tblServers WHERE "
                                      "ServerID = ?"),
                       {a}).toBool(),
                 !kept);
    }

    // A save the database refuses is named, and the window keeps what was typed.
    void refusedSaveKeepsTheWindow()
    {
        PanelFixture f;
        const int a = f.addServer(QStringLiteral("Alpha"));
        f.sql(QStringLiteral("CREATE TRIGGER keepServers BEFORE UPDATE ON tblServers BEGIN "
                             "SELECT RAISE(ABORT, 'servers stay as they are'); END"));
        QVERIFY(f.startOnPanel());
        PanelFixture::click(f.panel().cmdEditServer);
        frmUpdateServers* e = openEditor();
        QVERIFY(e);
        e->txtServer->setText(QStringLiteral("Alpha renamed"));
        PanelFixture::click(e->Command1);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Ravenwire was unable to save the news server Alpha renamed "
                                "(servers stay as they are)."));
        QVERIFY(e->isVisible());
        QCOMPARE(e->txtServer->text(), QStringLiteral("Alpha renamed"));
        QCOMPARE(f.row(a).description, QStringLiteral("Alpha"));
        e->close();
    }
};

QTEST_MAIN(TestServerEditor)
#include "tst_servereditor.moc"
