#pragma once
// Writes an NZB 1.1 file: one <file> a posted attachment with its poster, date, subject and
// groups, and one <segment> a part the server took (bytes, number, Message-ID without its angle
// brackets).
#include "engine/PostedArticles.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The NZB document for `files`; files with no accepted part are left out.
QByteArray nzbDocument(const QList<PostedFile>& files);

// The file name of a run's NZB started at `when`: "ravenwire-YYYYMMDD-HHMMSS.nzb", with "-2",
// "-3" ... before the ending when `folder` holds one of that name already.
QString nzbFilePath(const QString& folder, const QDateTime& when);

// Writes the document for `files` to a new file in `folder` (made when missing). Returns the
// file's path, or an empty string with the cause in `error`.
QString writeNzbFile(const QString& folder, const QList<PostedFile>& files,
                     const QDateTime& when, QString& error);
