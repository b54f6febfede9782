#pragma once
// What a run sent of each attachment as yEnc parts: the articles an NZB file lists and the
// arrival check asks for.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One part's article.
struct PostedSegment {
    int number = 1;       // the part's number, from 1
    qint64 bytes = 0;     // the article's size as sent (headers and encoded text)
    QByteArray messageId; // with its angle brackets
    bool accepted = false; // the server took the article
};

// The parts of one attachment in one post.
struct PostedFile {
    QString poster;     // the From value
    qint64 date = 0;    // seconds since 1970, when its first part went out
    QString subject;    // the first part's subject as sent
    QStringList groups; // the Newsgroups names
    QList<PostedSegment> segments;
};
