#include "catalogue/frmWS.h"

#include "catalogue/AnimationPicture.h"
#include "catalogue/RunProgressText.h"
#include "catalogue/ServerWork.h"
#include "common/EventPump.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// Places and sizes in twips.
constexpr int kDesignedWidth = 4350;
constexpr int kDesignedHeight = 2730;
constexpr int kMinimumWidth = 4500;
constexpr int kHeightWithoutLog = 1365;
constexpr int kHeightWithLog = 3135;
constexpr int kMargin = 120;
constexpr int kPictureSize = 360;
constexpr int kStatusLeft = 600;
constexpr int kStatusTop = 180;
constexpr int kStatusWidth = 2400;
constexpr int kStatusHeight = 255;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kDetailsTop = 555;
constexpr int kListTop = 1020;
// A run over several connections: its bar under the status caption, its figures (room for two
// lines) where the log begins, the log below them.
constexpr int kRunBarTop = 480;
constexpr int kRunFiguresHeight = 480;
constexpr int kRunFiguresGap = 60;

int px(int twips) { return twipsToPixels(twips); }

// The log takes new lines in once a frame of this window.
static_assert(LogView::kFollowMs == frmWS::kFrameMs);
} // namespace

frmWS::frmWS(EventPump& pump, QWidget* parent) : QWidget(parent, Qt::Window), pump_(pump)
{
    setObjectName(QStringLiteral("frmWS"));
    buildControls();
    resize(px(kDesignedWidth), px(kDesignedHeight));
    repaintLater_.setSingleShot(true);
    connect(&repaintLater_, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    });
    sinceRepaint_.start();
}

void frmWS::buildControls()
{
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Downloading Groups From Server..."));

    for (int i = 0; i < 3; ++i) {
        Picture1[i] = new AnimationPicture(AnimationPicture::Kind::Network, i, this);
        Picture1[i]->setObjectName(QStringLiteral("Picture1(%1)").arg(i));
        picLoad[i] = new AnimationPicture(AnimationPicture::Kind::Import, i, this);
        picLoad[i]->setObjectName(QStringLiteral("picLoad(%1)").arg(i));
    }
    Picture1[0]->setGeometry(px(kMargin), px(kMargin), px(kPictureSize), px(kPictureSize));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText); // the status may carry a server's words
    Label1->setGeometry(px(kStatusLeft), px(kStatusTop), px(kStatusWidth), px(kStatusHeight));

    statBorder = new QFrame(this);
    statBorder->setObjectName(QStringLiteral("statBorder"));
    statBorder->setFrameShape(QFrame::Box);
    statBorder->setGeometry(Label1->geometry());
    statBorder->hide();

    lblStatusBar = new QFrame(this);
    lblStatusBar->setObjectName(QStringLiteral("lblStatusBar"));
    QPalette blue = lblStatusBar->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 128));
    lblStatusBar->setPalette(blue);
    lblStatusBar->setAutoFillBackground(true);
    lblStatusBar->setGeometry(Label1->geometry());
    lblStatusBar->hide();

    Command6 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setGeometry(0, px(kMargin), px(kButtonWidth), px(kButtonHeight));
    connect(Command6, &QPushButton::clicked, this, &frmWS::Command6_Click);

    cmdDetails = new QPushButton(QStringLiteral("No &Details"), this);
    cmdDetails->setObjectName(QStringLiteral("cmdDetails"));
    cmdDetails->setGeometry(0, px(kDetailsTop), px(kButtonWidth), px(kButtonHeight));
    connect(cmdDetails, &QPushButton::clicked, this, &frmWS::cmdDetails_Click);

    List1 = new LogView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(px(kMargin), px(kListTop), px(kStatusWidth), px(kStatusHeight));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);
    connect(Timer1, &QTimer::timeout, this, &frmWS::Timer1_Timer);

    buildRunProgress();
}

void frmWS::buildRunProgress()
{
    runBar_ = new QProgressBar(this);
    runBar_->setObjectName(QStringLiteral("runBar"));
    runBar_->setAccessibleName(QStringLiteral("Posts done"));
    runBar_->setFormat(QStringLiteral("%v of %m posts"));
    runBar_->setGeometry(px(kStatusLeft), px(kRunBarTop), px(kStatusWidth), px(kStatusHeight));
    runBar_->hide();

    runFigures_ = new QLabel(this);
    runFigures_->setObjectName(QStringLiteral("runFigures"));
    runFigures_->setTextFormat(Qt::PlainText);
    runFigures_->setWordWrap(true);
    runFigures_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    runFigures_->setGeometry(px(kMargin), px(kListTop), px(kStatusWidth), px(kRunFiguresHeight));
    runFigures_->hide();

    applyRunLater_.setSingleShot(true);
    connect(&applyRunLater_, &QTimer::timeout, this, &frmWS::applyRunProgress);
}

