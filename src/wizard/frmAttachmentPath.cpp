#include "wizard/frmAttachmentPath.h"

#include "wizard/DirListBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

frmAttachmentPath::frmAttachmentPath(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAttachmentPath"));
    setWindowTitle(QStringLiteral("Select Path"));

    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    for (const QFileInfo& root : QDir::drives())
        Drive1->addItem(QDir::toNativeSeparators(root.absoluteFilePath()),
                        root.absoluteFilePath());

    Dir1 = new DirListBox(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));

    cmdAction[1] = new QPushButton(QStringLiteral("&Done"), this);
    cmdAction[1]->setObjectName(QStringLiteral("cmdAction(1)"));
    cmdAction[1]->setDefault(true);
    cmdAction[0] = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdAction[0]->setObjectName(QStringLiteral("cmdAction(0)"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAction[1]);
    buttons->addWidget(cmdAction[0]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Drive1);
    layout->addWidget(Dir1, 1);
    layout->addLayout(buttons);
    setFixedSize(320, 300);

    connect(Drive1, &QComboBox::currentIndexChanged, this, &frmAttachmentPath::Drive1_Change);
    for (int i = 0; i < 2; ++i)
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
    start(QString());
}

QString frmAttachmentPath::choose(const QString& startDir, QWidget* parent)
{
    frmAttachmentPath dialog(parent);
    dialog.start(startDir);
    dialog.exec();
    return dialog.chosenPath();
}

void frmAttachmentPath::start(const QString& startDir)
{
    chosen_.clear();
    if (!Dir1->setPath(startDir))
        Dir1->setPath(QDir::currentPath());
    showDriveOf(Dir1->path());
}

void frmAttachmentPath::showDriveOf(const QString& path)
{
    // the root whose path begins the folder's; the longest wins where roots nest
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < Drive1->count(); ++i) {
        const QString root = Drive1->itemData(i).toString();
        if (path.startsWith(root, Qt::CaseInsensitive) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    driveIndex_ = best;
    const QSignalBlocker quiet(Drive1);
    Drive1->setCurrentIndex(best);
}

void frmAttachmentPath::Drive1_Change()
{
    const QString root = Drive1->currentData().toString();
    if (Dir1->setPath(root)) {
        driveIndex_ = Drive1->currentIndex();
        return;
    }
    // a root that cannot be read: stay on the drive shown before
    const QSignalBlocker quiet(Drive1);
    Drive1->setCurrentIndex(driveIndex_);
}

void frmAttachmentPath::cmdAction_Click(int index)
{
    if (index == 1) {
        chosen_ = Dir1->path();
        accept();
    } else {
        chosen_.clear();
        reject();
    }
}
