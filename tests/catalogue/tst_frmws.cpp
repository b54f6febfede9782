// The progress window itself: its size rules, the details button, the title while minimised,
// the animation, and how every way of ending the work (Cancel, Close, the close box) ends it.
#include "CatalogueFixture.h"
#include "FakeNntpServer.h"
#include "ModalScript.h"
#include "SpoolArticle.h"
#include "TestFiles.h"
#include "TestPostingSettings.h"

#include "catalogue/AnimationPicture.h"
#include "catalogue/LogView.h"
#include "catalogue/RunProgressText.h"
#include "engine/PostingSettings.h"
#include "store/GroupStatements.h"
#include "ui/WidgetPrompter.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
constexpr int kHeightWithoutLog = 1365 / 15;
constexpr int kHeightWithLog = 3135 / 15;
constexpr int kMinimumWidth = 4500 / 15;

// The picture in front: the last of the window's pictures in stacking order.
AnimationPicture* frontPicture(frmWS& ws)
{
    AnimationPicture* front = nullptr;
    for (QObject* child : ws.children())
        if (auto* p = qobject_cast<AnimationPicture*>(child))
            front = p;
    return front;
}

// Puts these groups into list 1 of server 1.
void addListGroups(CatalogueFixture& f, const QStringList& groups)
{
    {
        QSqlDatabase db = openConnection(f.paths().databaseFile(), QStringLiteral("fill"));
        GroupAppender appender(db, 1);
        for (const QString& g : groups)
            appender.append(g.toUtf8());
        QSqlQuery(db).exec(QStringLiteral("UPDATE tblMaster SET List1 = 'Y'"));
    }
    closeConnection(QStringLiteral("fill"));
}

// Paints the log's lines as usual and notes which rows it was asked to measure and to paint.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable QList<int> measured;
    mutable QList<int> painted;
    mutable QList<int> paintedSelected; // of them, the rows painted as selected
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        measured << index.row();
        return QStyledItemDelegate::sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painted << index.row();
        if (option.state & QStyle::State_Selected)
            paintedSelected << index.row();
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// The texts a label showed each time it was painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
    QString last() const { return texts_.value(texts_.size() - 1); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            texts_ << label_->text();
        return false;
    }

private:
    QLabel* label_;
    QStringList texts_;
};

// What the user sees of the log: the last line the current and only selected one, wholly in
// view.
void verifyLastLineShown(frmWS& ws)
{
    QAbstractItemView* view = ws.List1;
    const int last = ws.logLineCount() - 1;
    QVERIFY(last >= 0);
    const QModelIndex index = view->model()->index(last, 0);
    QCOMPARE(view->currentIndex().row(), last);
    QVERIFY(view->selectionModel()->isSelected(index));
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
    QVERIFY2(view->viewport()->rect().contains(view->visualRect(index)),
             qPrintable(QStringLiteral("last line at %1,%2 %3x%4")
                            .arg(view->visualRect(index).x())
                            .arg(view->visualRect(index).y())
                            .arg(view->visualRect(index).width())
                            .arg(view->visualRect(index).height())));
}

// The log takes its new lines in within a frame: waits for that (with room for a busy
// machine), then checks what the user sees.
void waitForLastLineShown(frmWS& ws)
{
    const int last = ws.logLineCount() - 1;
    QTRY_COMPARE_WITH_TIMEOUT(ws.List1->currentIndex().row(), last, 10 * LogView::kFollowMs);
    verifyLastLineShown(ws);
}

// Counts the paintings of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The report of a run over four connections at a given point.
RunProgress runAt(int postsDone, qint64 elapsedMs)
{
    RunProgress p;
    p.postsDone = postsDone;
    p.postsTotal = 200;
    p.articlesDone = postsDone * 3;
    p.bytesSent = p.articlesDone * 500000;
    p.elapsedMs = elapsedMs;
    p.connectionsInUse = 4;
    p.connections = 4;
    return p;
}

QProgressBar* runBar(frmWS& ws)
{
    return ws.findChild<QProgressBar*>(QStringLiteral("runBar"));
}
QLabel* runFigures(frmWS& ws)
{
    return ws.findChild<QLabel*>(QStringLiteral("runFigures"));
}

// Counts the times a window is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// The log as it stood when the window was hidden, and whether it was maximised meanwhile.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(CatalogueFixture& f) : f_(f) {}
    QStringList logAtHide;
    bool maximised = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && logAtHide.isEmpty())
            logAtHide = f_.logLines();
        if (event->type() == QEvent::WindowStateChange && f_.ws.isMaximized())
            maximised = true;
        return false;
    }

private:
    CatalogueFixture& f_;
};

PostingSettings settingsFor(quint16 port)
{
    PostingSettings s = testPostingSettings();
    s.connection.port = port;
    s.messageText = QStringLiteral("Hello.");
    return s;
}
// A run of one post with the files of `folder` as yEnc attachments in parts of 1000 bytes.
PostingSettings yencSettingsFor(quint16 port, const QString& folder)
{
    PostingSettings s = settingsFor(port);
    s.attachFromDirectory = true;
    s.attachmentDirectory = folder;
    s.attachmentsPerPostChoice = 1;
    s.binaryAttachments = true;
    s.yencAttachments = true;
    s.yencPartSize = 1000;
    return s;
}
} // namespace

