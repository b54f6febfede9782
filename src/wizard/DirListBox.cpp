#include "wizard/DirListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setPath(entryPath(item)); });
}

QString DirListBox::entryPath(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

bool DirListBox::setPath(const QString& dir)
{
    const QFileInfo info(dir);
    if (dir.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    if (clean == path_)
        return true;
    path_ = clean;
    fill();
    emit pathChanged(path_);
    return true;
}

void DirListBox::fill()
{
    clear();
    // the chain of folders from the root down to the open one
    QStringList chain;
    QDir up(path_);
    chain.prepend(path_);
    while (up.cdUp())
        chain.prepend(QDir::cleanPath(up.absolutePath()));

    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& dir : chain) {
        const QString name = QDir(dir).isRoot() ? dir : QFileInfo(dir).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(Qt::UserRole, dir);
        current = item;
        ++depth;
    }
    const QStringList subs = QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                   QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subs) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + sub, this);
        item->setData(Qt::UserRole, QDir(path_).filePath(sub));
    }
    setCurrentItem(current);
}