// The opening: the controls as designed and the fields that every opening resets.
void frmWS::openWindow()
{
    if (work_)
        work_->windowOpening();
    if (wizard_)
        setWindowIcon(wizard_->windowIcon());
    for (int i = 0; i < 3; ++i) {
        Picture1[i]->setGeometry(Picture1[0]->geometry());
        picLoad[i]->setGeometry(Picture1[0]->geometry());
        Picture1[i]->show();
        picLoad[i]->show();
    }
    Picture1[0]->raise();
    detailsShown = true;

    List1->clear();
    Label1->clear();
    Label1->show();
    statBorder->hide();
    lblStatusBar->hide();
    lblStatusBar->setGeometry(statBorder->geometry());
    hideRunProgress();
    Command6->setText(QStringLiteral("&Cancel"));
    cmdDetails->setText(QStringLiteral("No &Details"));
    setWindowTitle(QStringLiteral("Downloading Groups From Server..."));
    workTitle_.clear();
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    resize(px(kDesignedWidth), px(kDesignedHeight));
    // The keyboard focus starts on the log, not on Cancel: a key meant for the window the work
    // was started from (Space pressed twice on the post button) must not stop the work.
    List1->setFocus(Qt::OtherFocusReason);
    Timer1->start();
}

// A request to paint what changed that comes within a frame's time of the last painting waits
// until that time is over; the changes meanwhile are painted together then. A frame shows every
// line logged so far.
bool frmWS::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        const qint64 since = sinceRepaint_.elapsed();
        if (since < kFrameMs) {
            if (!repaintLater_.isActive())
                repaintLater_.start(int(kFrameMs - since));
            return true;
        }
        sinceRepaint_.restart();
        List1->takeNewLines();
    }
    return QWidget::event(event);
}

void frmWS::showEvent(QShowEvent* event)
{
    if (!opened_) {
        opened_ = true;
        openWindow();
    }
    QWidget::showEvent(event);
}

void frmWS::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applySizeRules();
}

// A window restored from minimised keeps its size, so no resize event comes: the title (which
// followed the status while minimised) and the layout are set here then.
void frmWS::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        applySizeRules();
}

void frmWS::applySizeRules()
{
    if (isMinimized())
        return;
    // A window manager resizes the window when it gets to it (after a maximising, say), which
    // may be after the work has set its title: the work's title stays.
    if (!workTitle_.isEmpty())
        setWindowTitle(workTitle_);
    else if (work_ && work_->session().gettingGroups)
        setWindowTitle(QStringLiteral("Downloading groups..."));
    else
        setWindowTitle(QStringLiteral("Posting groups..."));
    if (width() < px(kMinimumWidth))
        resize(px(kMinimumWidth), height());
    layoutControls();
}

void frmWS::layoutControls()
{
    const int w = width();
    const int h = height();
    List1->resize(std::max(0, w - List1->x() - px(150)), std::max(0, h - List1->y() - px(300)));
    const int buttonLeft = w - cmdDetails->width() - px(200);
    cmdDetails->move(buttonLeft, cmdDetails->y());
    Command6->move(buttonLeft, Command6->y());
    // A label of fixed size lets the window alone when its caption changes (a label that may
    // grow asks its window to lay it out again, through the event loop, at every caption).
    Label1->setFixedSize(std::max(0, buttonLeft - Label1->x() - px(kMargin)), px(kStatusHeight));
    runBar_->setFixedSize(Label1->width(), px(kStatusHeight));
    runFigures_->setFixedSize(List1->width(), px(kRunFiguresHeight));
}

void frmWS::settleGeometry()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                    | QEventLoop::ExcludeSocketNotifiers);
}

// The closing, whoever closes the window: files closed, work stopped, the wizard back.
void frmWS::closeEvent(QCloseEvent* event)
{
    if (work_)
        work_->windowClosing();
    Timer1->stop();
    if (wizard_ && wizard_->isHidden())
        wizard_->show();
    opened_ = false;
    event->accept();
}

void frmWS::Timer1_Timer()
{
    const bool stopped = work_ && work_->session().aborted;
    if (stopped)
        Timer1->stop();
    if (frameNo > 2)
        frameNo = 0;
    const int frame = int(frameNo);
    const bool importing = work_ && work_->session().download.importing;
    (importing ? picLoad : Picture1)[frame]->raise();
    frameNo += 1;
}

