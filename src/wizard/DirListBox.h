#pragma once
// A directory list: the folders from the root down to the open folder, then the open folder's
// subfolders. A double click (or Enter) on an entry opens that folder.
#include <QListWidget>

class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    // The open folder, without a trailing separator except at a root.
    QString path() const { return path_; }
    // Opens `dir` and lists it; false (nothing changes) when it is not a readable folder.
    bool setPath(const QString& dir);
    // The folder an entry stands for.
    static QString entryPath(const QListWidgetItem* item);

signals:
    void pathChanged(const QString& path);

private:
    void fill();

    QString path_;
};