class TestFrmWS : public QObject {
    Q_OBJECT
private slots:
    void controlsAndOpening()
    {
        CatalogueFixture f;
        for (const char* name : {"Picture1(0)", "Picture1(1)", "Picture1(2)", "picLoad(0)",
                                 "picLoad(1)", "picLoad(2)", "Label1", "statBorder",
                                 "lblStatusBar", "Command6", "cmdDetails", "List1", "Timer1"})
            QVERIFY2(f.ws.findChild<QObject*>(name), name);
        QCOMPARE(f.ws.objectName(), QStringLiteral("frmWS"));
        f.work.session().postCount = 5;
        f.work.session().postNews = true;
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        f.wizard.setWindowIcon(QIcon(icon));
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QCOMPARE(f.ws.Command6->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f.ws.cmdDetails->text(), QStringLiteral("No &Details"));
        QCOMPARE(f.ws.width(), kMinimumWidth); // designed 4350 wide, widened to 4500
        QCOMPARE(f.ws.height(), 2730 / 15);
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting groups..."));
        QCOMPARE(f.ws.windowIcon().cacheKey(), f.wizard.windowIcon().cacheKey());
        QVERIFY(f.ws.Timer1->isActive());
        QCOMPARE(f.ws.Timer1->interval(), 400);
        QVERIFY(!f.ws.lblStatusBar->isVisible());
        QVERIFY(!f.ws.statBorder->isVisible());
        QCOMPARE(f.work.session().postCount, 0);
        QVERIFY(!f.work.session().postNews);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.ws.Picture1[i]->geometry(), f.ws.Picture1[0]->geometry());
            QCOMPARE(f.ws.picLoad[i]->geometry(), f.ws.Picture1[0]->geometry());
        }
        QCOMPARE(frontPicture(f.ws), f.ws.Picture1[0]);
    }

    void detailsToggle()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), kHeightWithoutLog);
        QCOMPARE(f.ws.cmdDetails->text(), QStringLiteral("&Details >>"));
        QVERIFY(!f.ws.detailsShown);
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), kHeightWithLog); // not the 2730 of the opening
        QCOMPARE(f.ws.cmdDetails->text(), QStringLiteral("No &Details"));
        QVERIFY(f.ws.detailsShown);
    }

    // Maximised or minimised, the details button first restores the window, either way.
    void detailsWhileMaximisedRestoresFirst_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("logHiddenBefore");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("caption");
        QTest::newRow("maximised, hiding the log") << false << false << kHeightWithoutLog
                                                   << "&Details >>";
        QTest::newRow("minimised, hiding the log") << true << false << kHeightWithoutLog
                                                   << "&Details >>";
        QTest::newRow("maximised, showing the log") << false << true << kHeightWithLog
                                                    << "No &Details";
        QTest::newRow("minimised, showing the log") << true << true << kHeightWithLog
                                                    << "No &Details";
    }
    void detailsWhileMaximisedRestoresFirst()
    {
        QFETCH(bool, minimised);
        QFETCH(bool, logHiddenBefore);
        QFETCH(int, height);
        QFETCH(QString, caption);
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        if (logHiddenBefore) {
            f.ws.cmdDetails->click();
            QTRY_COMPARE(f.ws.height(), kHeightWithoutLog);
        }
        if (minimised) {
            f.ws.showMinimized();
            QTRY_VERIFY(f.ws.isMinimized());
        } else {
            f.ws.maximise();
            QTRY_VERIFY(f.ws.isMaximized());
        }
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), height);
        QVERIFY(!f.ws.isMaximized());
        QVERIFY(!f.ws.isMinimized());
        QCOMPARE(f.ws.cmdDetails->text(), caption);
        QCOMPARE(f.ws.detailsShown, logHiddenBefore);
    }

    void narrowerThanMinimum()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.resize(150, 250);
        QTRY_COMPARE(f.ws.width(), kMinimumWidth);
        QTRY_COMPARE(f.ws.List1->width(), kMinimumWidth - f.ws.List1->x() - 150 / 15);
        QCOMPARE(f.ws.List1->height(), f.ws.height() - f.ws.List1->y() - 300 / 15);
        QCOMPARE(f.ws.cmdDetails->x(), kMinimumWidth - f.ws.cmdDetails->width() - 200 / 15);
        QCOMPARE(f.ws.Command6->x(), f.ws.cmdDetails->x());
        QVERIFY(f.ws.Command6->y() < f.ws.cmdDetails->y());
    }

    void minimisedTitleFollowsStatus()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.setStatus(QStringLiteral("Connecting to host..."));
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting groups..."));
        f.ws.showMinimized();
        QTRY_VERIFY(f.ws.isMinimized());
        for (const QString& status : {QStringLiteral("Connecting to host 3 seconds"),
                                      QStringLiteral("12 of 40 groups posted.")}) {
            f.ws.setStatus(status);
            QCOMPARE(f.ws.windowTitle(), status);
            QCOMPARE(f.ws.Label1->text(), status);
        }
    }

    // Restored from minimised, the window takes the resizing title again instead of keeping the
    // last status caption.
    void titleAfterRestoringFromMinimised_data()
    {
        QTest::addColumn<bool>("gettingGroups");
        QTest::addColumn<QString>("title");
        QTest::newRow("posting") << false << "Posting groups...";
        QTest::newRow("downloading") << true << "Downloading groups...";
    }
    void titleAfterRestoringFromMinimised()
    {
        QFETCH(bool, gettingGroups);
        QFETCH(QString, title);
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.work.session().gettingGroups = gettingGroups;
        f.ws.showMinimized();
        QTRY_VERIFY(f.ws.isMinimized());
        f.ws.setStatus(QStringLiteral("3 of 40 groups posted."));
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("3 of 40 groups posted."));
        f.ws.showNormal();
        QTRY_VERIFY(!f.ws.isMinimized());
        QTRY_COMPARE(f.ws.windowTitle(), title);
        QCOMPARE(f.ws.width(), kMinimumWidth);
    }

    // The title a run set last stays whatever resizes the window afterwards: a window manager
    // resizes a maximised window when it gets to it, after the run has set its title.
    void runTitleStaysAfterLaterResizes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("resized by the user") << "resize";
        QTest::newRow("late resize of the maximising") << "lateresize";
        QTest::newRow("minimised and restored") << "minimise";
    }
    void runTitleStaysAfterLaterResizes()
    {
        QFETCH(QString, how);
        CatalogueFixture f;
        addListGroups(f, groupNames(2, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        f.wizard.hide();
        f.work.doPosts(settingsFor(fake.port()));
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting Summary"));
        if (how == "resize") {
            f.ws.showNormal();
            f.ws.resize(kMinimumWidth + 40, kHeightWithLog + 30);
            QTRY_COMPARE(f.ws.width(), kMinimumWidth + 40);
        } else if (how == "lateresize") {
            QResizeEvent late(f.ws.size() + QSize(10, 10), f.ws.size());
            QCoreApplication::sendEvent(&f.ws, &late);
        } else {
            f.ws.showMinimized();
            QTRY_VERIFY(f.ws.isMinimized());
            f.ws.setStatus(QStringLiteral("Done."));
            f.ws.showNormal();
            QTRY_VERIFY(!f.ws.isMinimized());
        }
        QCoreApplication::processEvents();
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting Summary"));
        // The next opening takes the resizing title again.
        f.ws.Command6->click();
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        f.ws.resize(kMinimumWidth + 20, kHeightWithLog);
        QTRY_COMPARE(f.ws.windowTitle(), QStringLiteral("Posting groups..."));
    }

    // To a screen reader the log is a list whose items are its lines, the run's summary and a
    // line not yet taken into the view included; the newest line is the selected one.
    void logReadByAssistiveTechnology()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(2, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        f.wizard.hide();
        f.work.doPosts(settingsFor(fake.port()));
        // The log takes the summary in within a frame.
        QTRY_COMPARE_WITH_TIMEOUT(f.ws.List1->currentRow(), f.ws.logLineCount() - 1,
                                  10 * LogView::kFollowMs);
        QAccessibleInterface* log = QAccessible::queryAccessibleInterface(f.ws.List1);
        QVERIFY(log);
        QCOMPARE(log->role(), QAccessible::List);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&f.ws);
        QVERIFY(window->indexOfChild(log) >= 0);
        QCOMPARE(log->parent(), window);
        const QStringList lines = f.logLines();
        QVERIFY(lines.contains(QStringLiteral("POSTING COMPLETE")));
        QVERIFY(lines.contains(QStringLiteral("   Total Posting Successes : 2")));
        QCOMPARE(log->childCount(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QAccessibleInterface* line = log->child(i);
            QVERIFY(line);
            QCOMPARE(line->role(), QAccessible::ListItem);
            QCOMPARE(line->text(QAccessible::Name), lines[i]);
            QCOMPARE(log->indexOfChild(line), i);
            QCOMPARE(line->parent(), log);
            QCOMPARE(line->state().selected, i == lines.size() - 1);
        }
        QVERIFY(!log->child(lines.size()));
        const QRect newest = log->child(lines.size() - 1)->rect();
        QCOMPARE(log->childAt(newest.center().x(), newest.center().y()),
                 log->child(lines.size() - 1));

        f.ws.addLogLine(QStringLiteral("one line more"));
        QCOMPARE(log->childCount(), lines.size() + 1);
        QCOMPARE(log->child(lines.size())->text(QAccessible::Name),
                 QStringLiteral("one line more"));
        QAccessibleInterface* first = log->child(0);
        f.ws.clearLog();
        QCOMPARE(log->childCount(), 0);
        QVERIFY(!first->isValid());
    }

    // A greeting of 502 holding markup and a link, in the real window with the real message
    // boxes: the box, the status and the log show the server's words as they are.
    void refusingGreetingShownAsPlainText()
    {
        const QString refusal = QStringLiteral(
            "502 <b>x</b> <a href=\"http://phish.example/\">news.example.com/account</a>");
        TempProgramDir dir;
        createDatabaseFile(dir.paths().databaseFile());
        WidgetPrompter prompter;
        EventPump pump;
        QWidget wizard;
        SteadyClock clock;
        frmWS ws(pump);
        ServerWork work(ws, prompter, pump, clock, dir.paths());
        ws.setWork(&work);
        ws.setWizard(&wizard);
        FakeNntpServer fake;
        fake.greeting = refusal.toUtf8() + "\r\n";
        QStringList boxTexts;
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(!label->openExternalLinks());
            boxTexts << label->text();
            box->close();
        });
        wizard.hide();
        work.doPosts(settingsFor(fake.port()));
        QVERIFY(script.done());
        QVERIFY2(script.unexpected.isEmpty(), qPrintable(script.unexpected.join(", ")));
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY2(boxTexts[0].contains(refusal), qPrintable(boxTexts[0]));
        QCOMPARE(ws.Label1->textFormat(), Qt::PlainText);
        bool logged = false;
        for (int i = 0; i < ws.List1->count(); ++i)
            logged = logged || ws.List1->item(i)->text().contains(refusal);
        QVERIFY(logged);
        ws.hide();
    }

    // Frames follow each other 0, 1, 2; the import shows its own three.
    void animation()
    {
        CatalogueFixture f;
        f.ws.show();
        NntpSession& s = f.work.session();
        f.ws.Timer1->stop();
        f.ws.frameNo = 0;
        for (int frame : {0, 1, 2, 0, 1}) {
            f.ws.Timer1_Timer();
            QCOMPARE(frontPicture(f.ws), f.ws.Picture1[frame]);
        }
        s.download.importing = true;
        for (int frame : {2, 0, 1}) {
            f.ws.Timer1_Timer();
            QCOMPARE(frontPicture(f.ws), f.ws.picLoad[frame]);
        }
        // A tick after the work was stopped still animates, then the timer stops.
        f.ws.Timer1->start();
        s.aborted = true;
        f.ws.Timer1_Timer();
        QCOMPARE(frontPicture(f.ws), f.ws.picLoad[2]);
        QVERIFY(!f.ws.Timer1->isActive());
        // The pictures are painted, not blank.
        const QImage image = f.ws.Picture1[0]->grab().toImage();
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2)
                != image.pixelColor(0, 0));
    }

    // A line costs the same whatever the log's length: adding one measures no line, paints only
    // rows on screen, and the lines added between two pumps are selected once, within a frame.
    void logLineCostDoesNotGrowWithTheLog()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QAbstractItemView* view = f.ws.List1;
        auto* delegate = new CountingDelegate(view);
        view->setItemDelegate(delegate);
        int selections = 0;
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged,
                         [&] { ++selections; });
        for (int lines : {20, 900}) {
            f.ws.clearLog();
            delegate->painted.clear();
            for (int i = 0; i < lines; ++i)
                f.ws.addLogLine(QStringLiteral("line %1").arg(i));
            f.pump.pump();
            QTRY_VERIFY(delegate->painted.contains(lines - 1));
            delegate->measured.clear();
            delegate->painted.clear();
            selections = 0;

            for (const char* line : {"Posting to : alt.one", "    Subject: one", "Connected"})
                f.ws.addLogLine(QString::fromLatin1(line));
            QCOMPARE(selections, 0);
            f.pump.pump();
            QTRY_COMPARE_WITH_TIMEOUT(selections, 1, 10 * LogView::kFollowMs);
            QTRY_VERIFY(delegate->painted.contains(lines + 2));
            QVERIFY2(delegate->measured.isEmpty(),
                     qPrintable(QStringLiteral("%1 rows measured in a log of %2 lines")
                                    .arg(delegate->measured.size())
                                    .arg(lines + 3)));
            // Only rows on screen were painted, however long the log.
            const int rowHeight = view->visualRect(view->model()->index(lines, 0)).height();
            const int rowsOnScreen = view->viewport()->height() / rowHeight + 1;
            const int firstOnScreen = view->indexAt(QPoint(1, 1)).row();
            for (int row : std::as_const(delegate->painted))
                QVERIFY2(row >= firstOnScreen && row < firstOnScreen + rowsOnScreen,
                         qPrintable(QStringLiteral("row %1 painted, off screen").arg(row)));
            verifyLastLineShown(f.ws);
        }
    }

    // A run's pumps and its waits for the server take the log's new lines in at most once a
    // frame (of the log's own, and at each frame the window paints); the last line is taken in
    // all the same.
    void newLinesTakenInOnceAFrame()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QAbstractItemView* view = f.ws.List1;
        f.ws.addLogLine(QStringLiteral("first"));
        f.pump.pump();
        waitForLastLineShown(f.ws);
        int selections = 0;
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged,
                         [&] { ++selections; });
        QElapsedTimer waited;
        waited.start();
        int lines = 1;
        while (waited.elapsed() < 3 * LogView::kFollowMs) {
            f.ws.addLogLine(QStringLiteral("line %1").arg(lines++));
            if (lines % 2)
                f.pump.pump();
            else
                QCoreApplication::processEvents(); // a pass of a wait
        }
        // Once a frame of the log's own, and once for each frame the window paints.
        const int frames = int(waited.elapsed() / LogView::kFollowMs) + 1;
        QVERIFY2(selections <= 2 * frames,
                 qPrintable(QStringLiteral("%1 selections for %2 lines in %3 ms")
                                .arg(selections)
                                .arg(lines)
                                .arg(waited.elapsed())));
        waitForLastLineShown(f.ws);
        QCOMPARE(view->currentIndex().row(), lines - 1);
    }

    // The last lines logged are taken in within a frame though nothing else wakes the event
    // loop (the end of a run, the window hidden); without the log's own timer it would wait for
    // the end of the loop.
    void lastLinesTakenInThoughNothingElseHappens()
    {
        CatalogueFixture f;
        QAbstractItemView* view = f.ws.List1;
        f.ws.addLogLine(QStringLiteral("first"));
        QTRY_COMPARE(view->currentIndex().row(), 0);
        f.ws.addLogLine(QStringLiteral("second")); // less than a frame after the first
        QElapsedTimer since;
        since.start();
        qint64 selectedAt = -1;
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged,
                         [&] { selectedAt = since.elapsed(); });
        QEventLoop loop;
        QTimer::singleShot(6 * LogView::kFollowMs, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY2(selectedAt >= 0 && selectedAt < 4 * LogView::kFollowMs,
                 qPrintable(QStringLiteral("selected after %1 ms").arg(selectedAt)));
    }

    // A frame the window paints shows every line logged so far, also when the log took lines
    // in less than a frame before (and would take the newest in only after the frame).
    void frameShowsEveryLineLogged()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QAbstractItemView* view = f.ws.List1;
        auto* delegate = new CountingDelegate(view);
        view->setItemDelegate(delegate);
        f.ws.addLogLine(QStringLiteral("first"));
        waitForLastLineShown(f.ws);
        PaintedTexts status(f.ws.Label1);
        // The lines must come within the frame after the status's; a machine too busy for that
        // gets another try.
        for (int attempt = 1; attempt <= 5; ++attempt) {
            QTest::qWait(2 * frmWS::kFrameMs);
            // A frame for the status alone, then, a quarter of a frame later, a line the log
            // takes in at once (it took none for a frame) and one it takes in only a frame
            // after that.
            const QString text = QStringLiteral("status %1").arg(attempt);
            f.ws.setStatus(text);
            QElapsedTimer limit;
            limit.start();
            while (status.last() != text && limit.elapsed() < 10 * frmWS::kFrameMs)
                QCoreApplication::processEvents();
            QCOMPARE(status.last(), text);
            QElapsedTimer sinceFrame;
            sinceFrame.start();
            QTest::qWait(frmWS::kFrameMs / 4);
            delegate->paintedSelected.clear();
            f.ws.addLogLine(QStringLiteral("taken in at once"));
            QCoreApplication::processEvents();
            QCOMPARE(view->currentIndex().row(), f.ws.logLineCount() - 1);
            f.ws.addLogLine(QStringLiteral("taken in a frame later"));
            QCoreApplication::processEvents();
            if (sinceFrame.elapsed() >= frmWS::kFrameMs * 3 / 4)
                continue;
            // The next frame, due a frame after the status's, shows the last line selected.
            QTRY_VERIFY_WITH_TIMEOUT(!delegate->paintedSelected.isEmpty(),
                                     10 * frmWS::kFrameMs);
            QCOMPARE(delegate->paintedSelected.first(), f.ws.logLineCount() - 1);
            verifyLastLineShown(f.ws);
            return;
        }
        QSKIP("the machine was too busy to log the lines within a frame");
    }

    // New lines wake the event loop no further: the log's scroll area hears of a longer log
    // only when its scroll bar must appear (a queued notice a line would cost a run a round of
    // the event loop through the system for every line). The bar still follows the log.
    void newLinesPostNoNoticeToTheScrollArea()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        for (int i = 0; i < 100; ++i)
            f.ws.addLogLine(QStringLiteral("line %1").arg(i));
        f.pump.pump();
        f.pump.pump();
        waitForLastLineShown(f.ws);
        QVERIFY(f.ws.List1->verticalScrollBar()->isVisible());
        struct QueuedCalls : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::MetaCall;
                return false;
            }
        } queued;
        f.ws.List1->installEventFilter(&queued);
        for (int i = 0; i < 50; ++i) {
            f.ws.addLogLine(QStringLiteral("more %1").arg(i));
            f.pump.pump();
        }
        waitForLastLineShown(f.ws);
        QCOMPARE(queued.count, 0);
        QScrollBar* bar = f.ws.List1->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(bar->maximum() >= 150 - 30);
        f.ws.List1->removeEventFilter(&queued);
    }

    // Taking new lines in and scrolling to the newest starts no timer on the log or its scroll
    // bars: a zero-time timer would keep the next wait of the event loop from sleeping, once for
    // every line a run logs. A scroll bar moved by the view still moves the lines.
    void followingNewLinesStartsNoTimers()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        for (int i = 0; i < 100; ++i)
            f.ws.addLogLine(QStringLiteral("line %1").arg(i));
        f.pump.pump();
        f.pump.pump();
        waitForLastLineShown(f.ws);
        QAbstractItemView* view = f.ws.List1;
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->isVisible());
        struct TimerEvents : QObject {
            QStringList seen;
            bool eventFilter(QObject* watched, QEvent* e) override
            {
                if (e->type() == QEvent::Timer)
                    seen << QString::fromLatin1(watched->metaObject()->className());
                return false;
            }
        } timers;
        const QList<QObject*> watched{view, view->viewport(), bar, view->horizontalScrollBar()};
        for (QObject* o : watched)
            o->installEventFilter(&timers);
        for (int i = 0; i < 50; ++i) {
            f.ws.addLogLine(QStringLiteral("more %1").arg(i));
            f.pump.pump();
            waitForLastLineShown(f.ws);
        }
        QCOMPARE(timers.seen, QStringList());
        QCOMPARE(bar->value(), bar->maximum());
        // Back to the top by the view, and the first line is painted at the top.
        auto* delegate = new CountingDelegate(view);
        view->setItemDelegate(delegate);
        QTRY_VERIFY(delegate->painted.contains(149));
        delegate->painted.clear();
        QVERIFY(view->indexAt(QPoint(1, 1)).row() > 0);
        view->scrollTo(view->model()->index(0, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view->indexAt(QPoint(1, 1)).row(), 0);
        QTRY_VERIFY(delegate->painted.contains(0));
        for (QObject* o : watched)
            o->removeEventFilter(&timers);
    }

    // Within a frame of every pump the last line is selected and in view; the texts are the
    // lines added.
    void lastLineSelectedAndInViewAfterEveryPump()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QStringList added;
        for (int burst = 1; burst <= 40; ++burst) {
            for (int i = 0; i < burst % 4 + 1; ++i) {
                added << QStringLiteral("line %1.%2").arg(burst).arg(i);
                f.ws.addLogLine(added.last());
            }
            QCOMPARE(f.ws.logLineCount(), added.size());
            QCOMPARE(f.logLines(), added);
            f.pump.pump();
            waitForLastLineShown(f.ws);
            if (burst == 20) {
                f.ws.clearLog();
                added.clear();
                QCOMPARE(f.ws.logLineCount(), 0);
            }
        }
        // A click selects a line, as in any list box.
        QAbstractItemView* view = f.ws.List1;
        const QModelIndex top = view->indexAt(QPoint(5, 5));
        QVERIFY(top.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(top).center());
        QCOMPARE(view->currentIndex(), top);
        // A line too wide for the view brings the horizontal scroll bar.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        f.ws.addLogLine(QStringLiteral("Posting to : ") + QString(400, QLatin1Char('g')));
        f.pump.pump();
        QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 0);
    }

    // Once the log has taken new lines in by itself, a line the user clicks is painted as the
    // selected one and the line selected before as a plain one.
    void clickedLinePaintedSelected()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        for (int i = 0; i < 3; ++i) {
            f.ws.addLogLine(QStringLiteral("line %1").arg(i));
            f.pump.pump();
        }
        QAbstractItemView* view = f.ws.List1;
        auto* delegate = new CountingDelegate(view);
        view->setItemDelegate(delegate);
        QTRY_VERIFY(delegate->paintedSelected.contains(2));
        delegate->painted.clear();
        delegate->paintedSelected.clear();
        const QModelIndex first = view->model()->index(0, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        QCOMPARE(view->currentIndex(), first);
        QTRY_VERIFY(delegate->paintedSelected.contains(0));
        QTRY_VERIFY(delegate->painted.contains(2));
        QVERIFY(!delegate->paintedSelected.contains(2));
    }

    // A run in the real window: the log is cleared when it holds more than 999 lines at the
    // start of a post, and its last line is selected and in view at the end.
    void longLogClearedInTheWindow()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(3, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        fake.onCommand = [&f](FakeNntpServer&, const QByteArray& line) {
            if (line.toUpper().startsWith("MODE"))
                for (int i = 0; i < 1000; ++i)
                    f.ws.addLogLine(QStringLiteral("filler"));
            return false;
        };
        f.wizard.hide();
        f.work.doPosts(settingsFor(fake.port()));
        QCOMPARE(fake.articles.size(), 3);
        const QStringList lines = f.logLines();
        QVERIFY(!lines.contains(QStringLiteral("filler")));
        QCOMPARE(lines.first(), QStringLiteral("Posting to : rw.test.g0"));
        QCOMPARE(lines.mid(lines.size() - 5, 3),
                 (QStringList{"   Total Posting Attempts  :     3",
                              "   Total Posting Successes : 3",
                              "   Total Posting Failures  :     0"}));
        waitForLastLineShown(f.ws);
        QCOMPARE(lines.last(), QString());
    }

    // Changes that come faster than a screen can show them are painted together; the last of
    // them is always painted.
    void changesWithinAFrameArePaintedAfterIt()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        PaintedTexts painted(f.ws.Label1);
        for (int i = 1; i <= 50; ++i) {
            f.ws.setStatus(QStringLiteral("%1 of 50 groups posted.").arg(i));
            f.pump.pump();
        }
        QTRY_COMPARE(painted.last(), QStringLiteral("50 of 50 groups posted."));
        f.ws.setStatus(QStringLiteral("Waiting"));
        f.pump.pump();
        QTRY_COMPARE(painted.last(), QStringLiteral("Waiting"));
    }

    void progressBar()
    {
        CatalogueFixture f;
        f.ws.show();
        const int full = f.ws.statBorder->width();
        f.ws.showProgressBar();
        QVERIFY(f.ws.lblStatusBar->isVisible());
        QVERIFY(f.ws.statBorder->isVisible());
        QVERIFY(!f.ws.Label1->isVisible());
        QCOMPARE(f.ws.lblStatusBar->width(), 1);
        f.ws.setProgress(0.5);
        QCOMPARE(f.ws.lblStatusBar->width(), full / 2);
        f.ws.setProgress(1.0);
        QCOMPARE(f.ws.lblStatusBar->width(), full);
    }

    // The figures of a run: rates over the run so far, the time left from the pace of the posts
    // done, whole seconds as h:mm:ss.
    void runProgressTextFigures_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("articles");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("inUse");
        QTest::addColumn<QString>("text");
        constexpr qint64 MiB = 1024 * 1024;
        QTest::newRow("nothing yet") << 0 << 200 << qint64(0) << qint64(0) << qint64(0) << 4
                                     << "0.0 articles/s   0.0 MiB/s   time left --   "
                                        "connections 4 of 4";
        QTest::newRow("articles out, no post done")
            << 0 << 200 << qint64(3) << 3 * MiB << qint64(1500) << 2
            << "2.0 articles/s   2.0 MiB/s   time left --   connections 2 of 4";
        QTest::newRow("a quarter done")
            << 50 << 200 << qint64(124) << 31 * MiB << qint64(10000) << 4
            << "12.4 articles/s   3.1 MiB/s   time left 0:00:30   connections 4 of 4";
        QTest::newRow("all done") << 200 << 200 << qint64(600) << 6 * MiB << qint64(60000) << 4
                                  << "10.0 articles/s   0.1 MiB/s   time left 0:00:00   "
                                     "connections 4 of 4";
        QTest::newRow("MiB rounded up") << 1 << 2 << qint64(1) << qint64(1321206)
                                        << qint64(1000) << 4
                                        << "1.0 articles/s   1.3 MiB/s   time left 0:00:01   "
                                           "connections 4 of 4";
        QTest::newRow("MiB rounded down") << 1 << 2 << qint64(1) << qint64(1300234)
                                          << qint64(1000) << 4
                                          << "1.0 articles/s   1.2 MiB/s   time left 0:00:01   "
                                             "connections 4 of 4";
        QTest::newRow("a byte under a MiB") << 1 << 2 << qint64(1) << MiB - 1 << qint64(1000)
                                            << 4
                                            << "1.0 articles/s   1.0 MiB/s   time left "
                                               "0:00:01   connections 4 of 4";
        QTest::newRow("under a twentieth of a MiB")
            << 1 << 2 << qint64(1) << qint64(52428) << qint64(1000) << 4
            << "1.0 articles/s   0.0 MiB/s   time left 0:00:01   connections 4 of 4";
        QTest::newRow("seconds rounded down")
            << 1 << 2 << qint64(1) << qint64(0) << qint64(1499) << 4
            << "0.7 articles/s   0.0 MiB/s   time left 0:00:01   connections 4 of 4";
        QTest::newRow("seconds rounded up")
            << 1 << 2 << qint64(1) << qint64(0) << qint64(1500) << 4
            << "0.7 articles/s   0.0 MiB/s   time left 0:00:02   connections 4 of 4";
        QTest::newRow("hours") << 1 << 1000 << qint64(2) << qint64(0) << qint64(10000) << 4
                               << "0.2 articles/s   0.0 MiB/s   time left 2:46:30   "
                                  "connections 4 of 4";
        QTest::newRow("large figures")
            << 10 << 1000000 << qint64(5000000) << 50 * 1024 * MiB << qint64(3600000) << 50
            << "1388.9 articles/s   14.2 MiB/s   time left 99999:00:00   connections 50 of 50";
    }
    void runProgressTextFigures()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(qint64, articles);
        QFETCH(qint64, bytes);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, inUse);
        QFETCH(QString, text);
        RunProgress p;
        p.postsDone = done;
        p.postsTotal = total;
        p.articlesDone = articles;
        p.bytesSent = bytes;
        p.elapsedMs = elapsedMs;
        p.connectionsInUse = inUse;
        p.connections = std::max(4, inUse);
        const QString shown = runProgressText(p);
        QCOMPARE(QString(shown).replace(QChar::Nbsp, QLatin1Char(' ')), text);
        // A narrow window wraps the line between its items only.
        for (const QString& item : shown.split(QStringLiteral("   ")))
            QVERIFY2(!item.contains(QLatin1Char(' ')), qPrintable(item));
    }

    // A run over several connections: the bar and the figures come with its first report,
    // under the status caption (which keeps working), with the log moved down under them;
    // later reports update them; a new opening takes them away again.
    void runProgressShownFromTheFirstReport()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QProgressBar* bar = runBar(f.ws);
        QLabel* figures = runFigures(f.ws);
        QVERIFY(bar && figures);
        QVERIFY(!bar->isVisible());
        QVERIFY(!figures->isVisible());
        const QRect logBefore = f.ws.List1->geometry();
        const int heightBefore = f.ws.height();

        f.ws.setStatus(QStringLiteral("Posting article 1"));
        f.ws.showRunProgress(runAt(0, 0));
        QVERIFY(bar->isVisible());
        QVERIFY(figures->isVisible());
        QCOMPARE(bar->maximum(), 200);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->text(), QStringLiteral("0 of 200 posts"));
        QCOMPARE(figures->text(), runProgressText(runAt(0, 0)));
        QVERIFY(figures->text().contains(QStringLiteral("left\u00A0--")));
        QVERIFY(f.ws.Label1->isVisible());
        QCOMPARE(f.ws.Label1->text(), QStringLiteral("Posting article 1"));
        f.ws.setStatus(QStringLiteral("Posting article 2"));
        QCOMPARE(f.ws.Label1->text(), QStringLiteral("Posting article 2"));
        // Bar and figures in the window, clear of the caption and the buttons; the log below.
        QTRY_VERIFY(f.ws.height() > heightBefore);
        const QRect window = f.ws.rect();
        for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(figures)}) {
            QVERIFY(window.contains(w->geometry()));
            QVERIFY(!w->geometry().intersects(f.ws.Label1->geometry()));
            QVERIFY(!w->geometry().intersects(f.ws.Command6->geometry()));
            QVERIFY(!w->geometry().intersects(f.ws.cmdDetails->geometry()));
        }
        QVERIFY(f.ws.List1->y() >= figures->geometry().bottom());
        QCOMPARE(f.ws.List1->height(), logBefore.height());
        // Without the details the figures stay in the window.
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), kHeightWithoutLog + (f.ws.List1->y() - logBefore.y()));
        QVERIFY(f.ws.rect().contains(figures->geometry()));
        f.ws.cmdDetails->click();
        QTRY_COMPARE(f.ws.height(), kHeightWithLog + (f.ws.List1->y() - logBefore.y()));

        const RunProgress later = runAt(50, 20000);
        f.ws.showRunProgress(later);
        QTRY_COMPARE(bar->value(), 50);
        QCOMPARE(bar->text(), QStringLiteral("50 of 200 posts"));
        QTRY_COMPARE(figures->text(), runProgressText(later));
        QCOMPARE(QString(figures->text()).replace(QChar::Nbsp, QLatin1Char(' ')),
                 QStringLiteral("7.5 articles/s   3.6 MiB/s   time left 0:01:00   "
                                "connections 4 of 4"));

        // To a screen reader: a progress bar with its name and value, the figures as text.
        QAccessibleInterface* win = QAccessible::queryAccessibleInterface(&f.ws);
        QAccessibleInterface* barA = QAccessible::queryAccessibleInterface(bar);
        QAccessibleInterface* figuresA = QAccessible::queryAccessibleInterface(figures);
        QVERIFY(barA && figuresA);
        QCOMPARE(barA->parent(), win);
        QCOMPARE(figuresA->parent(), win);
        QCOMPARE(barA->role(), QAccessible::ProgressBar);
        QCOMPARE(barA->text(QAccessible::Name), QStringLiteral("Posts done"));
        QVERIFY(barA->valueInterface());
        QCOMPARE(barA->valueInterface()->currentValue().toInt(), 50);
        QCOMPARE(barA->valueInterface()->maximumValue().toInt(), 200);
        QCOMPARE(figuresA->role(), QAccessible::StaticText);
        QCOMPARE(figuresA->text(QAccessible::Name), figures->text());
        QVERIFY(!figuresA->state().invisible);

        // A new opening: today's look again.
        f.ws.showWindowAfresh();
        QVERIFY(!bar->isVisible());
        QVERIFY(!figures->isVisible());
        QVERIFY(figures->text().isEmpty());
        QTRY_COMPARE(f.ws.height(), 2730 / 15);
        QTRY_COMPARE(f.ws.List1->geometry(), logBefore);
        QVERIFY(figuresA->state().invisible);
        // A report after the opening shows them afresh.
        f.ws.showRunProgress(runAt(1, 1000));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 1);
        QCOMPARE(figures->text(), runProgressText(runAt(1, 1000)));
    }

    // Reports come faster than a screen shows them: the same report again paints nothing; new
    // ones within a frame are taken by the bar (and told to a screen reader) and painted a few
    // times, the last report among them.
    void runProgressTakenOncePerFrame()
    {
        CatalogueFixture f;
        f.ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.ws));
        QProgressBar* bar = runBar(f.ws);
        QLabel* figures = runFigures(f.ws);
        f.ws.showRunProgress(runAt(10, 5000));
        PaintedTexts paintedFigures(figures);
        QTRY_COMPARE(paintedFigures.last(), runProgressText(runAt(10, 5000)));
        QTest::qWait(100);
        PaintCounter counter;
        bar->installEventFilter(&counter);
        figures->installEventFilter(&counter);
        for (int i = 0; i < 1000; ++i) {
            f.ws.showRunProgress(runAt(10, 5000));
            f.pump.pump();
        }
        QTest::qWait(100);
        QCOMPARE(counter.paints, 0);

        int valuesTaken = 0;
        QObject::connect(bar, &QProgressBar::valueChanged, [&] { ++valuesTaken; });
        QElapsedTimer frame;
        frame.start();
        const int calls = 190;
        for (int i = 11; i <= 10 + calls; ++i) {
            f.ws.showRunProgress(runAt(i, 5000 + i * 10));
            f.pump.pump();
        }
        // The first report, one a frame while the reports last, the last one.
        const qint64 loopMs = frame.elapsed();
        const int frames = 2 + int(loopMs / frmWS::kFrameMs);
        const RunProgress last = runAt(10 + calls, 5000 + (10 + calls) * 10);
        QTRY_COMPARE(bar->value(), last.postsDone);
        QTRY_COMPARE(paintedFigures.last(), runProgressText(last));
        const QString counts = QStringLiteral("%1 values, %2 paintings for %3 reports in %4 ms")
                                   .arg(valuesTaken)
                                   .arg(counter.paints)
                                   .arg(calls)
                                   .arg(loopMs);
        QVERIFY2(valuesTaken <= frames, qPrintable(counts));
        QVERIFY2(counter.paints <= 2 * frames, qPrintable(counts));
        bar->removeEventFilter(&counter);
        figures->removeEventFilter(&counter);
    }

    // A run over one connection never reports: the window is as it always was.
    void oneConnectionRunShowsNoRunProgress()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(3, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        ShowCounter shows;
        runBar(f.ws)->installEventFilter(&shows);
        runFigures(f.ws)->installEventFilter(&shows);
        f.wizard.hide();
        f.work.doPosts(settingsFor(fake.port()));
        QCOMPARE(fake.articles.size(), 3);
        QVERIFY(f.logLines().contains(QStringLiteral("POSTING COMPLETE")));
        QCOMPARE(shows.shows, 0);
        QCOMPARE(f.ws.List1->y(), 1020 / 15);
        runBar(f.ws)->removeEventFilter(&shows);
        runFigures(f.ws)->removeEventFilter(&shows);
    }

    // Cancel during a run while the 13th article awaits its answer: the message counts the 12
    // posts the server answered, then the wizard.
    void cancelDuringPostingRun()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(20, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        fake.onArticle = [&f](FakeNntpServer& s, const QByteArray&) {
            if (s.articles.size() != 13)
                return false;
            QTimer::singleShot(0, f.ws.Command6, &QPushButton::click);
            return true; // never answered
        };
        f.wizard.hide();
        ShowCounter counter;
        f.ws.installEventFilter(&counter);
        f.work.doPosts(settingsFor(fake.port()));

        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Posting Cancelled By User.  A total of  12 were posted."));
        QVERIFY(f.wizard.isVisible());
        QVERIFY(!f.ws.isVisible());
        QVERIFY(f.work.session().aborted);
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QCOMPARE(fake.articles.size(), 13);
        // The run ends after its window has closed: the window is not brought back (maximised
        // for the summary, and opened afresh), so its state keeps its values.
        QCOMPARE(counter.shows, 1);
        QCOMPARE(f.work.session().postCount, 12);
        int postingLines = 0;
        for (const QString& line : f.logLines())
            postingLines += line.startsWith(QStringLiteral("Posting to : "));
        QCOMPARE(postingLines, 13);
    }

    // While a run posts, the work refuses other work with the busy message (a download of
    // another server's groups is no exception); once the run has finished it takes work again.
    void busyWhilePostingRunLasts()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(3, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        bool refusedDuringRun = false;
        bool fetchRefusedDuringRun = true;
        fake.onArticle = [&](FakeNntpServer& s, const QByteArray&) {
            if (s.articles.size() == 2) {
                refusedDuringRun = f.work.refusedWhileBusy();
                fetchRefusedDuringRun = f.work.refusedWhileFetching(1);
            }
            return false; // answered as usual
        };
        f.wizard.hide();
        f.work.doPosts(settingsFor(fake.port()));

        QVERIFY(refusedDuringRun);
        QVERIFY(!fetchRefusedDuringRun); // no catalogue is being fetched
        QCOMPARE(fake.articles.size(), 3);
        QVERIFY(f.prompter.calls.size() >= 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("plain"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Ravenwire is busy.  Please wait until the work in the progress "
                                "window has finished, or cancel it there."));
        QVERIFY(!f.work.hasWorkInProgress());
        f.prompter.calls.clear();
        QVERIFY(!f.work.refusedWhileBusy());
        QVERIFY(f.prompter.calls.isEmpty());
        f.ws.Command6->click();
    }

    // Cancel while a yEnc part awaits its answer (no post is complete): the NZB of the parts
    // the server took is written and its line is in the log before the window closes (not maximised for the
    // summary meanwhile); Cancel pressed again shows no second message.
    void cancelledYencRunLogsItsNzb()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.filePath(QStringLiteral("data.bin")), QByteArray(3000, 'x')));
        CatalogueFixture f;
        addListGroups(f, groupNames(1, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        fake.onArticle = [&f](FakeNntpServer& s, const QByteArray&) {
            if (s.articles.size() != 3)
                return false;
            QTimer::singleShot(0, f.ws.Command6, &QPushButton::click);
            QTimer::singleShot(5, f.ws.Command6, &QPushButton::click);
            return true; // never answered
        };
        PostingSettings settings = yencSettingsFor(fake.port(), att.path());
        f.wizard.hide();
        HideWatcher watcher(f);
        f.ws.installEventFilter(&watcher);
        f.work.doPosts(settings);

        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"Posting Cancelled By User.  A total of  0 were posted."});
        QVERIFY(f.wizard.isVisible());
        QVERIFY(!f.ws.isVisible());
        QVERIFY(!watcher.maximised);
        const QStringList nzbLines = watcher.logAtHide.filter(QRegularExpression("^NZB file: "));
        QCOMPARE(nzbLines.size(), 1);
        const QString path = QDir::fromNativeSeparators(nzbLines.first().mid(10));
        const QByteArray nzb = readFile(path);
        QCOMPARE(nzb.count("<segment "), 1); // the first part; the second was cut off
        QVERIFY(nzb.contains(headerOf(fake.articles[1], "Message-ID").mid(1).chopped(1)));
    }

    // An NZB folder that is the attachment folder is not used: the log says so, and the NZB
    // goes to the folder beside the database.
    void nzbFolderInTheAttachmentFolderIsLogged()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.filePath(QStringLiteral("data.bin")), QByteArray(1500, 'x')));
        CatalogueFixture f;
        addListGroups(f, groupNames(1, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        PostingSettings settings = yencSettingsFor(fake.port(), att.path());
        settings.nzbFolder = att.path() + QStringLiteral("/");
        f.work.doPosts(settings);

        const QStringList log = f.logLines();
        const qsizetype warning = log.indexOf(
            "WARNING [NZB FOLDER]: the NZB folder is the attachment folder, which the next run "
            "would post; the NZB goes to the folder beside the database");
        QVERIFY(warning >= 0);
        const QStringList nzbLines = log.filter(QRegularExpression("^NZB file: "));
        QCOMPARE(nzbLines.size(), 1);
        const QString beside =
            QFileInfo(f.paths().databaseFile()).absoluteDir().filePath(QStringLiteral("nzb"));
        QVERIFY2(QDir::fromNativeSeparators(nzbLines.first().mid(10)).startsWith(beside + "/"),
                 qPrintable(nzbLines.first()));
        QVERIFY(log.indexOf(nzbLines.first()) > warning);
        QVERIFY(QDir(att.path()).entryList({"*.nzb"}, QDir::Files).isEmpty());
    }

    // Close after a finished run shows no message; the wizard comes back; the next opening
    // starts afresh.
    void closeAfterFinishedRun()
    {
        CatalogueFixture f;
        addListGroups(f, groupNames(3, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        f.wizard.hide();
        f.work.doPosts(settingsFor(fake.port()));
        QCOMPARE(f.prompter.calls.size(), 1); // the completion message
        QVERIFY(f.prompter.calls[0].text.startsWith("Posting complete!"));
        QVERIFY(f.ws.isVisible());
        QCOMPARE(f.ws.Command6->text(), QStringLiteral("&Close"));
        QCOMPARE(f.ws.windowTitle(), QStringLiteral("Posting Summary"));

        f.ws.Command6->click();
        QCOMPARE(f.prompter.calls.size(), 1);
        QVERIFY(!f.ws.isVisible());
        QVERIFY(f.wizard.isVisible());
        QVERIFY(f.work.session().postDB.isEmpty());

        f.ws.show();
        QCOMPARE(f.ws.Command6->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f.ws.List1->count(), 0);
        QCOMPARE(f.work.session().postCount, 0);
        QVERIFY(!f.ws.isMaximized());
    }

    // However the work ends, the wizard window is shown again.
    void wizardShownAfterEveryEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box during a run") << "closebox";
        QTest::newRow("cancel while connecting") << "connecting";
        QTest::newRow("server stops the run") << "refused";
        QTest::newRow("close box during a download") << "download";
        QTest::newRow("cancel during a delay") << "delay";
        QTest::newRow("close box while connecting") << "closeconnecting";
    }
    void wizardShownAfterEveryEnd()
    {
        QFETCH(QString, how);
        CatalogueFixture f;
        addListGroups(f, groupNames(5, QStringLiteral("rw.test.g")));
        FakeNntpServer fake;
        if (how == "closebox")
            fake.onArticle = [&f](FakeNntpServer& s, const QByteArray&) {
                if (s.articles.size() == 2)
                    QTimer::singleShot(0, &f.ws, &QWidget::close);
                return false;
            };
        if (how == "connecting" || how == "closeconnecting") {
            fake.greeting.clear(); // connected, but the greeting never comes
            if (how == "connecting")
                QTimer::singleShot(200, f.ws.Command6, &QPushButton::click);
            else
                QTimer::singleShot(200, &f.ws, &QWidget::close);
        }
        // Cancel as soon as the countdown after the first post shows.
        QTimer countdownWatch;
        QObject::connect(&countdownWatch, &QTimer::timeout, [&] {
            if (!f.ws.Label1->text().startsWith(QStringLiteral("Countdown")))
                return;
            countdownWatch.stop();
            f.ws.Command6->click();
        });
        PostingSettings settings = settingsFor(fake.port());
        if (how == "delay") {
            settings.delaySeconds = 30;
            countdownWatch.start(1);
        }
        if (how == "refused")
            fake.onCommand = [](FakeNntpServer& s, const QByteArray& line) {
                if (!line.toUpper().startsWith("MODE"))
                    return false;
                s.send("502 go away\r\n");
                return true;
            };
        if (how == "download")
            fake.onCommand = [&f](FakeNntpServer&, const QByteArray& line) {
                if (!line.toUpper().startsWith("LIST"))
                    return false;
                QTimer::singleShot(0, &f.ws, &QWidget::close);
                return true;
            };
        f.wizard.hide();
        ShowCounter counter;
        f.ws.installEventFilter(&counter);
        if (how == "download") {
            f.ws.show();
            f.work.downloadGroups(QStringLiteral("127.0.0.1"), settings.connection, {}, {}, 1, 30);
        } else {
            f.work.doPosts(settings);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.ws.isVisible(), 5000);
        QVERIFY(f.wizard.isVisible());
        QVERIFY(f.work.session().aborted);
        QCOMPARE(counter.shows, 1); // once closed, the window stays closed
        if (how == "delay") {
            // The countdown ends at once and the loop stops before the next post.
            QCOMPARE(fake.articles.size(), 1);
            QVERIFY(f.ws.Label1->text().startsWith(QStringLiteral("Countdown... ")));
            QVERIFY(f.ws.Label1->text().mid(13).toInt() >= 29);
            QCOMPARE(f.prompter.texts(QStringLiteral("info")),
                     QStringList{"Posting Cancelled By User.  A total of  1 were posted."});
        }
    }
};

QTEST_MAIN(TestFrmWS)
#include "tst_frmws.moc"