void frmWS::cmdDetails_Click()
{
    detailsShown = !detailsShown;
    const bool restore = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    if (!detailsShown) {
        cmdDetails->setText(QStringLiteral("&Details >>"));
        if (restore) {
            showNormal();
            settleGeometry();
        }
        resize(width(), px(kHeightWithoutLog) + runProgressHeight());
    } else {
        if (restore) {
            showNormal();
            settleGeometry();
        }
        cmdDetails->setText(QStringLiteral("No &Details"));
        resize(width(), px(kHeightWithLog) + runProgressHeight());
    }
    pump_.pump();
    pump_.pump();
}

// Cancel, or Close after a finished run.
void frmWS::Command6_Click()
{
    if (work_) {
        work_->cancel();
        return;
    }
    showWizard();
    closeWindow();
}

// The log selects its newest line and scrolls it into view within a frame.
void frmWS::addLogLine(const QString& line)
{
    List1->addLine(line);
}

void frmWS::clearLog()
{
    List1->clear();
}

int frmWS::logLineCount() const
{
    return List1->count();
}

void frmWS::setStatus(const QString& text)
{
    Label1->setText(text);
    if (isMinimized())
        setWindowTitle(text);
}

void frmWS::setTitle(const QString& text)
{
    workTitle_ = text;
    setWindowTitle(text);
}

void frmWS::startAnimation()
{
    Timer1->start();
}

void frmWS::stopAnimation()
{
    Timer1->stop();
}

void frmWS::showProgressBar()
{
    fullBarWidth_ = statBorder->width();
    lblStatusBar->setGeometry(statBorder->x(), statBorder->y(), 1, statBorder->height());
    Label1->hide();
    lblStatusBar->show();
    statBorder->show();
}

void frmWS::setProgress(double fraction)
{
    const int full = fullBarWidth_ > 0 ? fullBarWidth_ : statBorder->width();
    const int w = int(std::clamp(fraction, 0.0, 1.0) * full);
    lblStatusBar->resize(std::max(1, w), lblStatusBar->height());
}

// A run may report hundreds of times a second: the bar and the line take the latest report at
// most once a frame (a new value repaints the bar at once), and the last one always.
void frmWS::showRunProgress(const RunProgress& progress)
{
    runProgress_ = progress;
    if (!runProgressShown_) {
        runProgressShown_ = true;
        List1->move(List1->x(), px(kListTop) + runProgressHeight());
        if (windowState() == Qt::WindowNoState)
            resize(width(), height() + runProgressHeight());
        layoutControls();
        runBar_->show();
        runFigures_->show();
        applyRunProgress();
        return;
    }
    if (applyRunLater_.isActive())
        return;
    const qint64 since = sinceRunApplied_.elapsed();
    if (since >= kFrameMs)
        applyRunProgress();
    else
        applyRunLater_.start(int(kFrameMs - since));
}

void frmWS::applyRunProgress()
{
    if (!runProgressShown_)
        return;
    sinceRunApplied_.restart();
    const int total = std::max(1, runProgress_.postsTotal);
    runBar_->setRange(0, total);
    runBar_->setValue(std::clamp(runProgress_.postsDone, 0, total));
    runFigures_->setText(runProgressText(runProgress_));
}

void frmWS::hideRunProgress()
{
    applyRunLater_.stop();
    if (!runProgressShown_)
        return;
    runProgressShown_ = false;
    runBar_->hide();
    runBar_->reset();
    runFigures_->hide();
    runFigures_->clear();
    List1->move(List1->x(), px(kListTop));
    layoutControls();
}

int frmWS::runProgressHeight() const
{
    return runProgressShown_ ? px(kRunFiguresHeight + kRunFiguresGap) : 0;
}

void frmWS::setCancelCaption(const QString& caption)
{
    Command6->setText(caption);
}

void frmWS::showWindow()
{
    show();
    raise();
}

// A window still open from earlier work is reset as a new opening would reset it.
void frmWS::showWindowAfresh()
{
    if (opened_)
        openWindow();
    showWindow();
}

bool frmWS::isOpen() const
{
    return opened_;
}

void frmWS::maximise()
{
    // A run stopped by Cancel or the close box ends after its window has closed; showing it
    // maximised then would bring it back (and open it afresh, losing its state). A cancelled
    // run that writes its NZB file closes the window a moment later.
    if (!opened_ || (work_ && work_->closesAfterRun()))
        return;
    showMaximized();
    settleGeometry();
}

void frmWS::closeWindow()
{
    close();
}

void frmWS::showWizard()
{
    if (wizard_) {
        wizard_->show();
        wizard_->raise();
    }
}
