#pragma once
// Small routines shared by every layer: joining a folder and a file name, reading a text file
// with CR LF line ends, random user names, and the listing of a folder's files.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The directory text with the path separator appended when it does not end in one; an empty
// text gives the separator alone.
QString withBackslash(const QString& path);

// Reads the file as bytes with every line end made CR LF: a CR LF pair stays as it is, a lone LF
// becomes CR LF, every other byte is kept. An unreadable file gives what was read so far (empty
// when it cannot be opened). Returns false when the file could not be read to its end.
bool readTextFile(QByteArray& text, const QString& path);

// The text of a file's bytes: UTF-8 when they are valid UTF-8, else Latin-1, so that a text
// typed in either encoding reads as the user wrote it (it goes on the wire as UTF-8).
QString textFromFileBytes(const QByteArray& bytes);

// `length` random letters from "b" to "z", each equally likely.
QString randomUserName(int length);

// The names of the plain files (no folders, no hidden files, no symbolic links) of `dir` whose
// names match `pattern` without regard to case, sorted by name. A folder that cannot be listed
// gives none.
QStringList listPlainFiles(const QString& dir, const QString& pattern);

// The number of files a run sends from an attachment folder: its plain files, whatever their
// names (at most 32767, the largest count the wizard keeps).
int countAttachmentFiles(const QString& dir);

// Makes line ends CR LF in a stream of chunks: a lone LF becomes CR LF, a CR LF pair stays.
// It remembers whether the previous chunk ended in CR, so a pair split between chunks stays one.
class LineEndNormaliser {
public:
    QByteArray feed(const QByteArray& chunk);
    void feed(const char* data, qsizetype size, QByteArray& out);

private:
    bool lastWasCr_ = false;
};
